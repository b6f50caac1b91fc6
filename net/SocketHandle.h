#pragma once
// What a socket is to the system: a descriptor on Linux, a SOCKET on Windows, which is an
// unsigned value as wide as a pointer whose invalid value (all ones) reads as -1 here.
#include <cstdint>

namespace net {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

}  // namespace net
