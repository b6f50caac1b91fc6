#pragma once
// One accepted connection at the far end, owned: raw system calls, waits bounded and run with
// the Qt event loop turning so our side keeps working meanwhile.
#include <string>

namespace testpeer {

class RawConnection {
public:
    explicit RawConnection(int fd) : fd_(fd) {}
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool valid() const { return fd_ >= 0; }
    // All bytes, waiting for room as needed.
    bool send(const std::string& bytes);
    // Reads until count bytes came, the connection ended or the time is up.
    std::string receive(std::size_t count, int timeoutMs = 5000);
    // Reads until the connection ends: 0 for an orderly end, the errno of a failed read
    // (ECONNRESET for a reset), -1 when the time is up. Bytes read meanwhile are kept.
    int waitForEnd(int timeoutMs = 5000);
    const std::string& received() const { return received_; }

    // An orderly close: our side reads the end of the stream.
    void close();
    // Linger 0, then close: our side sees the connection reset.
    void reset();

private:
    // Reads what is there: false once the connection has ended (end_ set).
    bool readSome();

    int fd_ = -1;
    int end_ = -1;
    std::string received_;
};

}  // namespace testpeer
