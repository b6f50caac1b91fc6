// The command protocol over loopback, against the program's window: every command with the
// exact bytes a peer receives and the pane lines it leaves, "who" among three clients, "exit"
// with lines behind it, and the stop that meets a half-typed command.
#include "ServerFixture.h"
#include "server/LocalDateTime.h"

#include <QRegularExpression>
#include <QTest>

#include <chrono>

using servertest::disconnected;
using servertest::kConnected;
using servertest::received;
using testsupport::LoopbackPeer;

namespace {

std::string nowText()
{
    return server::localDateTimeText(std::chrono::system_clock::now());
}

// The tests run under the C locale: month/day/year, then the 24-hour time unless midnight.
const QRegularExpression kDateTimeLine(R"(^\d\d/\d\d/\d\d( \d\d:\d\d:\d\d)?\r\n$)");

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
        QCOMPARE(peer.receiveFor(100), std::string());
        QCOMPARE(server->pane(), (QStringList{kConnected, received(logged)}));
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
        const std::string before = nowText();
        QVERIFY(peer.send(sent.toStdString()));
        const std::string reply = peer.receiveUntil("\r\n");
        const std::string after = nowText();
        QVERIFY2(reply == before + "\r\n" || reply == after + "\r\n", reply.c_str());
        QVERIFY2(kDateTimeLine.match(QString::fromStdString(reply)).hasMatch(), reply.c_str());
        QCOMPARE(peer.receiveFor(100), std::string());
        QCOMPARE(server->pane(), (QStringList{kConnected, received(logged)}));
    }

    void whoFromTheSecondOfThreeClients()
    {
        LoopbackPeer first, second, third;
        QVERIFY(server->connect(first));
        QVERIFY(server->connect(second));
        QVERIFY(server->connect(third));
        QVERIFY(second.send("who\r\n"));
        std::string reply;
        for (int i = 0; i < 4; ++i)
            reply += second.receiveUntil("\r\n");
        QCOMPARE(second.receiveFor(100), std::string());

        const QStringList lines = QString::fromStdString(reply).split("\r\n");
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QString("There are 3 connected users:"));
        const LoopbackPeer* newestFirst[] = {&third, &second, &first};
        for (int i = 0; i < 3; ++i) {
            const QString prefix = "127.0.0.1:" + QString::number(newestFirst[i]->localPort()) + " ";
            QVERIFY2(lines[i + 1].startsWith(prefix), qPrintable(lines[i + 1]));
            QVERIFY2(kDateTimeLine.match(lines[i + 1].mid(prefix.size()) + "\r\n").hasMatch(), qPrintable(lines[i + 1]));
        }
        QCOMPARE(lines[4], QString());
        QCOMPARE(server->pane().last(), received("who"));
    }

    void whoAloneCountsOne()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send("WHO\r\n"));
        QCOMPARE(peer.receiveUntil("\r\n"), std::string("There are 1 connected users:\r\n"));
        const std::string line = peer.receiveUntil("\r\n");
        QVERIFY2(line.rfind("127.0.0.1:" + std::to_string(peer.localPort()) + " ", 0) == 0, line.c_str());
    }

    void exitClosesWithoutReply()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send("exit\r\n"));
        QVERIFY(peer.waitForClose() != -1);
        QCOMPARE(peer.receiveFor(0), std::string());
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 0);
        QCOMPARE(server->pane(), (QStringList{kConnected, received("exit"), disconnected()}));
    }

    void exitStillAnswersTheLinesBehindIt()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send("exit\r\ntime\r\nbogus\r\n"));
        const std::string time = peer.receiveUntil("\r\n");
        QVERIFY2(kDateTimeLine.match(QString::fromStdString(time)).hasMatch(), time.c_str());
        QCOMPARE(peer.receiveUntil("\r\n"), std::string("Unknown command: 'bogus'\r\n"));
        QVERIFY(peer.waitForClose() != -1);
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 0);
        QCOMPARE(server->pane(),
                 (QStringList{kConnected, received("exit"), received("time"), received("bogus"), disconnected()}));
    }

    void exitThenHalfTypedTime()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send("exit\r\ntime"));
        QVERIFY(peer.waitForClose() != -1);
        QCOMPARE(peer.receiveFor(0), std::string());
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 0);
        QCOMPARE(server->pane(), (QStringList{kConnected, received("exit"), received("time"), kSendFailed,
                                              kNotConnected, disconnected()}));
    }

    void exceptionAbortsTheSessionOnly()
    {
        LoopbackPeer peer, other;
        QVERIFY(server->connect(other));
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send("exception\r\n"));
        QVERIFY(peer.waitForClose() != -1);
        QCOMPARE(peer.receiveFor(0), std::string());
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 1);
        QCOMPARE(server->pane(),
                 (QStringList{kConnected, kConnected, received("exception"),
                              "Client exception occured: ESocketException: Test exception in WSocket", disconnected()}));
        QVERIFY(other.send("x\r\n"));
        QCOMPARE(other.receiveUntil("\r\n"), std::string("Unknown command: 'x'\r\n"));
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
            QVERIFY(peer->waitForClose() != -1);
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
