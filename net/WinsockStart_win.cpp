#include "net/WinsockStart.h"

#include <winsock2.h>

namespace net {

int startWinsock()
{
    // Once, by the first caller, on whichever thread; never stopped, as the process ends with it.
    static const int result = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    return result;
}

}  // namespace net
