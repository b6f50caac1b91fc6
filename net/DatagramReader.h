#pragma once
// A thread that only moves datagrams from a socket into a queue of ours, so that the system's
// small receive queue never overflows while the window is busy; the event loop's thread is woken
// when the queue turns non-empty, and handles every datagram there, in order.
#include "net/DatagramQueue.h"
#include "net/SocketHandle.h"

#include <thread>

namespace net {

class DatagramReader {
public:
    // Starts reading fd at once; raises the wakeup signal when the queue turns non-empty.
    DatagramReader(SocketHandle fd, DatagramQueue& queue, SocketHandle wakeupSignal);
    // Stops reading and waits for the thread to end; the socket is the caller's.
    ~DatagramReader();
    DatagramReader(const DatagramReader&) = delete;
    DatagramReader& operator=(const DatagramReader&) = delete;

    // False when no thread could be started (the socket is then not read at all).
    bool running() const { return thread_.joinable(); }

private:
    void run();

    SocketHandle fd_;
    DatagramQueue& queue_;
    SocketHandle wakeup_;
    SocketHandle stop_ = kNoSocket;
    std::thread thread_;
};

}  // namespace net
