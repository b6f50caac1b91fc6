// The command protocol over loopback, against the program's window: every command with the
// exact bytes a peer receives and the pane lines it leaves, "who" among three clients, each way
// this side closes a session with what the peer then finds, and the stop that meets a
// half-typed command.
#include "ServerFixture.h"
#include "net/LineFramer.h"

#include <QTest>

#include <chrono>

using servertest::disconnected;
using servertest::kConnected;
using servertest::kFixtureTimeText;
using servertest::kProbeReply;
using servertest::probe;
using servertest::received;
using testsupport::LoopbackPeer;
using testsupport::localTime;
using Ending = testsupport::LoopbackPeer::Ending;

Q_DECLARE_METATYPE(LoopbackPeer::Ending)

namespace {

const QString kSendFailed = "Client exception occured: ESocketException: Error 10057 in function Send";
const QString kNotConnected = "Socket is not connected";

}  // namespace

class TestServerCommands : public servertest::ServerTest {
    Q_OBJECT

private slots:
    void unknownLines_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("logged");
        QTest::newRow("word") << QByteArray("hello\r\n") << QByteArray("Unknown command: 'hello'\r\n") << "hello";
        QTest::newRow("empty line") << QByteArray("\r\n") << QByteArray("Unknown command: ''\r\n") << "";
        QTest::newRow("space before") << QByteArray(" time\r\n") << QByteArray("Unknown command: ' time'\r\n") << " time";
        QTest::newRow("space after") << QByteArray("time \r\n") << QByteArray("Unknown command: 'time '\r\n") << "time ";
        QTest::newRow("tab after") << QByteArray("time\t\r\n") << QByteArray("Unknown command: 'time    '\r\n")
                                   << "time    ";
        QTest::newRow("LF inside") << QByteArray("ti\nme\r\n") << QByteArray("Unknown command: 'ti\nme'\r\n")
                                   << "ti" + QString(QChar(0x240A)) + "me";  // the pane shows a lone LF as its symbol
        QTest::newRow("who and more") << QByteArray("whom\r\n") << QByteArray("Unknown command: 'whom'\r\n") << "whom";
    }

    void unknownLines()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, reply);
        QFETCH(QString, logged);
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send(sent.toStdString()));
        QCOMPARE(peer.receive(static_cast<std::size_t>(reply.size())), reply.toStdString());
        QCOMPARE(server->pane(), (QStringList{kConnected, received(logged)}));
        QCOMPARE(probe(peer), kProbeReply);
    }

    void timeInAnyCaseAndLineEnd_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("logged");
        QTest::newRow("lower") << QByteArray("time\r\n") << "time";
        QTest::newRow("upper") << QByteArray("TIME\r\n") << "TIME";
        QTest::newRow("mixed") << QByteArray("tImE\r\n") << "tImE";
        QTest::newRow("CR CR LF") << QByteArray("time\r\r\n") << "time";
        QTest::newRow("LF CR LF") << QByteArray("time\n\r\n") << "time";
        QTest::newRow("typed with a slip") << QByteArray("tine\b\b\bime\r\n") << "time";
    }

    void timeInAnyCaseAndLineEnd()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QString, logged);
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send(sent.toStdString()));
        QCOMPARE(peer.receiveUntil("\r\n"), kFixtureTimeText + "\r\n");
        QCOMPARE(server->pane(), (QStringList{kConnected, received(logged)}));
        QCOMPARE(probe(peer), kProbeReply);
    }

    void whoFromTheSecondOfThreeClients()
    {
        // Each connects at a time of its own, and "who" is asked later still: every line must
        // show its own session's connect time.
        LoopbackPeer first, second, third;
        QVERIFY(server->connect(first));
        server->now = localTime(2026, 12, 16, 23, 59, 59);
        QVERIFY(server->connect(second));
        server->now = localTime(2027, 1, 2, 0, 0, 0);
        QVERIFY(server->connect(third));
        server->now = localTime(2027, 1, 3, 9, 30, 15);
        QVERIFY(second.send("who\r\n"));
        auto line = [](const LoopbackPeer& peer, const std::string& connectedAt) {
            return "127.0.0.1:" + std::to_string(peer.localPort()) + " " + connectedAt + "\r\n";
        };
        const std::string reply = "There are 3 connected users:\r\n" + line(third, servertest::kMidnightText) +
                                  line(second, servertest::kLastSecondText) + line(first, kFixtureTimeText);
        QCOMPARE(second.receive(reply.size()), reply);
        QCOMPARE(probe(second), kProbeReply);
        QCOMPARE(server->pane().mid(3), (QStringList{received("who"), received("probe")}));
    }

    void whoAloneCountsOne()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        server->now += std::chrono::hours(2);
        QVERIFY(peer.send("WHO\r\n"));
        const std::string reply = "There are 1 connected users:\r\n127.0.0.1:" + std::to_string(peer.localPort()) +
                                  " " + kFixtureTimeText + "\r\n";
        QCOMPARE(peer.receive(reply.size()), reply);
        QCOMPARE(probe(peer), kProbeReply);
    }

    void peersOfBothFamiliesAtOnceEachInItsForm()
    {
        // One listening socket takes both: the IPv4 peer is shown as ever, never as ::ffff:127.0.0.1;
        // the IPv6 one by its address, in brackets where its port follows.
        LoopbackPeer six, four;
        QVERIFY(six.connectTo(server->port, 5000, AF_INET6));
        QCOMPARE(six.receive(servertest::kBanner.size()), servertest::kBanner);
        QVERIFY(server->connect(four));
        QVERIFY(six.send("who\r\n"));
        const std::string reply = "There are 2 connected users:\r\n127.0.0.1:" + std::to_string(four.localPort()) + " " +
                                  kFixtureTimeText + "\r\n[::1]:" + std::to_string(six.localPort()) + " " +
                                  kFixtureTimeText + "\r\n";
        QCOMPARE(six.receive(reply.size()), reply);
        QVERIFY(four.send("exit\r\n"));
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 1);
        QVERIFY(six.send("exit\r\n"));
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 0);
        QCOMPARE(server->pane(),
                 (QStringList{"Client connecting: ::1", kConnected, "Received from ::1: 'who'", received("exit"),
                              disconnected(), "Received from ::1: 'exit'",
                              "Client disconnecting: ::1   Duration: 00:00:00"}));
    }

    // Every way this side ends a session, beside a second session that stays (but for the stop,
    // which ends both). The session's socket has linger on with a time-out of 0, so each close
    // resets the connection; an abort turns linger off first, so its peer gets an orderly end.
    void closedByThisSide_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("stop");  // "Listen" cleared once the replies are in
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<QStringList>("logged");  // after the two connect lines
        QTest::addColumn<Ending>("ending");
        const QByteArray timeReply = QByteArray::fromStdString(kFixtureTimeText) + "\r\n";
        QTest::newRow("exit") << QByteArray("exit\r\n") << false << QByteArray()
                              << QStringList{received("exit"), disconnected()} << Ending::Reset;
        QTest::newRow("exit, the lines behind it answered first")
            << QByteArray("exit\r\ntime\r\nbogus\r\n") << false << timeReply + "Unknown command: 'bogus'\r\n"
            << QStringList{received("exit"), received("time"), received("bogus"), disconnected()} << Ending::Reset;
        QTest::newRow("exit, then time without a line end: no reply can go out")
            << QByteArray("exit\r\ntime") << false << QByteArray()
            << QStringList{received("exit"), received("time"), kSendFailed, kNotConnected, disconnected()}
            << Ending::Reset;
        QTest::newRow("stop") << QByteArray("x\r\n") << true << QByteArray("Unknown command: 'x'\r\n")
                              << QStringList{received("x"), "Server stopped", disconnected(), disconnected()}
                              << Ending::Reset;
        // Exactly one byte past the bound, so nothing is left unread when the session closes:
        // Linux would reset a connection closed with unread bytes whatever its linger setting.
        QTest::newRow("line without end past the bound")
            << QByteArray(static_cast<qsizetype>(net::LineFramer::kDefaultLimit + 1), 'x') << false << QByteArray()
            << QStringList{"Client exception occured: ESocketException: Line too long: more than 1048576 bytes "
                           "without CR LF; session aborted",
                           disconnected()}
            << Ending::Reset;
        QTest::newRow("exception: an abort")
            << QByteArray("exception\r\n") << false << QByteArray()
            << QStringList{received("exception"),
                           "Client exception occured: ESocketException: Test exception in WSocket", disconnected()}
            << Ending::Orderly;
    }

    void closedByThisSide()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, stop);
        QFETCH(QByteArray, replies);
        QFETCH(QStringList, logged);
        QFETCH(Ending, ending);
        LoopbackPeer other, peer;
        QVERIFY(server->connect(other));
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send(sent.toStdString()));
        QCOMPARE(peer.receive(static_cast<std::size_t>(replies.size())), replies.toStdString());
        if (stop)
            server->form->chkListen->setChecked(false);
        VORNIC_COMPARE_ENDING(peer.waitForEnding(), ending);
        QCOMPARE(peer.receiveFor(0), std::string());  // nothing after the replies
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), stop ? 0 : 1);
        QCOMPARE(server->pane(), QStringList({kConnected, kConnected}) + logged);
        if (stop)
            VORNIC_COMPARE_ENDING(other.waitForEnding(), Ending::Reset);
        else
            QCOMPARE(probe(other), kProbeReply);
    }

    void stopWithAHalfTypedReplyCommandCompletes_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::newRow("time") << "time";
        QTest::newRow("who") << "WhO";
    }

    void stopWithAHalfTypedReplyCommandCompletes()
    {
        QFETCH(QString, pending);
        LoopbackPeer first, second, third;
        QVERIFY(server->connect(first));
        QVERIFY(server->connect(second));
        QVERIFY(server->connect(third));
        // One send, so the half-typed command is read together with the line before it.
        QVERIFY(second.send("x\r\n" + pending.toStdString()));
        QCOMPARE(second.receiveUntil("\r\n"), std::string("Unknown command: 'x'\r\n"));

        server->form->chkListen->setChecked(false);
        QCOMPARE(server->form->WSocketServer1->State(), wsClosed);
        QCOMPARE(server->form->WSocketServer1->ClientCount(), 3);  // until their notifications are handled
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 0);
        QCOMPARE(server->pane(), (QStringList{kConnected, kConnected, kConnected, received("x"), received(pending),
                                              kSendFailed, kNotConnected, "Server stopped", disconnected(),
                                              disconnected(), disconnected()}));
        for (LoopbackPeer* peer : {&first, &second, &third}) {
            VORNIC_COMPARE_ENDING(peer->waitForEnding(), Ending::Reset);
            QCOMPARE(peer->receiveFor(0), std::string());
        }

        // Listen can be ticked again at once, on the same port.
        const std::uint16_t port = server->port;
        QVERIFY(server->listen(port));
        QCOMPARE(server->port, port);
        LoopbackPeer again;
        QVERIFY(server->connect(again));
    }
};

QTEST_MAIN(TestServerCommands)
#include "tst_server_commands.moc"
