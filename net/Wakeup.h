#pragma once
// A wake-up signal that one thread raises and another hears of: as something the event loop's
// socket watch can watch like a socket, and as something a thread can wait on together with a
// socket. Raising it again before it was taken is the same single signal. One interface, a twin
// per system: an eventfd and poll() on Linux, a loopback datagram socket and WSAPoll() on Windows.
#include "net/SocketHandle.h"

#include <span>

namespace net {

// kNoSocket and the error in `error` when none can be made.
SocketHandle openWakeup(int& error);
void raiseWakeup(SocketHandle wakeup);
// Clears the signal.
void takeWakeup(SocketHandle wakeup);
void closeWakeup(SocketHandle wakeup);

// Waits until one of the sockets is readable, the stop signal is raised or timeoutMs have passed
// (-1: no limit).
enum class WaitOutcome { Readable, Stopped, TimedOut };
WaitOutcome waitReadableUnlessStopped(std::span<const SocketHandle> sockets, SocketHandle stopSignal, int timeoutMs);

}  // namespace net
