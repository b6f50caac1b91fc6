/*
 * Drives one end of a loopback TCP connection on a non-blocking socket, so that the code under
 * test can run on the same thread. The waiting calls poll the socket and, whenever it has nothing
 * to give or take, hand a short turn to the Qt event loop. Reads go through keep() into one
 * buffer, which the receive calls cut from the front; bytes beyond what a call asked for stay
 * there for the next one. Closing or reconnecting empties that buffer and the byte count.
 */
#include "support/LoopbackPeer.h"

#include "support/LoopbackAddress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QtGlobal>

#include <algorithm>


namespace testsupport {
namespace {

// processEvents() returns as soon as no event is left, so the short sleep is what keeps the
// polling loops from using a whole core. It also bounds how late they notice new data.
void spinOnce()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(500);
}

}  // namespace

// Owns the socket from here on and closes it in the destructor. Non-blocking mode is needed
// because pump() and readAvailable() read until the socket reports that it would block.
LoopbackPeer::LoopbackPeer(RawSocket accepted) : fd_(accepted)
{
    if (fd_ != kNoRawSocket)
        rawSetNonBlocking(fd_);
}

LoopbackPeer::~LoopbackPeer()
{
    closeNow();
}

bool LoopbackPeer::connectTo(std::uint16_t port, int timeoutMs, int family)
{
    closeNow();
    fd_ = rawOpen(SOCK_STREAM, true, family);
    if (fd_ == kNoRawSocket)
        return false;
    const LoopbackSockaddr sa = loopbackOf(family, port);
    if (::connect(native(fd_), sa.get(), sa.length) == 0)
        return true;
    if (rawLastError() != kRawConnecting)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        short ready = 0;
        if (rawPoll(fd_, kRawOut, 0, ready) == 1) {
            // A refused connection makes the socket ready as well, so readiness alone does not
            // mean connected. SO_ERROR holds the outcome, with 0 for success.
            int err = 0;
            RawLength len = sizeof err;
            ::getsockopt(native(fd_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
            return err == 0;
        }
        spinOnce();
    }
    return false;
}

std::uint16_t LoopbackPeer::localPort() const
{
    LoopbackSockaddr sa;
    // getsockname() reads the length as the room available and then overwrites it, so it must
    // start at the full storage size.
    sa.length = sizeof sa.storage;
    ::getsockname(native(fd_), sa.get(), &sa.length);
    return sa.port();
}

// A full send buffer is not a failure: the loop spins so that the receiver on this thread can
// drain it, then goes on after the bytes already taken. The 5 s cover the whole text, not each
// piece.
bool LoopbackPeer::send(const std::string& bytes)
{
    std::size_t sent = 0;
    QDeadlineTimer deadline(5000);
    while (sent < bytes.size() && !deadline.hasExpired()) {
        const long n = rawSend(fd_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        else if (n < 0 && rawLastError() != kRawWouldBlock)
            return false;
        else
            spinOnce();
    }
    return sent == bytes.size();
}

int LoopbackPeer::pump(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    char buffer[65536];
    // done() is asked before the first read, so a wait already met by kept bytes does not touch
    // the socket. With 0 ms the deadline has expired at once and nothing is read.
    while (!done() && !deadline.hasExpired()) {
        const long n = rawRecv(fd_, buffer, sizeof buffer);
        if (n > 0)
            keep(buffer, n);
        else if (n == 0)
            return 0;
        else if (rawLastError() != kRawWouldBlock)
            return rawLastError();
        else
            spinOnce();
    }
    return -1;
}

std::string LoopbackPeer::take(std::size_t count)
{
    std::string out = buffered_.substr(0, std::min(count, buffered_.size()));
    buffered_.erase(0, out.size());
    return out;
}

// May return fewer than `count` bytes when time runs out or the connection ends. With 10 bytes
// kept and a count of 4, the first 4 are returned and 6 stay.
std::string LoopbackPeer::receive(std::size_t count, int timeoutMs)
{
    pump([&] { return buffered_.size() >= count; }, timeoutMs);
    return take(count);
}

std::string LoopbackPeer::receiveUntil(const std::string& suffix, int timeoutMs)
{
    pump([&] { return buffered_.find(suffix) != std::string::npos; }, timeoutMs);
    const std::size_t at = buffered_.find(suffix);
    // Cuts just behind the first match: with "OK\r\nmore" kept and "\r\n" as suffix, `at` is 2, 4
    // bytes are taken and "more" stays. Without a match everything kept is returned.
    return take(at == std::string::npos ? buffered_.size() : at + suffix.size());
}

std::string LoopbackPeer::receiveFor(int ms)
{
    pump([] { return false; }, ms);
    return take(buffered_.size());
}

std::size_t LoopbackPeer::readAvailable()
{
    char buffer[65536];
    for (;;) {
        const long n = rawRecv(fd_, buffer, sizeof buffer);
        // An end, an error and an empty socket all stop the loop alike. The result also counts
        // bytes kept by earlier reads, not just new ones.
        if (n <= 0)
            return buffered_.size();
        keep(buffer, n);
    }
}

void LoopbackPeer::keep(const char* bytes, long count)
{
    buffered_.append(bytes, static_cast<std::size_t>(count));
    read_ += static_cast<std::uint64_t>(count);
}

// take() does not lower read_, so the sum keeps counting bytes the test has already received. A
// negative answer from rawUnread() counts as 0.
std::uint64_t LoopbackPeer::arrived() const
{
    const long unread = fd_ == kNoRawSocket ? 0 : rawUnread(fd_);
    return read_ + static_cast<std::uint64_t>(std::max(0L, unread));
}

void LoopbackPeer::finishSending()
{
    if (fd_ != kNoRawSocket)
        ::shutdown(native(fd_), kRawShutSending);
}

bool readTogether(std::initializer_list<LoopbackPeer*> peers, const std::function<bool()>& done, int timeoutMs)
{
    return readTogether(std::vector<LoopbackPeer*>(peers), done, timeoutMs);
}

bool readTogether(const std::vector<LoopbackPeer*>& peers, const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // done() is asked before the deadline, so a condition that already holds gives true even with
    // 0 ms. Each round drains every peer before asking again, so none stalls while another is
    // read.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        for (LoopbackPeer* peer : peers)
            peer->readAvailable();
        spinOnce();
    }
    return true;
}

LoopbackPeer::Ending LoopbackPeer::waitForEnding(int timeoutMs)
{
    // The condition never holds, so pump() stops only at an end, an error or the timeout. Errors
    // other than a reset are reported as None, like a timeout.
    const int end = pump([] { return false; }, timeoutMs);
    if (end != 0)
        return end == kRawReset ? Ending::Reset : Ending::None;
    // recv() gave 0: a FIN came. A reset right behind it (a shutdown, then a close with linger 0)
    // still leaves recv() at 0 on Linux, so the state tells: the reset ends the connection, a FIN
    // alone leaves it open for this side's sending. On loopback both segments are handed over
    // before the far end's close returns, and the far end in these tests runs on this thread, so
    // by the time the FIN is read here the reset has come too.
#ifdef _WIN32
    // Winsock reports a reset at the read itself: a 0 there was a FIN alone.
    return Ending::Orderly;
#else
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
        return Ending::None;
    if (info.tcpi_state == TCP_CLOSE)
        return Ending::Reset;
    return info.tcpi_state == TCP_CLOSE_WAIT ? Ending::Orderly : Ending::None;
#endif
}

void LoopbackPeer::closeNow()
{
    if (fd_ != kNoRawSocket) {
        rawClose(fd_);
        fd_ = kNoRawSocket;
    }
    buffered_.clear();
    read_ = 0;
}

void LoopbackPeer::reset()
{
    if (fd_ == kNoRawSocket)
        return;
    // Linger on with 0 s makes close() drop the connection with a reset instead of a FIN, so it
    // has to be set before closeNow().
    linger l{1, 0};
    ::setsockopt(native(fd_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
    closeNow();
}

bool underWine()
{
#ifdef _WIN32
    // ntdll is loaded in every Windows process, so its handle can be looked up without loading
    // anything. Wine's own ntdll exports this extra function.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// QCOMPARE frees the returned text with delete[], hence a fresh qstrdup() copy rather than a
// literal.
char* toString(LoopbackPeer::Ending ending)
{
    switch (ending) {
    case LoopbackPeer::Ending::None: return qstrdup("no end");
    case LoopbackPeer::Ending::Orderly: return qstrdup("orderly end");
    case LoopbackPeer::Ending::Reset: return qstrdup("reset");
    }
    return qstrdup("?");
}

}  // namespace testsupport
