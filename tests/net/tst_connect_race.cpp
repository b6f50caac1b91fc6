// A client connecting by a name of several addresses, both families, against raw peers on ::1 and
// 127.0.0.1: the addresses come from a resolver of the test's, never from the machine's hosts
// file, and the delay between attempts passes when the test moves the time on.
#include "net/InetAddrText.h"
#include "net/SocketError.h"
#include "net/TWSocket.h"
#include "support/ErrorBoxCapture.h"
#include "support/LoopbackPeer.h"
#include "support/RawKeepAlive.h"
#include "support/RawListener.h"

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using testsupport::LoopbackPeer;
using testsupport::RawListener;
using testsupport::RefusingPort;
using namespace std::chrono_literals;
using namespace std::string_literals;

const net::IpAddress kIpv6Loopback = *net::parseIpv6("::1");
const net::IpAddress kIpv4Loopback = net::IpAddress::ipv4(0x7F000001);

// The delays the socket waits out between attempts, passed only when the test says so.
struct MovedClock {
    std::vector<std::chrono::milliseconds> asked;
    std::function<void()> due;
    std::chrono::milliseconds now{0};

    void attach(TWSocket& socket)
    {
        socket.AttemptDelay = [this](std::chrono::milliseconds delay, std::function<void()> then) {
            asked.push_back(delay);
            due = [this, delay, then = std::move(then)] {
                now += delay;
                then();
            };
        };
    }
    // The time moves on to the end of the delay asked for last, and what fell due runs.
    void passDelay()
    {
        QVERIFY(due);
        std::function<void()> run = std::move(due);
        due = nullptr;
        run();
    }
};

// Every notification of the socket, as in the client's own tests: its kind, code and state.
void recordInto(TWSocket& socket, QStringList& events)
{
    auto add = [&events](TWSocket& s, const QString& what) {
        static const char* const names[] = {"wsInvalidState", "wsOpened",    "wsBound",     "wsConnecting",
                                            "wsConnected",    "wsAccepting", "wsListening", "wsClosed"};
        events << what + " " + names[s.State()];
    };
    socket.OnSessionConnected = [add](TWSocket& s, std::uint16_t e) { add(s, "connected " + QString::number(e)); };
    socket.OnSessionClosed = [add](TWSocket& s, std::uint16_t e) { add(s, "closed " + QString::number(e)); };
    socket.OnDataAvailable = [add](TWSocket& s, std::uint16_t) { add(s, "data " + QString::fromLatin1(s.ReceiveStr())); };
    socket.OnError = [add](TWSocket& s) { add(s, "error"); };
}

// What stands at one loopback address at the race's port.
enum class Peer { Listening, Refusing, Hanging };

class Stand {
public:
    Stand(Peer peer, int family, std::uint16_t port)
    {
        if (peer == Peer::Refusing) {
            refusing_ = std::make_unique<RefusingPort>(family, port);
            return;
        }
        listener_ = std::make_unique<RawListener>(peer == Peer::Hanging ? 0 : 5, family, port);
        if (peer == Peer::Hanging)
            listener_->fillQueue();
    }
    std::uint16_t port() const { return listener_ ? listener_->port() : refusing_->port(); }
    // A connection that reached this peer, if one did.
    bool reached() const { return listener_ && LoopbackPeer(listener_->accept(0)).valid(); }
    // The next connection that reaches it within the time, events processed meanwhile.
    testsupport::RawSocket acceptWithin(int ms) const { return listener_->accept(ms); }

private:
    std::unique_ptr<RawListener> listener_;
    std::unique_ptr<RefusingPort> refusing_;
};

class ConnectRaceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ErrorBoxCapture> errorBox;
    std::unique_ptr<TWSocket> socket;
    QStringList events;
    MovedClock clock;
    std::vector<std::string> lookedUp;

    // The name "board" resolves to these addresses, in this order.
    void connectByName(const std::vector<net::IpAddress>& addresses, std::uint16_t port)
    {
        socket->Lookups.host = [this, addresses](const std::string& name) {
            lookedUp.push_back(name);
            return net::HostLookup{addresses, 0};
        };
        socket->SetAddr("board");
        socket->SetPort(std::to_string(port));
        socket->Connect();
    }

    // Peers of both loopback addresses at one port: the first's port, the second's the same.
    std::pair<std::unique_ptr<Stand>, std::unique_ptr<Stand>> standAt(Peer ipv6, Peer ipv4)
    {
        auto first = std::make_unique<Stand>(ipv6, AF_INET6, 0);
        for (int tries = 1; tries < 20 && !testsupport::loopbackPortFree(AF_INET, first->port()); ++tries)
            first = std::make_unique<Stand>(ipv6, AF_INET6, 0);
        auto second = std::make_unique<Stand>(ipv4, AF_INET, first->port());
        return {std::move(first), std::move(second)};
    }

private slots:
    void init()
    {
        errorBox = std::make_unique<testsupport::ErrorBoxCapture>();
        socket = std::make_unique<TWSocket>();
        events.clear();
        lookedUp.clear();
        clock = MovedClock{};
        clock.attach(*socket);
        recordInto(*socket, events);
    }

    void cleanup()
    {
        socket.reset();
        QCOMPARE(errorBox->texts(), std::vector<std::string>{});
        errorBox.reset();
    }

    void connectsThroughTheFamilyThePeerListensOn_data()
    {
        QTest::addColumn<int>("ipv6");  // what stands at [::1]:port
        QTest::addColumn<int>("ipv4");  // and at 127.0.0.1:port
        QTest::addColumn<bool>("ipv6First");
        QTest::addColumn<int>("reached");  // the family whose peer takes the connection
        const int listening = static_cast<int>(Peer::Listening), refusing = static_cast<int>(Peer::Refusing);
        for (const bool ipv6First : {true, false}) {
            const char* order = ipv6First ? "[::1, 127.0.0.1]" : "[127.0.0.1, ::1]";
            QTest::addRow("only ::1, %s", order) << listening << refusing << ipv6First << AF_INET6;
            QTest::addRow("only 127.0.0.1, %s", order) << refusing << listening << ipv6First << AF_INET;
            QTest::addRow("both, %s", order) << listening << listening << ipv6First << (ipv6First ? AF_INET6 : AF_INET);
        }
    }

    void connectsThroughTheFamilyThePeerListensOn()
    {
        QFETCH(int, ipv6);
        QFETCH(int, ipv4);
        QFETCH(bool, ipv6First);
        QFETCH(int, reached);
        const auto [six, four] = standAt(static_cast<Peer>(ipv6), static_cast<Peer>(ipv4));
        connectByName(ipv6First ? std::vector{kIpv6Loopback, kIpv4Loopback} : std::vector{kIpv4Loopback, kIpv6Loopback},
                      six->port());
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{"connected 0 wsConnected"}, 5000);
        QCOMPARE(lookedUp, std::vector<std::string>{"board"});
        // A refusal hands over to the next address at once: no delay had to pass.
        QCOMPARE(clock.now, 0ms);
        QCOMPARE(six->reached(), reached == AF_INET6);
        QCOMPARE(four->reached(), reached == AF_INET);
    }

    // The keep-alive chosen is on the attempt begun after the delay too, which is the one that wins.
    void theAttemptThatOvertakesHasTheKeepAlive()
    {
        socket->SetKeepAliveTimes({4, 2, 6});
        socket->SetKeepAlive(true);
        const auto [six, four] = standAt(Peer::Hanging, Peer::Listening);
        connectByName({kIpv6Loopback, kIpv4Loopback}, six->port());
        clock.passDelay();
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{"connected 0 wsConnected"}, 5000);
        QVERIFY(four->reached());
        QCOMPARE(testsupport::rawKeepAlive(static_cast<testsupport::RawSocket>(socket->Handle())),
                 testsupport::keepAliveText(true, 4, 2, 6, testsupport::keepAliveTimesTold()));
    }

    void anAddressThatHangsIsOvertakenAfterTheDelay_data()
    {
        QTest::addColumn<bool>("ipv6Hangs");
        QTest::newRow("::1 hangs, 127.0.0.1 answers") << true;
        QTest::newRow("127.0.0.1 hangs, ::1 answers") << false;
    }

    void anAddressThatHangsIsOvertakenAfterTheDelay()
    {
        QFETCH(bool, ipv6Hangs);
        const auto [six, four] = standAt(ipv6Hangs ? Peer::Hanging : Peer::Listening,
                                         ipv6Hangs ? Peer::Listening : Peer::Hanging);
        const net::IpAddress hanging = ipv6Hangs ? kIpv6Loopback : kIpv4Loopback;
        const net::IpAddress answering = ipv6Hangs ? kIpv4Loopback : kIpv6Loopback;
        connectByName({hanging, answering}, six->port());
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(events, QStringList{});
        QCOMPARE(socket->State(), wsConnecting);
        QCOMPARE(clock.asked, std::vector{250ms});

        clock.passDelay();
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{"connected 0 wsConnected"}, 5000);
        // Connected 250 ms after the first attempt began, by the time the race keeps.
        QCOMPARE(clock.now, 250ms);
        QVERIFY((ipv6Hangs ? four : six)->reached());
        // No third address, so no further delay.
        QCOMPARE(clock.asked.size(), std::size_t(1));
    }

    void everyAddressFailingIsToldWithTheLastFailure()
    {
        const auto [six, four] = standAt(Peer::Refusing, Peer::Refusing);
        connectByName({kIpv6Loopback, kIpv4Loopback}, six->port());
        // As a single refused address always was: connected with the code, then closed, once.
        QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{"connected 10061 wsConnected", "closed 0 wsClosed"}), 5000);
        QCOMPARE(socket->State(), wsClosed);
        QCOMPARE(clock.now, 0ms);
    }

    void closingDuringTheRaceEndsEveryAttempt()
    {
        const auto [six, four] = standAt(Peer::Hanging, Peer::Hanging);
        connectByName({kIpv6Loopback, kIpv4Loopback}, six->port());
        clock.passDelay();
        QCOMPARE(socket->State(), wsConnecting);
        socket->Close();
        QCOMPARE(events, QStringList{"closed 0 wsClosed"});
        QCOMPARE(socket->State(), wsClosed);
        // A delay still asked for is over, and nothing of the attempts comes later.
        QCOMPARE(clock.asked.size(), std::size_t(1));
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(events, QStringList{"closed 0 wsClosed"});
    }

    void aDelayOvertakenByTheRacesEndStartsNothing()
    {
        const auto [six, four] = standAt(Peer::Listening, Peer::Listening);
        connectByName({kIpv6Loopback, kIpv4Loopback}, six->port());
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{"connected 0 wsConnected"}, 5000);
        // The delay the first attempt started passes after the race was won: no second attempt.
        clock.passDelay();
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(events, QStringList{"connected 0 wsConnected"});
        QVERIFY(!four->reached());
        QVERIFY(six->reached());
    }

    void aLoserStillPendingWhenTheSecondWinsNeverConnectsLater()
    {
        // ::1 does not answer (its listen queue is full, the attempt's SYN dropped); 127.0.0.1
        // does, once the delay has passed, and wins.
        const auto [six, four] = standAt(Peer::Hanging, Peer::Listening);
        connectByName({kIpv6Loopback, kIpv4Loopback}, six->port());
        clock.passDelay();
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{"connected 0 wsConnected"}, 5000);
        LoopbackPeer winner(four->acceptWithin(5000));
        QVERIFY(winner.valid());
        // Room at ::1 now (the filler taken): an attempt still open there would be completed by
        // its SYN sent again, which the system does after its first retransmission timeout (1 s;
        // that clock is the kernel's, no test can move it). The wait covers it twice over.
        QVERIFY(six->reached());
        const testsupport::RawSocket late = six->acceptWithin(2500);
        const bool lateConnected = late != testsupport::kNoRawSocket;
        LoopbackPeer lateHolder(late);
        QVERIFY2(!lateConnected, "the losing attempt to ::1 connected after the race was won");
        QCOMPARE(events, QStringList{"connected 0 wsConnected"});
        // What is sent goes to the winner alone.
        socket->SendStr("typed\r\n");
        QCOMPARE(winner.receive(7), "typed\r\n"s);
        QCOMPARE(socket->State(), wsConnected);
    }

    void aLoserThatConnectedTooIsResetAndNeverTold()
    {
        // Both addresses answer and both attempts are begun before the event loop hears of
        // either: both connect, one wins, and the other's socket must be closed at once.
        const auto [six, four] = standAt(Peer::Listening, Peer::Listening);
        connectByName({kIpv6Loopback, kIpv4Loopback}, six->port());
        clock.passDelay();
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{"connected 0 wsConnected"}, 5000);
        LoopbackPeer atSix(six->acceptWithin(5000));
        LoopbackPeer atFour(four->acceptWithin(5000));
        QVERIFY(atSix.valid());
        QVERIFY(atFour.valid());
        socket->SendStr("typed\r\n");
        // The winner has the bytes; the loser's peer sees its connection reset, and nothing.
        std::string atSixGot;
        std::string atFourGot;
        QVERIFY(testsupport::readTogether({&atSix, &atFour}, [&] {
            atSixGot += atSix.receiveFor(0);
            atFourGot += atFour.receiveFor(0);
            return atSixGot.size() + atFourGot.size() >= 7;
        }));
        const bool sixWon = !atSixGot.empty();
        QCOMPARE(sixWon ? atSixGot : atFourGot, "typed\r\n"s);
        LoopbackPeer& loser = sixWon ? atFour : atSix;
        VORNIC_COMPARE_ENDING(loser.waitForEnding(), LoopbackPeer::Ending::Reset);
        QCOMPARE(loser.receive(1, 0), ""s);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(events, QStringList{"connected 0 wsConnected"});
        QCOMPARE(socket->State(), wsConnected);
    }

    void anIpv6AddressIsConnectedToWithoutALookup_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "::1";
        QTest::newRow("in brackets") << "[::1]";
        QTest::newRow("written out") << "0:0:0:0:0:0:0:1";
    }

    void anIpv6AddressIsConnectedToWithoutALookup()
    {
        QFETCH(QString, address);
        RawListener listener(5, AF_INET6);
        socket->Lookups.host = [this](const std::string& name) {
            lookedUp.push_back(name);
            return net::HostLookup{{}, net::kHostNotFound};
        };
        socket->SetAddr(address.toStdString());
        socket->SetPort(std::to_string(listener.port()));
        socket->Connect();
        LoopbackPeer peer(listener.accept());
        QVERIFY(peer.valid());
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{"connected 0 wsConnected"}, 5000);
        QVERIFY(peer.send("over IPv6\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{"connected 0 wsConnected", "data over IPv6\r\n wsConnected"}), 5000);
        QCOMPARE(lookedUp, std::vector<std::string>{});
    }
};

}  // namespace

QTEST_MAIN(ConnectRaceTest)
#include "tst_connect_race.moc"
