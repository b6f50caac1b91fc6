#pragma once
// What the user chose for a connection's keep-alives, and the times they run with: the same for a
// client and for the server's sessions. Each change says whether there is anything to apply.
// Pure.
#include "net/SysSocket.h"

#include <optional>

namespace net {

class KeepAliveChoice {
public:
    bool on() const { return on_; }
    // True where the times to apply changed.
    bool setOn(bool on)
    {
        const bool changed = on != on_;
        on_ = on;
        return changed;
    }
    bool setTimes(const KeepAliveTimes& times)
    {
        const bool changed = times != times_;
        times_ = times;
        return changed && on_;
    }
    // The times to put on a connection; none for the system's own.
    std::optional<KeepAliveTimes> wanted() const { return on_ ? std::optional(times_) : std::nullopt; }

private:
    bool on_ = false;
    KeepAliveTimes times_ = kBoardKeepAlive;
};

}  // namespace net
