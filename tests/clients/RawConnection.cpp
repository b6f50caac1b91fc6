/*
 * Moves bytes over one socket with raw system calls, polled from QTest::qWaitFor so that Qt events
 * are handled between tries. The descriptor must be non-blocking, because the polling relies on
 * EAGAIN to give control back. Bytes read collect in received_ until receive takes them from the
 * front, and end_ keeps how the stream ended.
 */
#include "clients/RawConnection.h"

#include <QTest>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace testpeer {

RawConnection::~RawConnection() { close(); }

bool RawConnection::send(const std::string& bytes)
{
    std::size_t sent = 0;
    (void)QTest::qWaitFor(
        [&] {
            // MSG_NOSIGNAL turns a write to a broken connection into an error instead of a signal
            // that would kill the test.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            // A full send buffer (EAGAIN) is tried again; any other error ends the wait, and send
            // returns false.
            return sent == bytes.size() || (n < 0 && errno != EAGAIN);
        },
        5000);
    return sent == bytes.size();
}

bool RawConnection::readSome()
{
    char buffer[65536];
    ssize_t n;
    while ((n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0)
        received_.append(buffer, static_cast<std::size_t>(n));
    // EAGAIN leaves end_ at -1: drained for now, but still open.
    if (n == 0)
        end_ = 0;
    else if (errno != EAGAIN)
        end_ = errno;
    return end_ < 0;
}

std::string RawConnection::receive(std::size_t count, int timeoutMs)
{
    (void)QTest::qWaitFor([&] { return !readSome() || received_.size() >= count; }, timeoutMs);
    // Returns fewer bytes if the stream ended or time ran out. With 10 bytes held and a count of
    // 4, the other 6 stay for the next call.
    std::string out = received_.substr(0, count);
    received_.erase(0, out.size());
    return out;
}

int RawConnection::waitForEnd(int timeoutMs)
{
    (void)QTest::qWaitFor([&] { return !readSome(); }, timeoutMs);
    return end_;
}

void RawConnection::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second close do nothing, as when the destructor follows reset.
    fd_ = -1;
}

void RawConnection::reset()
{
    const linger now{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    close();
}

}  // namespace testpeer
