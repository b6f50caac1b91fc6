// Boards that connect at the same moment, as a rack of them does at power-up: every connection
// the system completed is taken, greeted and answered, on both families at once.
#include "ServerFixture.h"
#include "support/LoopbackAddress.h"
#include "support/PaneLines.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <memory>
#include <vector>

using namespace servertest;
using testsupport::LoopbackPeer;

class TestConnectBurst : public ServerTest {
    Q_OBJECT

    // Opens `count` connections, alternately to 127.0.0.1 and ::1, without letting the server's
    // loop run: every handshake the system completes waits on the listening socket at once.
    static std::vector<std::unique_ptr<LoopbackPeer>> connectAtOnce(int count, std::uint16_t port)
    {
        std::vector<std::unique_ptr<LoopbackPeer>> peers;
        for (int i = 0; i < count; ++i) {
            const int family = i % 2 == 0 ? AF_INET : AF_INET6;
            const testsupport::RawSocket s = testsupport::rawOpen(SOCK_STREAM, true, family);
            if (s == testsupport::kNoRawSocket)
                break;
            peers.push_back(std::make_unique<LoopbackPeer>(s));
            const testsupport::LoopbackSockaddr to = testsupport::loopbackOf(family, port);
            if (::connect(testsupport::native(s), to.get(), to.length) != 0 &&
                testsupport::rawLastError() != testsupport::kRawConnecting)
                break;
        }
        return peers;
    }

    // How many of them have at least `size` bytes by the time all have or 5 s have passed,
    // reading from all at once as boards that each read on their own would.
    static int receivedByEach(std::vector<std::unique_ptr<LoopbackPeer>>& peers, std::size_t size)
    {
        auto count = [&] {
            int have = 0;
            for (auto& peer : peers)
                have += peer->readAvailable() >= size ? 1 : 0;
            return have;
        };
        QDeadlineTimer deadline(5000);
        int have = 0;
        while ((have = count()) < int(peers.size()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return have;
    }

private slots:
    void everyPeerOfABurstIsGreetedAndAnswered_data()
    {
        // A board that speaks at once, and one that waits for the banner before it says anything:
        // a connection the system completed but the server never took would leave that one
        // waiting for ever, as nothing of it reaches the listening socket again.
        QTest::addColumn<bool>("speaksFirst");
        QTest::newRow("speaks at once") << true;
        QTest::newRow("waits for the banner") << false;
    }
    void everyPeerOfABurstIsGreetedAndAnswered()
    {
        QFETCH(bool, speaksFirst);
        // 250 peers and their 250 sessions: 500 descriptors and the program's few, within even a
        // soft limit of 1024.
        constexpr int kPeers = 250;
        std::vector<std::unique_ptr<LoopbackPeer>> peers = connectAtOnce(kPeers, server->port);
        QCOMPARE(int(peers.size()), kPeers);
        if (!speaksFirst)
            QCOMPARE(receivedByEach(peers, kBanner.size()), kPeers);
        for (auto& peer : peers)
            QVERIFY(peer->send("time\r\n"));
        const std::string said = kBanner + kFixtureTimeText + "\r\n";
        QCOMPARE(receivedByEach(peers, said.size()), kPeers);
        for (auto& peer : peers)
            QCOMPARE(peer->receive(said.size(), 0), said);

        // Each is listed under its own address and port, whichever family it came on; the list
        // follows the sessions once the round that took them is done.
        QTRY_COMPARE_WITH_TIMEOUT(server->form->cmbSessions->count(), kPeers + 1, 5000);
        QStringList listed;
        for (int i = 1; i < server->form->cmbSessions->count(); ++i)
            listed << server->form->cmbSessions->itemText(i);
        QStringList expected;
        for (std::size_t i = 0; i < peers.size(); ++i)
            expected << (i % 2 == 0 ? "127.0.0.1:" : "[::1]:") + QString::number(peers[i]->localPort()) + ", since " +
                            QString::fromStdString(kFixtureTimeText);
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
        // The pane keeps its last rows, each a session coming or its line: no failure among them.
        const QStringList lines = testsupport::paneLines(server->form->DisplayMemo);
        const QStringList kinds{"Client connecting: 127.0.0.1", "Client connecting: ::1", "Received from 127.0.0.1: 'time'",
                                "Received from ::1: 'time'"};
        for (const QString& line : lines)
            QVERIFY2(kinds.contains(line), qPrintable(line));
    }
};

QTEST_MAIN(TestConnectBurst)
#include "tst_connect_burst.moc"
