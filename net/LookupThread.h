#pragma once
// A host-name lookup on a thread of its own: the system's resolver blocks, for seconds where a
// name server or a board that answers for its own name is gone, and the window must not wait.
// Every lookup of the program runs here, under one bound, so that a resolver that hangs cannot
// pile up threads.
#include "net/Resolve.h"

#include <functional>
#include <string>

namespace net {

using HostResolver = std::function<HostLookup(const std::string& name)>;

// Lookups still running, whose answers nobody may wait for any more, at most.
inline constexpr int kMaxRunningLookups = 16;

// Runs resolver(name) on a new thread and hands its answer to `answered`, on that thread. False,
// and nothing runs, when kMaxRunningLookups already run or no thread can be made.
bool runLookupThread(HostResolver resolver, std::string name, std::function<void(const HostLookup&)> answered);

}  // namespace net
