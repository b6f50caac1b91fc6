/*
 * Counts datagrams on a blocking POSIX socket: it binds, hands the chosen port to ready, then
 * receives until the count is reached or a receive fails.
 */
#include "BareReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

int bareReceive(int receiveQueueBytes, int count, int quietMs, const std::function<void(std::uint16_t)>& ready)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return -1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveQueueBytes, sizeof receiveQueueBytes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(fd);
        return -1;
    }
    // Already bound here, so datagrams sent as soon as the port is known wait in the receive queue
    // until the loop starts.
    ready(ntohs(local.sin_port));
    static char buffer[65536];
    int received = 0;
    while (received < count) {
        if (received == 1) {
            // Set once, after the first datagram, which is waited for without limit; a quietMs of
            // 1500 becomes 1 s and 500000 µs.
            const timeval quiet{quietMs / 1000, (quietMs % 1000) * 1000};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
        }
        if (::recv(fd, buffer, sizeof buffer, 0) < 0)
            break;
        ++received;
    }
    ::close(fd);
    return received;
}

}  // namespace bench
