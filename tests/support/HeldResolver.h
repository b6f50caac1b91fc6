#pragma once
// A host-name resolver that answers only when the test lets it (127.0.0.1 for every name), to
// hold a lookup pending while the event loop runs.
#include "net/HostLookupWait.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace testsupport {

class HeldResolver {
public:
    net::HostLookupWait::Resolver resolver()
    {
        return [state = state_](const std::string&) {
            std::unique_lock lock(state->mutex);
            state->released.wait(lock, [&] { return state->open; });
            return net::HostLookup{{net::IpAddress::ipv4(0x7F000001)}, 0};
        };
    }
    void release()
    {
        std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->released.notify_all();
    }
    ~HeldResolver() { release(); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace testsupport
