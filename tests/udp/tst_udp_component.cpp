// The UDP component against a raw POSIX socket on loopback: binding, sending, receiving, the
// host lookup that runs while the event loop goes on, and the failures it reports.
#include "base/Exceptions.h"
#include "net/InetAddrText.h"
#include "net/SocketError.h"
#include "net/TNMUDP.h"
#include "support/HeldResolver.h"
#include "support/RawUdpPeer.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::string_literals;
using testsupport::HeldResolver;

namespace {

// One call of OnDataReceived. numberBytes is the count the callback announced, while data holds
// what ReadBuffer copied, so a test can check the two against each other.
struct Received {
    int numberBytes;
    std::string fromIp;
    int port;
    std::string data;
};

// Bytes the system holds in the receive queue of the UDP socket bound to this port on every
// address, as /proc/net/udp lists it; 0 when no such socket is listed.
std::size_t systemReceiveQueue(std::uint16_t port)
{
    char local[32];
    // The table writes address and port in hexadecimal, the port as four upper-case digits: port
    // 5000 on every address reads "00000000:1388".
    std::snprintf(local, sizeof local, "00000000:%04X", port);
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        char address[32];
        unsigned tx = 0;
        unsigned rx = 0;
        // The starred fields (slot, remote address, state) are skipped and not counted, so a full
        // match yields 3. Both queue sizes are hexadecimal. The width 31 leaves room in address
        // for the terminating zero.
        if (std::sscanf(line.c_str(), " %*d: %31s %*s %*x %x:%x", address, &tx, &rx) == 3 && std::string(address) == local)
            return rx;
    }
    // A table that cannot be opened ends here too, as the first getline fails. A caller waiting
    // for the queue to drain then does not wait at all.
    return 0;
}

// A component opened as the window opens it, recording every datagram it reports.
struct Endpoint {
    // The handler is set before Open, so no datagram can be reported without being recorded. It
    // captures this, so an Endpoint has to stay where it was built.
    Endpoint()
    {
        udp->OnDataReceived = [this](TNMUDP& sender, int numberBytes, const std::string& fromIp, int port) {
            // length goes in as the room in buffer and comes back as the number of bytes copied.
            // It has to be set anew for each datagram.
            int length = static_cast<int>(buffer.size());
            sender.ReadBuffer(buffer.data(), length);
            received.push_back({numberBytes, fromIp, port, std::string(buffer.data(), static_cast<std::size_t>(length))});
        };
        udp->Open();
    }
    void aimAt(const std::string& host, int port)
    {
        udp->RemoteHost = host;
        udp->RemotePort = port;
    }
    // Held by pointer so that a test can destroy the component during a send while the records
    // around it live on.
    std::unique_ptr<TNMUDP> udp = std::make_unique<TNMUDP>();
    std::vector<Received> received;
    // Room for the largest datagram, so ReadBuffer never has to cut one short here. The
    // initialiser runs before the constructor body, so the room is there when Open is called.
    std::vector<char> buffer = std::vector<char>(TNMUDP::kMaxDatagram);
};

// The message of what SendBuffer raised, with its class; empty when it raised nothing.
std::string sendFailure(TNMUDP& udp, const std::string& payload)
{
    // Catching the base class by reference keeps the real class, so ClassName tells a UDPSockError
    // from a plain Exception. Anything not derived from Exception passes through and fails the
    // test.
    try {
        udp.SendBuffer(payload.data(), static_cast<int>(payload.size()));
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
    return {};
}

}  // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table of
// rows for the test of the same name. Each test builds its own Endpoint, so no socket or record
// carries over from one to the next.
class TestUdpComponent : public QObject {
    Q_OBJECT

private slots:
    void opensOnAPortTheSystemChooses()
    {
        Endpoint endpoint;
        QVERIFY(endpoint.udp->BoundPort() != 0);
        // LocalPort keeps the number that was asked for, here 0, and only BoundPort tells which
        // port the system gave.
        QCOMPARE(endpoint.udp->LocalPort(), 0);
        QCOMPARE(endpoint.udp->BindError(), 0);
    }

    void reportsEachDatagramWithSenderAndBytes()
    {
        Endpoint endpoint;
        RawUdpPeer peer;
        const std::string largest(TNMUDP::kMaxDatagram, 'z');
        // An empty datagram is still a datagram and must be reported with 0 bytes. The s suffix
        // keeps the zero byte inside the third text, which a plain literal would end at.
        const std::string payloads[] = {"Hello", ""s, "a\0b\r\nc\xff"s, largest};
        for (const std::string& payload : payloads)
            QVERIFY(peer.sendTo(endpoint.udp->BoundPort(), payload));
        // The wait runs the event loop, and the reports arrive during it. The comparisons by index
        // below also check that they come in the order of sending.
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.received.size(), std::size(payloads), 5000);
        for (std::size_t i = 0; i < std::size(payloads); ++i) {
            const Received& r = endpoint.received[i];
            QCOMPARE(r.numberBytes, static_cast<int>(payloads[i].size()));
            QCOMPARE(r.fromIp, "127.0.0.1"s);
            QCOMPARE(r.port, static_cast<int>(peer.port()));
            QCOMPARE(r.data, payloads[i]);
        }
    }

    void readBufferCopiesNoMoreThanTheCallerHasRoomFor()
    {
        Endpoint endpoint;
        RawUdpPeer peer;
        QVERIFY(peer.sendTo(endpoint.udp->BoundPort(), "0123456789"));
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.received.size(), std::size_t(1), 5000);
        // The fourth byte lies beyond the length passed in; if it is still '-' afterwards, nothing
        // was written past the caller's room.
        char small[4] = {'-', '-', '-', '-'};
        int length = 3;
        // The Endpoint's handler has already read this datagram once. Reading it again yields
        // "012" from the start, so a read does not use the bytes up.
        endpoint.udp->ReadBuffer(small, length);
        QCOMPARE(length, 3);
        QCOMPARE(std::string(small, 4), "012-"s);
    }

    void burstLargerThanTheSystemQueueArrivesWholeWhileTheWindowIsBusy()
    {
        Endpoint endpoint;
        std::uint64_t dropped = 0;
        endpoint.udp->OnDataDropped = [&](TNMUDP&, std::uint64_t count) { dropped += count; };
        // Some 45 MB of socket memory at 2.3 KB a datagram: far more than the system queues for
        // one socket (8 MiB at most here), sent while the event loop's thread does not run.
        constexpr int kCount = 20000;
        // Read before the thread starts, so the sender works with a copy and never touches the
        // component.
        const std::uint16_t port = endpoint.udp->BoundPort();
        std::thread sender([port] {
            RawUdpPeer peer;
            std::string payload(1024, 'p');
            // The sender lets the system's queue fill no more than this (a stock system grants a
            // socket 416 KiB), so none is lost there however busy the machine: what is checked is
            // that the reader takes them off while the event loop's thread is blocked. A reader
            // that never comes is waited for only so long.
            constexpr std::size_t kSystemQueueRoom = 64 * 1024;
            // One deadline for the whole burst, not for each wait. Once it has passed, the
            // remaining datagrams go out without waiting, and the test fails on its counts and
            // does not hang.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            for (int i = 0; i < kCount; ++i) {
                // Reading the system's table for each datagram would be slow. Between two looks at
                // most 16 are added, about 37 KB at 2.3 KB each, so the queue stays near 100 KB,
                // well below what a stock system grants.
                if (i % 16 == 0) {
                    while (systemReceiveQueue(port) > kSystemQueueRoom && std::chrono::steady_clock::now() < giveUp)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                const std::string number = std::to_string(i);
                // Overwrites as many characters as it inserts, so the payload stays 1024 bytes
                // long: number 42 gives "42:ppp...". The numbers only grow, so no digit of an
                // earlier one is left before the colon.
                payload.replace(0, number.size() + 1, number + ":");
                peer.sendTo(port, payload);
            }
        });
        // Joining blocks the thread of the event loop until the last datagram is sent. Nothing can
        // be reported before the wait below runs the loop.
        sender.join();
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.received.size(), std::size_t(kCount), 10000);
        QCOMPARE(dropped, std::uint64_t(0));
        // The number before the colon must equal the index, which rules out swapped and doubled
        // datagrams that a bare count would let through.
        for (int i = 0; i < kCount; ++i) {
            const std::string& data = endpoint.received[static_cast<std::size_t>(i)].data;
            QCOMPARE(data.substr(0, data.find(':')), std::to_string(i));
        }
    }

    void sendsExactlyTheBytesToEveryFormOfRemoteHost_data()
    {
        QTest::addColumn<QString>("host");
        for (const char* host : {"127.0.0.1", "localhost", "127.1", "0x7f.1", "0177.0.0.1", "2130706433", "127.0.0.1 "})
            QTest::newRow(host) << QString::fromLatin1(host);
    }
    void sendsExactlyTheBytesToEveryFormOfRemoteHost()
    {
        QFETCH(QString, host);
        Endpoint endpoint;
        RawUdpPeer peer;
        // With a peer on port 40000 this asks for 236608, which is 3 * 65536 + 40000 and so
        // reaches the same peer.
        endpoint.aimAt(host.toStdString(), peer.port() + 65536 * 3);  // only the low 16 bits count
        const std::string payload = "x\0y\r\n\xff z"s;
        QCOMPARE(sendFailure(*endpoint.udp, payload), ""s);
        const auto got = peer.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, payload);
        // The datagram leaves from the port the component receives on, so a peer can answer to the
        // address it sees.
        QCOMPARE(got->fromPort, endpoint.udp->BoundPort());
    }

    void sendsToAndReceivesFromIpv6OnTheSamePort_data()
    {
        QTest::addColumn<QString>("host");
        // The last row checks that the host text ends at the first blank and that the rest is
        // ignored, not looked up as a name.
        for (const char* host : {"::1", "[::1]", "0:0:0:0:0:0:0:1", "::1 and what follows a blank"})
            QTest::newRow(host) << QString::fromLatin1(host);
    }
    void sendsToAndReceivesFromIpv6OnTheSamePort()
    {
        QFETCH(QString, host);
        Endpoint endpoint;
        RawUdpPeer six(0, AF_INET6);
        QVERIFY(six.bound());
        endpoint.aimAt(host.toStdString(), six.port());
        QCOMPARE(sendFailure(*endpoint.udp, "to ::1"), ""s);
        const auto got = six.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, "to ::1"s);
        QCOMPARE(got->fromIp, "::1"s);
        // From the port the IPv4 socket has: one local port for both families.
        QCOMPARE(got->fromPort, endpoint.udp->BoundPort());

        RawUdpPeer four;
        QVERIFY(six.sendTo(endpoint.udp->BoundPort(), "from ::1"));
        // Waits for the first datagram before the second is sent. They go to two sockets, one for
        // each family, and nothing would fix the order of their reports if both were under way.
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.received.size(), std::size_t(1), 5000);
        QVERIFY(four.sendTo(endpoint.udp->BoundPort(), "from 127.0.0.1"));
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.received.size(), std::size_t(2), 5000);
        QCOMPARE(endpoint.received[0].fromIp, "::1"s);
        QCOMPARE(endpoint.received[0].port, static_cast<int>(six.port()));
        QCOMPARE(endpoint.received[0].data, "from ::1"s);
        QCOMPARE(endpoint.received[1].fromIp, "127.0.0.1"s);
        QCOMPARE(endpoint.received[1].data, "from 127.0.0.1"s);
    }

    void aNameSendsToItsFirstAddress_data()
    {
        QTest::addColumn<bool>("ipv6First");
        QTest::newRow("[::1, 127.0.0.1]") << true;
        QTest::newRow("[127.0.0.1, ::1]") << false;
    }
    void aNameSendsToItsFirstAddress()
    {
        QFETCH(bool, ipv6First);
        Endpoint endpoint;
        RawUdpPeer six(0, AF_INET6);
        // Both peers hold the same port number, one in each family. Either address would therefore
        // be answered, and only the order of the resolver's list decides who gets the datagram.
        RawUdpPeer four(six.port());
        QVERIFY(four.bound());
        const net::IpAddress ipv6 = *net::parseIpv6("::1");
        const net::IpAddress ipv4 = net::IpAddress::ipv4(0x7F000001);
        // Captures by copy, so the resolver refers to nothing in this function wherever and
        // whenever it is called.
        endpoint.udp->SetHostResolver([=](const std::string&) {
            return net::HostLookup{ipv6First ? std::vector{ipv6, ipv4} : std::vector{ipv4, ipv6}, 0};
        });
        endpoint.aimAt("board", six.port());
        QCOMPARE(sendFailure(*endpoint.udp, "to the first"), ""s);
        const RawUdpPeer& first = ipv6First ? six : four;
        const RawUdpPeer& second = ipv6First ? four : six;
        QCOMPARE(first.nextBytes(), "to the first"s);
        // The second address must stay silent: the component sends to one address and does not try
        // the whole list.
        QVERIFY(!second.receive(100));
    }

    void aPortHeldForIpv6AloneIsReportedAsNotBound()
    {
        Endpoint endpoint;
        RawUdpPeer holder(0, AF_INET6);
        QVERIFY(holder.bound());
        endpoint.udp->SetLocalPort(holder.port());
        // The port is free for IPv4, but the component needs it in both families and so reports
        // failure. 10048 is the Winsock number for an address in use.
        QCOMPARE(endpoint.udp->BindError(), 10048);
    }

    void refusesWhatCannotBeSent_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("failure");
        // The names expected to reach the resolver. An empty list means that the text was refused,
        // or read as an address, before a lookup began.
        QTest::addColumn<QStringList>("lookups");
        const QString canceled = "UDPSockError: Host Lookup Canceled\r\n";
        QTest::newRow("nothing to send") << "127.0.0.1" << 0 << "Exception: Invalid buffer" << QStringList{};
        QTest::newRow("empty host") << "" << 5 << "UDPSockError: Null Remote Address" << QStringList{};
        QTest::newRow("0.0.0.0") << "0.0.0.0" << 5 << "UDPSockError: Null Remote Address" << QStringList{};
        QTest::newRow("0") << "0" << 5 << "UDPSockError: Null Remote Address" << QStringList{};
        QTest::newRow("unresolvable") << "no-such-host.invalid" << 5 << canceled + "no address for this name (11001)"
                                      << QStringList{"no-such-host.invalid"};
        QTest::newRow("resolver busy") << "busy.example" << 5
                                       << canceled + "the name server did not answer; try again (11002)"
                                       << QStringList{"busy.example"};
        // Texts that can be no name are refused without a lookup, saying why.
        QTest::newRow("part above 255") << "127.0.0.256" << 5
                                        << canceled + "not an IPv4 address: the part '256' is too large" << QStringList{};
        QTest::newRow("five parts") << "1.2.3.4.5" << 5 << canceled + "not an IPv4 address: 5 parts, at most 4"
                                    << QStringList{};
        QTest::newRow("'::' twice") << "1::2::3" << 5 << canceled + "not an IPv6 address: '::' more than once"
                                    << QStringList{};
        QTest::newRow("a port in the text") << "[::1]:6001" << 5 << canceled + "the port goes in the Remote Port field"
                                            << QStringList{};
        QTest::newRow("a stray bracket") << "::1]" << 5 << canceled + "a ']' without its '['" << QStringList{};
        QTest::newRow("a zone name too long") << "fe80::1%" + QString(300, 'z') << 5
                                              << canceled + "no interface has a name of 300 characters" << QStringList{};
        // 65507 is what remains of the 65535 bytes of an IPv4 packet after 20 bytes of IP header
        // and 8 of UDP header; this row is one byte over.
        QTest::newRow("too long")
            << "127.0.0.1" << TNMUDP::kMaxDatagram + 1
            << "UDPSockError: Text too long to send: 65508 bytes, a datagram holds at most 65507" << QStringList{};
    }
    void refusesWhatCannotBeSent()
    {
        QFETCH(QString, host);
        QFETCH(int, size);
        QFETCH(QString, failure);
        QFETCH(QStringList, lookups);
        Endpoint endpoint;
        RawUdpPeer peer;
        // No name is known: what reaches the resolver is recorded and answered "not found".
        QStringList asked;
        // The resolver may run on another thread than the test, so the list is locked both where
        // it is written and where it is compared.
        std::mutex askedMutex;
        endpoint.udp->SetHostResolver([&](const std::string& name) {
            const std::lock_guard lock(askedMutex);
            asked << QString::fromStdString(name);
            // An answer without addresses carries the reason in its second member: kTryAgain shows
            // up as 11002 in the message, kHostNotFound as 11001.
            return net::HostLookup{{}, name == "busy.example" ? net::kTryAgain : net::kHostNotFound};
        });
        endpoint.aimAt(host.toStdString(), peer.port());
        QCOMPARE(QString::fromStdString(sendFailure(*endpoint.udp, std::string(static_cast<std::size_t>(size), 'p'))), failure);
        {
            const std::lock_guard lock(askedMutex);
            QCOMPARE(asked, lookups);
        }

        // Nothing left: the next datagram the peer sees is the one sent after.
        endpoint.udp->RemoteHost = "127.0.0.1";
        // This also shows that a refused send leaves the component usable.
        QCOMPARE(sendFailure(*endpoint.udp, "after"), ""s);
        QCOMPARE(peer.nextBytes(), "after"s);
    }

    void sendsTheLargestDatagramWhole()
    {
        Endpoint endpoint;
        RawUdpPeer peer;
        endpoint.aimAt("127.0.0.1", peer.port());
        std::string payload(TNMUDP::kMaxDatagram, '\0');
        // The pattern repeats every 251 bytes, a prime, so a block of 256 or 1024 bytes that was
        // lost, doubled or moved would not line up with it.
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(i % 251);
        QCOMPARE(sendFailure(*endpoint.udp, payload), ""s);
        const auto got = peer.receive();
        QVERIFY(got);
        // The sizes come first, so that a shortened datagram fails with two plain numbers.
        QCOMPARE(got->bytes.size(), payload.size());
        QCOMPARE(got->bytes, payload);
    }

    void reportsADatagramTheSystemRefuses_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("failure");
        QTest::newRow("port 0") << "127.0.0.1" << 0 << "UDPSockError: Error 10022 in function SendTo\r\nInvalid argument";
        // The system refuses this address with "permission denied" unless the socket has been
        // allowed to broadcast. The expected text carries the Winsock number, 10013, whatever the
        // platform's own number is.
        QTest::newRow("broadcast") << "255.255.255.255" << 9 << "UDPSockError: Error 10013 in function SendTo\r\nPermission denied";
    }
    void reportsADatagramTheSystemRefuses()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, failure);
        Endpoint endpoint;
        endpoint.aimAt(host.toStdString(), port);
        QCOMPARE(QString::fromStdString(sendFailure(*endpoint.udp, "lost?")), failure);
    }

    void rebindsOnEveryAssignmentOfTheLocalPort()
    {
        Endpoint endpoint;
        RawUdpPeer peer;
        const std::uint16_t port = freeUdpPort();
        // With port 40000 the values are 105536, 40000, 40000 and -25536, which share the low 16
        // bits 40000. LocalPort returns each as given. Binding the same port again without error
        // shows that the old socket is closed before the new one is bound.
        for (int value : {port + 65536, static_cast<int>(port), static_cast<int>(port), port - 65536}) {
            endpoint.udp->SetLocalPort(value);
            QCOMPARE(endpoint.udp->LocalPort(), value);
            QCOMPARE(endpoint.udp->BindError(), 0);
            QCOMPARE(endpoint.udp->BoundPort(), port);
        }
        // The low 16 bits of 65536 are 0, so the system chooses the port as it does for 0.
        endpoint.udp->SetLocalPort(65536);
        QVERIFY(endpoint.udp->BoundPort() != 0);
        QVERIFY(endpoint.udp->BoundPort() != port);

        endpoint.udp->SetLocalPort(port);
        // Receiving must follow the socket through all these rebinds, not just the port number.
        QVERIFY(peer.sendTo(port, "on the new socket"));
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.received.size(), std::size_t(1), 5000);
        QCOMPARE(endpoint.received[0].data, "on the new socket"s);
    }

    void aPortAnotherProgramHoldsLeavesTheSocketUnbound()
    {
        Endpoint endpoint;
        RawUdpPeer holder;
        QVERIFY(holder.bound());
        endpoint.udp->SetLocalPort(holder.port());
        // A failed bind raises nothing: the wanted port is kept, BindError tells the reason and
        // BoundPort is 0.
        QCOMPARE(endpoint.udp->LocalPort(), static_cast<int>(holder.port()));
        QCOMPARE(endpoint.udp->BindError(), 10048);
        QCOMPARE(endpoint.udp->BoundPort(), std::uint16_t(0));

        // The first send binds a port of the system's choice, and a reply to it is reported.
        endpoint.aimAt("127.0.0.1", holder.port());
        QCOMPARE(sendFailure(*endpoint.udp, "ping"), ""s);
        const auto got = holder.receive();
        QVERIFY(got);
        QVERIFY(got->fromPort != 0);
        QCOMPARE(got->fromPort, endpoint.udp->BoundPort());
        QVERIFY(holder.sendTo(got->fromPort, "pong"));
        QTRY_COMPARE_WITH_TIMEOUT(endpoint.received.size(), std::size_t(1), 5000);
        QCOMPARE(endpoint.received[0].data, "pong"s);
    }

    void noSocketLeftWhenNoneCanBeOpened()
    {
        Endpoint endpoint;
        const std::uint16_t port = freeUdpPort();
        endpoint.udp->SetLocalPort(port);
        endpoint.aimAt("127.0.0.1", 9);

#ifdef _WIN32
        QSKIP("Windows limits sockets by memory alone; there is no limit to lower");
#else
        // No descriptor to spare: only the standard three are allowed.
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit tight = saved;
        // Only the soft limit is lowered, so the process may raise it again without privileges.
        // Descriptors already open stay valid, but every new one would be number 3 or higher and
        // is refused.
        tight.rlim_cur = 3;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        // QCOMPARE leaves the function when it fails. The message is therefore only stored here
        // and compared once the limit is restored; otherwise the later tests would run without
        // descriptors.
        std::string failure;
        try {
            endpoint.udp->SetLocalPort(port + 1);
        } catch (const UDPSockError& e) {
            failure = e.Message();
        }
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);

        QCOMPARE(QString::fromStdString(failure), QStringLiteral("Unknown Error No. 10024"));
        // The assignment failed, so LocalPort still has the old value, not port + 1. The old
        // socket is gone all the same, which is why BoundPort is 0 and the send below finds no
        // socket.
        QCOMPARE(endpoint.udp->LocalPort(), static_cast<int>(port));
        QCOMPARE(endpoint.udp->BoundPort(), std::uint16_t(0));
        QCOMPARE(sendFailure(*endpoint.udp, "nowhere"),
                 "UDPSockError: Error 10038 in function SendTo\r\nSocket operation on non-socket"s);

        // One successful assignment brings the component back, on the very port it had before.
        endpoint.udp->SetLocalPort(port);
        QCOMPARE(endpoint.udp->BoundPort(), port);
#endif
    }

    void lookupKeepsTheEventLoopRunning()
    {
        Endpoint endpoint;
        RawUdpPeer peer;
        HeldResolver held;
        endpoint.udp->SetHostResolver(held.resolver());
        endpoint.aimAt("board.example", peer.port());

        // While the send waits, a datagram arrives and is reported; then the lookup answers.
        QTimer::singleShot(0, [&] { peer.sendTo(endpoint.udp->BoundPort(), "meanwhile"); });
        QTimer::singleShot(0, [&] {
            QTRY_COMPARE_WITH_TIMEOUT(endpoint.received.size(), std::size_t(1), 5000);
            held.release();
        });
        QCOMPARE(sendFailure(*endpoint.udp, "after lookup"), ""s);
        // The datagram was recorded before SendBuffer returned; no wait stands between the two.
        QCOMPARE(endpoint.received.size(), std::size_t(1));
        QCOMPARE(endpoint.received[0].data, "meanwhile"s);
        QCOMPARE(peer.nextBytes(), "after lookup"s);
    }

    void aLookupThatNeverAnswersEndsAtTheTimeLimit()
    {
        Endpoint endpoint;
        HeldResolver held;
        // The resolver is never released in this test, so only the time limit can end the send.
        endpoint.udp->SetHostResolver(held.resolver());
        endpoint.udp->SetLookupTimeLimit(std::chrono::milliseconds(200));
        endpoint.aimAt("silent.example", 9);
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(sendFailure(*endpoint.udp, "x"),
                 "UDPSockError: Host Lookup Canceled\r\nno answer from the resolver within 200 ms"s);
        // Qt's default timers may fire up to 5 percent early, and 200 ms less 5 percent is 190.
        QVERIFY(elapsed.elapsed() >= 190);
        // The component gives the lookup up although the resolver has still not answered, so a new
        // send would not be refused as a second one.
        QVERIFY(!endpoint.udp->LookupPending());
    }

    void aSecondSendWhileALookupIsPendingIsRefused()
    {
        Endpoint endpoint;
        RawUdpPeer peer;
        HeldResolver held;
        endpoint.udp->SetHostResolver(held.resolver());
        endpoint.aimAt("board.example", peer.port());
        std::string second;
        QTimer::singleShot(0, [&] {
            // Runs inside the wait of the first send. sendFailure catches the refusal, so no
            // exception travels through the event loop, and the first send goes on undisturbed.
            second = sendFailure(*endpoint.udp, "second");
            held.release();
        });
        QCOMPARE(sendFailure(*endpoint.udp, "first"), ""s);
        QCOMPARE(second, "UDPSockError: Host lookup of the previous send still pending"s);
        QCOMPARE(peer.nextBytes(), "first"s);
        // The refused text was dropped and not queued to follow the first.
        QVERIFY(!peer.receive(100));
    }

    void aSetupWhileALookupIsPendingCancelsTheSend()
    {
        Endpoint endpoint;
        RawUdpPeer peer;
        HeldResolver held;
        endpoint.udp->SetHostResolver(held.resolver());
        endpoint.aimAt("board.example", peer.port());
        const std::uint16_t port = freeUdpPort();
        // Rebinds from inside the waiting send. The send ends at once with its own message, while
        // the new port is bound as usual.
        QTimer::singleShot(0, [&] { endpoint.udp->SetLocalPort(port); });
        QCOMPARE(sendFailure(*endpoint.udp, "first"),
                 "UDPSockError: Host Lookup Canceled\r\nSetup UDP was pressed during the lookup"s);
        QCOMPARE(endpoint.udp->BoundPort(), port);
        // The answer comes after the send was cancelled; it must not lead to a late datagram.
        held.release();
        QVERIFY(!peer.receive(200));
    }

    void theComponentMayGoWhileALookupIsPending()
    {
        Endpoint endpoint;
        HeldResolver held;
        endpoint.udp->SetHostResolver(held.resolver());
        endpoint.aimAt("board.example", 9);
        // Serves only to start the send. The component is destroyed during that call, so
        // afterwards the pointer dangles and just endpoint.udp is looked at.
        TNMUDP* udp = endpoint.udp.get();
        QTimer::singleShot(0, [&] { endpoint.udp.reset(); });
        // SendBuffer is still on the stack when its object goes. It has to return quietly, without
        // raising and without touching its members.
        QCOMPARE(sendFailure(*udp, "first"), ""s);
        QVERIFY(!endpoint.udp);
    }
};

// Runs the tests under a QCoreApplication: the timers and waits need an event loop, but no
// display. The include after it brings in the meta-object code that moc generates, as a Q_OBJECT
// class defined in a source file requires.
QTEST_GUILESS_MAIN(TestUdpComponent)
#include "tst_udp_component.moc"
