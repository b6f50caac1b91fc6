#pragma once
// The other end of the UDP tests: a plain datagram socket of its own on 127.0.0.1 (or ::1), so that
// a fault of our component cannot hide behind the same fault on the other side.
#include "support/LoopbackAddress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>


#include <cstdint>
#include <optional>
#include <string>

class RawUdpPeer {
public:
    // Bound to 127.0.0.1 (or ::1) and the given port (0: one the system chooses).
    explicit RawUdpPeer(std::uint16_t port = 0, int family = AF_INET) : family_(family)
    {
        fd_ = testsupport::rawOpen(SOCK_DGRAM, false, family);
        testsupport::LoopbackSockaddr sa = testsupport::loopbackOf(family, port);
        bound_ = ::bind(testsupport::native(fd_), sa.get(), sa.length) == 0;
        ::getsockname(testsupport::native(fd_), sa.get(), &sa.length);
        port_ = sa.port();
    }
    ~RawUdpPeer() { testsupport::rawClose(fd_); }
    RawUdpPeer(const RawUdpPeer&) = delete;
    RawUdpPeer& operator=(const RawUdpPeer&) = delete;

    bool bound() const { return bound_; }
    std::uint16_t port() const { return port_; }

    bool sendTo(std::uint16_t port, const std::string& bytes) const
    {
        const testsupport::LoopbackSockaddr sa = testsupport::loopbackOf(family_, port);
        return ::sendto(testsupport::native(fd_), bytes.data(), static_cast<int>(bytes.size()), 0, sa.get(),
                        sa.length) == static_cast<long>(bytes.size());
    }

    struct Datagram {
        std::string bytes;
        std::uint16_t fromPort = 0;
        std::string fromIp;
    };
    // The next datagram, waiting at most timeoutMs while the Qt event loop keeps running.
    std::optional<Datagram> receive(int timeoutMs = 5000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            short ready = 0;
            if (testsupport::rawPoll(fd_, testsupport::kRawIn, 10, ready) == 1) {
                std::string buffer(70000, '\0');
                testsupport::LoopbackSockaddr from;
                from.length = sizeof from.storage;
                const long n = ::recvfrom(testsupport::native(fd_), buffer.data(), static_cast<int>(buffer.size()), 0,
                                          from.get(), &from.length);
                if (n >= 0) {
                    buffer.resize(static_cast<std::size_t>(n));
                    char ip[INET6_ADDRSTRLEN];
                    const void* address = family_ == AF_INET6
                                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(from.get())->sin6_addr)
                                              : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(from.get())->sin_addr);
                    ::inet_ntop(family_, address, ip, sizeof ip);
                    return Datagram{buffer, from.port(), ip};
                }
            }
            if (deadline.hasExpired())
                return std::nullopt;
            QCoreApplication::processEvents();
        }
    }

    // The bytes of the next datagram, or "<nothing arrived>" once the time is up.
    std::string nextBytes(int timeoutMs = 5000) const
    {
        const auto got = receive(timeoutMs);
        return got ? got->bytes : "<nothing arrived>";
    }

private:
    int family_ = AF_INET;
    testsupport::RawSocket fd_ = testsupport::kNoRawSocket;
    bool bound_ = false;
    std::uint16_t port_ = 0;
};

// A port that was free a moment ago: bound by a peer that is then closed.
inline std::uint16_t freeUdpPort()
{
    RawUdpPeer probe;
    return probe.port();
}
