// The test server as a board sees it on loopback: the banner, the log lines of sessions coming
// and going, the stop sequence, and the failures of a start.
#include "app/TcpSrvForm.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/LocalTime.h"
#include "support/LoopbackAddress.h"
#include "support/LoopbackPeer.h"
#include "support/PaneLines.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <chrono>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

using testsupport::LoopbackPeer;
using Ending = testsupport::LoopbackPeer::Ending;

using testsupport::paneLines;

namespace {

// A listener of another program, holding a port.
struct ForeignListener {
    testsupport::RawSocket fd = testsupport::rawOpen(SOCK_STREAM, false);
    // Filled in by the constructor with the port the system chose; the tests take it as a port
    // known to be occupied.
    std::uint16_t port = 0;
    ForeignListener()
    {
        // The zeroed address leaves sin_port at 0, which makes bind pick a free port. The choice
        // is known only afterwards, hence the getsockname call below.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        ::bind(testsupport::native(fd), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(testsupport::native(fd), 1);
        testsupport::RawLength len = sizeof sa;
        ::getsockname(testsupport::native(fd), reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
    }
    ~ForeignListener()
    {
        // A test may close the socket itself and put kNoRawSocket here. Without this check the
        // number would be closed twice, and by then it might belong to another socket.
        if (fd != testsupport::kNoRawSocket)
            testsupport::rawClose(fd);
    }
};

// A listener of another program on ::1 alone, holding the port for IPv6.
struct ForeignIpv6Listener {
    testsupport::RawSocket fd = testsupport::rawOpen(SOCK_STREAM, false, AF_INET6);
    std::uint16_t port = 0;
    ForeignIpv6Listener()
    {
        testsupport::LoopbackSockaddr sa = testsupport::loopbackOf(AF_INET6, 0);
        ::bind(testsupport::native(fd), sa.get(), sa.length);
        ::listen(testsupport::native(fd), 1);
        ::getsockname(testsupport::native(fd), sa.get(), &sa.length);
        port = sa.port();
    }
    ~ForeignIpv6Listener()
    {
        if (fd != testsupport::kNoRawSocket)
            testsupport::rawClose(fd);
    }
};

}  // namespace

class TestTcpServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TTcpSrvForm> form;
    std::unique_ptr<testsupport::ErrorBoxCapture> box;
    // The server's clock: it moves only when a test moves it.
    std::chrono::system_clock::time_point now = testsupport::localTime(2026, 12, 16, 14, 3, 5);

    // Works only while the box is clear, since setChecked(true) on a ticked box changes nothing
    // and starts nothing. Port "0" lets the system choose, so tests don't collide; the port really
    // in use is returned.
    std::uint16_t listen(const QString& port = "0")
    {
        form->txtPort->setText(port);
        form->chkListen->setChecked(true);
        return form->WSocketServer1->ListeningPort();
    }

private slots:
    void init()
    {
        // The capture is made before the window and dropped after it, so it covers an error box
        // shown at any point of the window's life.
        box = std::make_unique<testsupport::ErrorBoxCapture>();
        form = std::make_unique<TTcpSrvForm>();
        // Reads the member at each call instead of copying it, so a test that moves "now" moves
        // the server's time at once.
        form->Clock = [this] { return now; };
    }
    void cleanup()
    {
        form.reset();
        box.reset();
    }

    void greetsWithTheBannerAndLogsConnectFirst()
    {
        const std::uint16_t port = listen();
        QVERIFY(port != 0);
        QCOMPARE(paneLines(form->DisplayMemo), QStringList{"Waiting for clients..."});
        LoopbackPeer peer;
        QVERIFY(peer.connectTo(port));
        // The banner is 19 bytes with its CR LF: 17 characters and the two of the line end.
        QCOMPARE(peer.receive(19), std::string("Welcome to Vornic\r\n"));
        QCOMPARE(paneLines(form->DisplayMemo), (QStringList{"Waiting for clients...", "Client connecting: 127.0.0.1"}));
        // Nothing more until it sends: the reply to its first line is the very next bytes.
        const std::string reply = "Unknown command: 'x'\r\n";
        QVERIFY(peer.send("x\r\n"));
        QCOMPARE(peer.receive(reply.size()), reply);
    }

    void acceptWithoutDescriptorsIsToldOnceAndGoesOn()
    {
#if defined(_WIN32)
        QSKIP("Windows limits sockets by memory alone; there is no limit to lower");
#elif defined(VORNIC_SANITIZED)
        QSKIP("the sanitizers look at memory through descriptors of their own, which this test takes away");
#else
        const std::uint16_t port = listen();
        // Three peers' sockets, made while descriptors are there.
        testsupport::RawSocket sockets[3];
        // These must exist before the limit drops, as the test itself could not open a socket
        // afterwards.
        for (auto& s : sockets)
            s = testsupport::rawOpen(SOCK_STREAM, false);
        // None to spare: the limit is the lowest free descriptor, so the server's accept fails.
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit tight = saved;
        // The limit is one above the highest number a new descriptor may get. With the lowest free
        // number at 20, say, a limit of 20 leaves nothing to hand out, while descriptors already
        // open go on working.
        tight.rlim_cur = static_cast<rlim_t>(lowestFree);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
        for (auto s : sockets) {
            const sockaddr_in to = testsupport::loopbackAddress(port);
            // Connecting succeeds although the server cannot accept: the system completes the
            // connection and keeps it in the listen queue.
            QCOMPARE(::connect(testsupport::native(s), reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
        }
        // Three failures show that the server keeps trying; the counts below then show that the
        // repeats are not logged.
        QTRY_VERIFY_WITH_TIMEOUT(form->WSocketServer1->AcceptFailures() >= 3, 10000);
        // Restored before the greetings are awaited, as each accept needs a descriptor.
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        // The server goes on: each waiting connection is greeted.
        for (auto s : sockets) {
            LoopbackPeer peer(s);
            QCOMPARE(peer.receive(19), std::string("Welcome to Vornic\r\n"));
        }
        const QStringList lines = paneLines(form->DisplayMemo);
        QCOMPARE(lines.count("Server exception occured: ESocketException: Error 10024 in function Accept"), 1);
        QCOMPARE(lines.count("Too many open files"), 1);
        QCOMPARE(lines.count("Client connecting: 127.0.0.1"), 3);
#endif
    }

    // The durations are in milliseconds and the log shows whole seconds. 59,900 ms is cut to 59 s,
    // not rounded up to a minute. 90,184,600 ms is 90,184 s; less the 86,400 s of a day that
    // leaves 3,784 s, shown as 01:03:04.
    void sessionDurations_data()
    {
        QTest::addColumn<qint64>("lastedMs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("under a minute, the seconds cut") << qint64{59'900} << "00:00:59";
        QTest::newRow("over an hour") << qint64{((3 * 60 + 25) * 60 + 7) * 1000 + 250} << "03:25:07";
        QTest::newRow("over a day: whole days dropped") << qint64{((25 * 60 + 3) * 60 + 4) * 1000 + 600} << "01:03:04";
    }

    void sessionDurations()
    {
        QFETCH(qint64, lastedMs);
        QFETCH(QString, shown);
        const std::uint16_t port = listen();
        LoopbackPeer peer;
        QVERIFY(peer.connectTo(port));
        // The peer's connect can succeed before the server has accepted. The clock may move only
        // once the session exists, or its start would be taken from the later time and the
        // duration would come out as zero.
        QTRY_COMPARE(form->WSocketServer1->ClientCount(), 1);
        now += std::chrono::milliseconds(lastedMs);
        peer.closeNow();
        QTRY_COMPARE(form->WSocketServer1->ClientCount(), 0);
        QCOMPARE(paneLines(form->DisplayMemo),
                 (QStringList{"Waiting for clients...", "Client connecting: 127.0.0.1",
                              "Client disconnecting: 127.0.0.1   Duration: " + shown}));
    }

    void stopClosesSessionsNewestFirstAfterServerStopped()
    {
        const std::uint16_t port = listen();
        LoopbackPeer first, second;
        QVERIFY(first.connectTo(port));
        QTRY_COMPARE(form->WSocketServer1->ClientCount(), 1);
        QVERIFY(second.connectTo(port));
        QTRY_COMPARE(form->WSocketServer1->ClientCount(), 2);
        first.receive(19);
        second.receive(19);

        QStringList order;
        // The window's own handler is kept and called from the new one, so the pane still gets its
        // disconnect lines while the peer ports record the order, which those identical lines
        // could not show.
        auto logged = form->WSocketServer1->OnClientDisconnect;
        form->WSocketServer1->OnClientDisconnect = [&](TWSocketServer& s, TWSocketClient& c, int e) {
            order << QString::fromStdString(c.PeerPort());
            logged(s, c, e);
        };
        // Linger on with 0 seconds makes a close send a reset instead of an orderly end, which is
        // what both peers must find at the end of this test.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(testsupport::rawLinger(form->WSocketServer1->Client(i)->Handle()), std::string("on, 0 s"));
        form->chkListen->setChecked(false);
        // Checked before the event loop runs again: "Server stopped" is logged within the click
        // itself, and the sessions' disconnect lines follow once the loop handles them.
        QCOMPARE(paneLines(form->DisplayMemo).last(), QString("Server stopped"));
        QTRY_COMPARE(form->WSocketServer1->ClientCount(), 0);
        QCOMPARE(order, (QStringList{QString::number(second.localPort()), QString::number(first.localPort())}));
        const QString disconnected = "Client disconnecting: 127.0.0.1   Duration: 00:00:00";
        // Skips the waiting line and the two connect lines. The clock was never moved, so both
        // durations are zero.
        QCOMPARE(paneLines(form->DisplayMemo).mid(3), (QStringList{"Server stopped", disconnected, disconnected}));
        // Each peer finds its connection reset.
        VORNIC_COMPARE_ENDING(first.waitForEnding(), Ending::Reset);
        VORNIC_COMPARE_ENDING(second.waitForEnding(), Ending::Reset);
    }

    void stoppedServerListensAgainOnTheSamePortAtOnce()
    {
        const std::uint16_t port = listen();
        LoopbackPeer peer;
        QVERIFY(peer.connectTo(port));
        QTRY_COMPARE(form->WSocketServer1->ClientCount(), 1);
        form->chkListen->setChecked(false);
        QTRY_COMPARE(form->WSocketServer1->ClientCount(), 0);
        // The box was cleared above, so ticking it again is a real change and starts a second
        // listen on the number the first one was given.
        QCOMPARE(listen(QString::number(port)), port);
        QVERIFY(box->shown().empty());
        LoopbackPeer again;
        QVERIFY(again.connectTo(port));
        QCOMPARE(again.receive(19), std::string("Welcome to Vornic\r\n"));
    }

    void portHeldByAnotherProgramIsRefused()
    {
        ForeignListener other;
        // Emptied first, so that the empty pane found after the attempt proves that a failed start
        // logs nothing.
        form->DisplayMemo->clearPane();
        form->txtPort->setText(QString::number(other.port));
        form->chkListen->setChecked(true);
        QCOMPARE(box->texts(), std::vector<std::string>{"Error 10048 in function Bind\r\nAddress already in use."});
        // The box stays ticked although nothing listens. That is why clearing it below still
        // counts as a change and runs the stop.
        QVERIFY(form->chkListen->isChecked());
        QCOMPARE(form->DisplayMemo->text(), QString());
        QCOMPARE(form->WSocketServer1->State(), wsClosed);
        // Clearing the box after a failed start logs "Server stopped".
        form->chkListen->setChecked(false);
        QCOMPARE(paneLines(form->DisplayMemo), QStringList{"Server stopped"});
    }

    void portHeldForIpv6AloneIsRefusedTheSameWay()
    {
        ForeignIpv6Listener other;
        form->DisplayMemo->clearPane();
        form->txtPort->setText(QString::number(other.port));
        form->chkListen->setChecked(true);
        QCOMPARE(box->texts(), std::vector<std::string>{"Error 10048 in function Bind\r\nAddress already in use."});
        QCOMPARE(form->DisplayMemo->text(), QString());
        QCOMPARE(form->WSocketServer1->State(), wsClosed);
    }

    void listensOnAnIpv6AddressForThatFamilyAlone_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "::1";
        QTest::newRow("in brackets") << "[::1]";
    }

    void listensOnAnIpv6AddressForThatFamilyAlone()
    {
        QFETCH(QString, address);
        TWSocketServer server;
        server.SetProto("tcp");
        server.SetPort("0");
        server.SetAddr(address.toStdString());
        server.Listen();
        QCOMPARE(server.State(), wsListening);
        LoopbackPeer six;
        QVERIFY(six.connectTo(server.ListeningPort(), 5000, AF_INET6));
        QTRY_COMPARE(server.ClientCount(), 1);
        QCOMPARE(server.Client(0)->PeerAddr(), std::string("::1"));
        QCOMPARE(server.Client(0)->PeerPort(), std::to_string(six.localPort()));
        // Bound to ::1, not to every address of both families.
        LoopbackPeer four;
        QVERIFY(!four.connectTo(server.ListeningPort(), 1000));
    }

    // Blanks alone are treated like no text at all. The other two rows fail while the port is
    // being resolved, each with its own message: one for a text of 32 digits, one for a name that
    // is no known service.
    void portTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << "Error 10022 in function listen: port not assigned\r\nInvalid argument.";
        QTest::newRow("blanks only") << "  \t " << "Error 10022 in function listen: port not assigned\r\nInvalid argument.";
        QTest::newRow("32 characters") << QString(32, '9') << "listen: WSocketResolvePort: Invalid Port.";
        QTest::newRow("unknown service") << "nosuchservice"
                                         << "listen: WSocketResolvePort: Cannot convert port 'nosuchservice', Error #11004.";
    }

    void portTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        form->txtPort->setText(text);
        form->chkListen->setChecked(true);
        QCOMPARE(box->texts(), std::vector<std::string>{error.toStdString()});
        QCOMPARE(form->WSocketServer1->State(), wsClosed);
    }

    void portTextWithBlanksAndTrailingLetters()
    {
        // Blanks around and letters after the digits: the digits name the port.
        ForeignListener probe;  // a port that was free a moment ago
        const std::uint16_t port = probe.port;
        testsupport::rawClose(probe.fd);
        // Tells the destructor that the socket is already closed.
        probe.fd = testsupport::kNoRawSocket;
        QCOMPARE(listen(" " + QString::number(port) + "x "), port);
        QVERIFY(box->shown().empty());
        // Needed before the next listen, which has an effect only on a cleared box. With port 6000
        // the text then is 71536, and 71536 modulo 65536 is 6000 again.
        form->chkListen->setChecked(false);
        // The modulo rule: port + 65536 names the same port.
        QCOMPARE(listen(QString::number(port + 65536)), port);
    }

    void closingTheWindowEndsConnectionsSilently()
    {
        const std::uint16_t port = listen();
        LoopbackPeer peer;
        QVERIFY(peer.connectTo(port));
        QTRY_COMPARE(form->WSocketServer1->ClientCount(), 1);
        peer.receive(19);
        // From here on a disconnect notification fails the test, so destroying the window must end
        // the session without calling this handler.
        form->WSocketServer1->OnClientDisconnect = [](TWSocketServer&, TWSocketClient&, int) {
            QFAIL("no disconnect notification at program end");
        };
        // What "exit" and "exception" leave for later is still waiting when the window goes.
        TWSocketClient* session = form->WSocketServer1->Client(0);
        session->CloseDelayed();
        session->PostTestException();
        form.reset();
        // Delivers whatever is still queued after the window and its session are gone. The delayed
        // close and the posted exception must not reach the destroyed session or raise an error
        // box.
        QCoreApplication::sendPostedEvents();
        QVERIFY(box->shown().empty());
        // Either kind of ending will do; what matters is that the peer's connection does not stay
        // open.
        QVERIFY(peer.waitForEnding() != Ending::None);
    }
};

QTEST_MAIN(TestTcpServer)
#include "tst_tcp_server.moc"
