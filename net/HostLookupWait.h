#pragma once
// A host-name lookup that the caller waits for while its event loop keeps running: the
// system's resolver blocks, so it runs on a thread of its own, and the answer comes back
// through the event loop. The window stays live, sockets keep being served, and the wait can
// be ended early by a time limit or by cancel().
#include "net/LookupThread.h"
#include "net/Resolve.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {

class HostLookupWait {
public:
    using Resolver = HostResolver;

    enum class Outcome {
        Found,
        NotFound,     // the resolver answered without an address (`error` says why)
        NotStarted,   // too many lookups nobody waits for still run (net/LookupThread.h)
        TimedOut,
        Canceled,     // cancel() was called while waiting
        Interrupted,  // every event loop was told to end: the program is quitting
    };
    struct Result {
        Outcome outcome = Outcome::NotFound;
        std::vector<IpAddress> addresses;  // for Found: every one, in the resolver's order
        int error = 0;                     // for NotFound: the resolver's code
    };

    HostLookupWait(Resolver resolver, std::chrono::milliseconds timeLimit);
    // A lookup still running is left to finish on its own; its answer is dropped.
    ~HostLookupWait();
    HostLookupWait(const HostLookupWait&) = delete;
    HostLookupWait& operator=(const HostLookupWait&) = delete;

    // Starts the lookup and runs the event loop until it ends. Call once.
    Result wait(const std::string& name);
    // Ends a running wait() with Canceled once control is back in its loop.
    void cancel();

private:
    struct Shared;
    bool start(const std::string& name);
    void finish(Outcome outcome);

    Resolver resolver_;
    std::chrono::milliseconds timeLimit_;
    std::shared_ptr<Shared> shared_;
    QEventLoop loop_;
    QTimer timer_;
    bool ended_ = false;
    Result result_;
};

}  // namespace net
