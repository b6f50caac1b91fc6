// The server's sessions' keep-alive: the times as the system reports them on each session, at
// accept and switched while they live, and the log of a session whose peer stopped answering.
#include "app/TcpSrvForm.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/LocalTime.h"
#include "support/LoopbackPeer.h"
#include "support/PaneLines.h"
#include "support/RawKeepAlive.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <memory>

using testsupport::LoopbackPeer;
using testsupport::paneLines;

namespace {

// How a peer ends its session.
enum class PeerEnd { Fin, Reset, StopsAnswering };

}  // namespace

Q_DECLARE_METATYPE(PeerEnd)

class SessionKeepAlive : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ErrorBoxCapture> box;
    std::unique_ptr<TTcpSrvForm> form;
    std::chrono::system_clock::time_point now = testsupport::localTime(2026, 12, 16, 14, 3, 5);
    std::uint16_t port = 0;

    TWSocketServer& server() { return *form->WSocketServer1; }
    std::string seen(int session) { return testsupport::rawKeepAlive(server().Client(session)->Handle()); }
    static std::string boardTimes()
    {
        return testsupport::keepAliveText(true, 5, 1, 3, testsupport::keepAliveTimesTold());
    }

    void connect(LoopbackPeer& peer, int sessions)
    {
        QVERIFY(peer.connectTo(port));
        QTRY_COMPARE(server().ClientCount(), sessions);
        QCOMPARE(peer.receive(19), std::string("Welcome to Vornic\r\n"));
    }

private slots:
    void init()
    {
        box = std::make_unique<testsupport::ErrorBoxCapture>();
        form = std::make_unique<TTcpSrvForm>();
        form->Clock = [this] { return now; };
        form->txtPort->setText("0");
        form->chkListen->setChecked(true);
        port = server().ListeningPort();
        QVERIFY(port != 0);
    }

    void cleanup()
    {
        form.reset();
        QCOMPARE(box->texts(), std::vector<std::string>{});
        box.reset();
    }

    void atAcceptAndOnEverySessionHeld()
    {
        LoopbackPeer first, second, third;
        connect(first, 1);
        // As sessions always were: no keep-alive of their own.
        QCOMPARE(seen(0), testsupport::systemKeepAlive(false));
        server().SetSessionKeepAlive(true);
        QVERIFY(server().SessionKeepAlive());
        QCOMPARE(seen(0), boardTimes());
        connect(second, 2);
        QCOMPARE(seen(1), boardTimes());

        server().SetSessionKeepAlive(false);
        QCOMPARE(seen(0), testsupport::systemKeepAlive(false));
        QCOMPARE(seen(1), testsupport::systemKeepAlive(false));
        connect(third, 3);
        QCOMPARE(seen(2), testsupport::systemKeepAlive(false));

        server().SetSessionKeepAliveTimes({2, 3, 4});
        QCOMPARE(seen(2), testsupport::systemKeepAlive(false));
        server().SetSessionKeepAlive(true);
        const std::string other = testsupport::keepAliveText(true, 2, 3, 4, testsupport::keepAliveTimesTold());
        for (int session = 0; session < 3; ++session)
            QCOMPARE(seen(session), other);
    }

#ifndef _WIN32
    // Linux refuses an idle time of 0 s; Windows' older control takes any.
    void timesTheSystemRefusesAreLoggedAndTheSessionGoesOn()
    {
        server().SetSessionKeepAliveTimes({0, 1, 1});
        server().SetSessionKeepAlive(true);
        LoopbackPeer peer;
        connect(peer, 1);
        const QString refused = "Server exception occured: ESocketException: Error 10022 in function SetKeepAlive";
        QCOMPARE(paneLines(form->DisplayMemo),
                 (QStringList{"Waiting for clients...", refused, "Invalid argument", "Client connecting: 127.0.0.1"}));
        QCOMPARE(seen(0), testsupport::systemKeepAlive(false));
        QVERIFY(peer.send("x\r\n"));
        QCOMPARE(peer.receive(22), std::string("Unknown command: 'x'\r\n"));
        QCOMPARE(server().State(), wsListening);
    }
#endif

    void theEndIsLoggedWithTheSystemsReason_data()
    {
        QTest::addColumn<PeerEnd>("end");
        QTest::addColumn<QStringList>("logged");  // after "Client connecting: 127.0.0.1"
        const QString line = "Client disconnecting: 127.0.0.1   Duration: 00:00:09";
        QTest::newRow("FIN") << PeerEnd::Fin << QStringList{line};
        QTest::newRow("reset") << PeerEnd::Reset << QStringList{line};
        QTest::newRow("stops answering") << PeerEnd::StopsAnswering
                                         << QStringList{line, "connection timed out (10060)"};
    }

    void theEndIsLoggedWithTheSystemsReason()
    {
        QFETCH(PeerEnd, end);
        QFETCH(QStringList, logged);
#ifdef _WIN32
        if (end == PeerEnd::StopsAnswering)
            QSKIP("the peer is silenced by a Linux socket filter, which a Windows program cannot attach");
#endif
        server().SetSessionKeepAliveTimes({1, 1, 1});
        server().SetSessionKeepAlive(true);
        LoopbackPeer peer;
        connect(peer, 1);
        form->DisplayMemo->clearPane();
        now += std::chrono::seconds(9);
        switch (end) {
        case PeerEnd::Fin: peer.closeNow(); break;
        case PeerEnd::Reset: peer.reset(); break;
        case PeerEnd::StopsAnswering:
#ifndef _WIN32
            QVERIFY(testsupport::rawSilence(peer.fd()));
#endif
            break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(server().ClientCount(), 0, 10000);
        QCOMPARE(paneLines(form->DisplayMemo), logged);
    }
};

QTEST_MAIN(SessionKeepAlive)
#include "tst_session_keep_alive.moc"
