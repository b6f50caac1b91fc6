#pragma once
// The one way socket events reach our code on the GUI thread's event loop: a descriptor watched
// for readability and writability through one shared epoll set (so that thousands of sessions
// cost the loop nothing while idle), and requests an owner posts to itself for later. Every
// call into an owner goes through one boundary here: what it lets escape goes to the owner's
// background-failure path, and what its handlers send is written when the event has been handled.
#include "base/Exceptions.h"
#include "net/SocketHandle.h"

#include <cstdint>
#include <functional>

class QObject;

namespace net {

class SocketEvents {
public:
    virtual void onReadable() = 0;
    virtual void onWritable() = 0;
    // A failure that escaped one of the calls above or a posted request.
    virtual void onBackgroundFailure(const Exception& e) noexcept = 0;

protected:
    ~SocketEvents() = default;
};

class SocketWatch {
public:
    // Watches fd for reading at once; writing only when asked. Raises ESocketException when the
    // system will not watch it.
    SocketWatch(SocketHandle fd, SocketEvents& owner);
    ~SocketWatch();
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;

    void setReadEnabled(bool on);
    void setWriteEnabled(bool on);
    bool readEnabled() const { return read_; }
    bool writeEnabled() const { return write_; }
    // Whoever takes the socket over hears of it from now on (a connection race's winner).
    void setOwner(SocketEvents& owner) { owner_ = &owner; }

private:
    friend class EventHub;
    void update();

    SocketHandle fd_;
    SocketEvents* owner_;
    std::uint64_t id_;
    bool read_ = true;
    bool write_ = false;
};

// Runs work on the event loop after the current handler has returned, in the order posted,
// through the same boundary as the owner's socket events; dropped when context (the owner's
// object) goes first.
void postToOwner(QObject* context, SocketEvents& owner, std::function<void()> work);

// Runs work through that boundary now: for calls into an owner that do not come from the event
// loop itself but must fail the same way (each line delivered at a close, each write of a batch).
void runAsEvent(SocketEvents& owner, const std::function<void()>& work) noexcept;

}  // namespace net
