/*
 * A shared atomic count bounds the detached threads: a slot is claimed before the start and given
 * back on refusal, failed start or the resolver's return.
 */
#include "net/LookupThread.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace net {
namespace {
std::atomic<int> runningLookups{0};
}

bool runLookupThread(HostResolver resolver, std::string name, std::function<void(const HostLookup&)> answered)
{
    if (runningLookups.fetch_add(1) >= kMaxRunningLookups) {
        runningLookups.fetch_sub(1);
        return false;
    }
    try {
        std::thread([resolver = std::move(resolver), name = std::move(name), answered = std::move(answered)] {
            const HostLookup found = resolver(name);
            // Freed before the callback, so that a lookup started from answered does not count
            // this one.
            runningLookups.fetch_sub(1);
            answered(found);
        }).detach();
    } catch (const std::system_error&) {
        runningLookups.fetch_sub(1);
        return false;
    }
    return true;
}

}  // namespace net
