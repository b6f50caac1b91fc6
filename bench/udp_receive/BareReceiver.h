#pragma once
// The bare reference for receiving datagrams: one socket with the receive queue the program asks
// for, a blocking receive in a loop and a count, nothing else. One interface, a twin per system.
#include <cstdint>
#include <functional>

namespace bench {

// Binds a datagram socket to 127.0.0.1 on a port the system chooses, calls ready with that
// port, then receives until count datagrams came or none came for quietMs milliseconds once the
// first had; returns how many came (-1 when no socket could be set up).
int bareReceive(int receiveQueueBytes, int count, int quietMs, const std::function<void(std::uint16_t)>& ready);

}  // namespace bench
