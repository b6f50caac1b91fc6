#pragma once
// Which addresses of a name a client tries, and when, as RFC 8305 ("happy eyeballs") races them:
// one after the other in the order the resolver gave, the next as soon as an attempt has failed
// or once the last one begun has been pending for the attempt delay, the attempts begun earlier
// going on meanwhile. The first to connect wins. The connection has failed only when every
// address has, and then with the failure that came last. Pure bookkeeping: the caller owns the
// sockets and the timer.
#include <chrono>
#include <cstddef>
#include <optional>

namespace net {

class ConnectRace {
public:
    static constexpr std::chrono::milliseconds kAttemptDelay{250};

    explicit ConnectRace(std::size_t addresses = 0) : addresses_(addresses) {}

    // The address to try now (at the start, once the delay has passed, after a failure); nothing
    // once every address has been tried.
    std::optional<std::size_t> next();
    // The attempt just begun is pending. True when addresses are left, so the delay starts now.
    bool begun();
    // The attempt just begun could not be, or a pending one ended without a connection. True when
    // that was the last hope: no attempt is pending and no address is left.
    bool failedToBegin();
    bool failed();

private:
    bool over() const { return pending_ == 0 && tried_ == addresses_; }

    std::size_t addresses_;
    std::size_t tried_ = 0;
    std::size_t pending_ = 0;
};

}  // namespace net
