/*
 * Puts keep-alive times on a socket, reading its own setting before the first change so that it
 * can be restored.
 */
#include "net/KeepAliveSwitch.h"

namespace net {

int KeepAliveSwitch::apply(SocketHandle fd, const std::optional<KeepAliveTimes>& times)
{
    if (!times)
        return own_ ? restoreKeepAlive(fd, *own_) : 0;
    if (!own_) {
        KeepAliveSetting own;
        if (const int refused = readKeepAlive(fd, own))
            return refused;
        own_ = own;
    }
    return setKeepAliveTimes(fd, *times);
}

}  // namespace net
