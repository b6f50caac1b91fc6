#pragma once
// Watches one socket for readability and writability on the GUI thread's event loop, through
// one shared epoll set, so that thousands of sessions cost the loop nothing while idle.
#include <cstdint>

namespace net {

class SocketEvents {
public:
    virtual void onReadable() = 0;
    virtual void onWritable() = 0;

protected:
    ~SocketEvents() = default;
};

class SocketWatch {
public:
    // Watches fd for reading at once; writing only when asked.
    SocketWatch(int fd, SocketEvents& owner);
    ~SocketWatch();
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;

    void setReadEnabled(bool on);
    void setWriteEnabled(bool on);
    bool readEnabled() const { return read_; }
    bool writeEnabled() const { return write_; }

private:
    friend class EventHub;
    void update();

    int fd_;
    SocketEvents& owner_;
    std::uint64_t id_;
    bool read_ = true;
    bool write_ = false;
};

}  // namespace net
