#pragma once
// The other end of the UDP tests: a plain datagram socket of its own on 127.0.0.1, so that a fault
// of our component cannot hide behind the same fault on the other side.
#include "support/LoopbackAddress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>


#include <cstdint>
#include <optional>
#include <string>

class RawUdpPeer {
public:
    // Bound to 127.0.0.1 and the given port (0: one the system chooses).
    explicit RawUdpPeer(std::uint16_t port = 0)
    {
        fd_ = testsupport::rawOpen(SOCK_DGRAM, false);
        sockaddr_in sa = testsupport::loopbackAddress(port);
        bound_ = ::bind(testsupport::native(fd_), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        testsupport::RawLength len = sizeof sa;
        ::getsockname(testsupport::native(fd_), reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
    }
    ~RawUdpPeer() { testsupport::rawClose(fd_); }
    RawUdpPeer(const RawUdpPeer&) = delete;
    RawUdpPeer& operator=(const RawUdpPeer&) = delete;

    bool bound() const { return bound_; }
    std::uint16_t port() const { return port_; }

    bool sendTo(std::uint16_t port, const std::string& bytes) const
    {
        const sockaddr_in sa = testsupport::loopbackAddress(port);
        return ::sendto(testsupport::native(fd_), bytes.data(), static_cast<int>(bytes.size()), 0,
                        reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == static_cast<long>(bytes.size());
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
                sockaddr_in from{};
                testsupport::RawLength len = sizeof from;
                const long n = ::recvfrom(testsupport::native(fd_), buffer.data(), static_cast<int>(buffer.size()), 0,
                                          reinterpret_cast<sockaddr*>(&from), &len);
                if (n >= 0) {
                    buffer.resize(static_cast<std::size_t>(n));
                    char ip[INET_ADDRSTRLEN];
                    ::inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
                    return Datagram{buffer, ntohs(from.sin_port), ip};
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
