#pragma once
// A thread that only moves datagrams from a socket into a queue of ours, so that the system's
// small receive queue never overflows while the window is busy; the event loop's thread is woken
// when the queue turns non-empty, and handles every datagram there, in order. It reads the
// sockets of both families of one endpoint alike, into the same queue.
#include "net/DatagramQueue.h"
#include "net/SocketHandle.h"
#include "net/SysSocket.h"

#include <thread>
#include <vector>

namespace net {

class DatagramReader {
public:
    // Starts reading the sockets at once; raises the wakeup signal when the queue turns non-empty.
    DatagramReader(std::vector<SocketHandle> sockets, DatagramQueue& queue, SocketHandle wakeupSignal);
    // Stops reading and waits for the thread to end; the sockets are the caller's.
    ~DatagramReader();
    DatagramReader(const DatagramReader&) = delete;
    DatagramReader& operator=(const DatagramReader&) = delete;

    // False when no thread could be started (the sockets are then not read at all).
    bool running() const { return thread_.joinable(); }

private:
    void run();
    // One read of up to a slot each from the socket into the queue: how many came.
    int readInto(SocketHandle fd, DatagramSlot* slots, std::uint32_t& systemDrops, bool& wakeOwed);

    std::vector<SocketHandle> sockets_;
    DatagramQueue& queue_;
    SocketHandle wakeup_;
    SocketHandle stop_ = kNoSocket;
    std::thread thread_;
};

}  // namespace net
