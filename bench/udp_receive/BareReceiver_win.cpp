/*
 * Makes the same count through Winsock, which has to be started before a socket can be opened; the
 * port is reported once bound, and blocking receives follow.
 */
#include "BareReceiver.h"

#include <winsock2.h>

namespace bench {

int bareReceive(int receiveQueueBytes, int count, int quietMs, const std::function<void(std::uint16_t)>& ready)
{
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return -1;
    // socket(), as a plain Winsock program opens one (overlapped, as the program's own are).
    const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET)
        return -1;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveQueueBytes), sizeof receiveQueueBytes);
    // The zeroed port lets bind choose a free one, which getsockname then writes back into local.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof local;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::closesocket(s);
        return -1;
    }
    ready(ntohs(local.sin_port));
    static char buffer[65536];
    int received = 0;
    while (received < count) {
        if (received == 1) {
            // Winsock takes this limit as a DWORD of milliseconds, so 1000 is passed unsplit.
            const DWORD quiet = static_cast<DWORD>(quietMs);
            ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&quiet), sizeof quiet);
        }
        // A timeout ends the loop like any other error, keeping the count so far; an empty
        // datagram returns 0 and is counted.
        if (::recv(s, buffer, sizeof buffer, 0) == SOCKET_ERROR)
            break;
        ++received;
    }
    ::closesocket(s);
    return received;
}

}  // namespace bench
