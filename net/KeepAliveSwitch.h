#pragma once
// The keep-alive choice of one connection, switched while it lives: the times asked for, or back
// to what the socket had from the system before the first change.
#include "net/SocketHandle.h"
#include "net/SysSocket.h"

#include <optional>

namespace net {

class KeepAliveSwitch {
public:
    // These times on the socket, or with none what it had before the first change (nothing is
    // done to a socket never changed). 0, or the system's code of what it refused.
    int apply(SocketHandle fd, const std::optional<KeepAliveTimes>& times);

private:
    // What the socket had from the system, read at the first change.
    std::optional<KeepAliveSetting> own_;
};

}  // namespace net
