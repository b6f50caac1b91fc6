// Line framing on real sessions: a line in pieces, several in one arrival, editing across a
// line end, the final partial line at either side's close in the state each close leaves, and a
// reset peer.
#include "ServerFixture.h"
#include "support/ThreadHeapWatch.h"

#include <QTest>

#include <vector>

using servertest::disconnected;
using servertest::kConnected;
using servertest::received;
using testsupport::LoopbackPeer;

namespace {

// Records the session's state each time a line reaches the window's handler.
struct StateAtDelivery {
    std::vector<TSocketState> states;
    void watch(TWSocketClient* session)
    {
        auto handler = session->OnDataAvailable;
        session->OnDataAvailable = [this, handler](TWSocketClient& sender, int error) {
            states.push_back(sender.State());
            handler(sender, error);
        };
    }
};

}  // namespace

Q_DECLARE_METATYPE(TSocketState)

class TestSessionLines : public servertest::ServerTest {
    Q_OBJECT

private slots:
    void lineInPiecesThenSeveralLinesInOneArrival()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        // Each reply shows that what came before it has been read.
        QVERIFY(peer.send("a\r\nhe"));
        QCOMPARE(peer.receiveUntil("\r\n"), std::string("Unknown command: 'a'\r\n"));
        QVERIFY(peer.send("ll"));
        QVERIFY(peer.send("o\r"));
        QVERIFY(peer.send("\nb\r\n\r\nc\r\n"));
        const std::string replies = "Unknown command: 'hello'\r\nUnknown command: 'b'\r\n"
                                    "Unknown command: ''\r\nUnknown command: 'c'\r\n";
        QCOMPARE(peer.receive(replies.size()), replies);
        QCOMPARE(server->pane(),
                 (QStringList{kConnected, received("a"), received("hello"), received("b"), received(""), received("c")}));
    }

    void editingAsATerminalUserTypes()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send("one\r\n\b\bX\r\n"));  // takes back the line end before it was delivered
        QCOMPARE(peer.receiveUntil("\r\n"), std::string("Unknown command: 'oneX'\r\n"));
        QVERIFY(peer.send("\bab\bc\r\n"));  // nothing pending: the first backspace goes
        QCOMPARE(peer.receiveUntil("\r\n"), std::string("Unknown command: 'ac'\r\n"));
        QVERIFY(peer.send("a\tb\r\n\tc\r\n"));  // the second tab counts from the undelivered line
        QCOMPARE(peer.receiveUntil("\r\n"), std::string("Unknown command: 'a       b'\r\n"));
        QCOMPARE(peer.receiveUntil("\r\n"), std::string("Unknown command: '     c'\r\n"));
        QVERIFY(peer.send("\tc\r\n"));
        QCOMPARE(peer.receiveUntil("\r\n"), std::string("Unknown command: '        c'\r\n"));
    }

    void finalLineAtEitherSidesClose_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("peerCloses");  // its sending direction, still reading
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<TSocketState>("stateAtFinalLine");
        QTest::addColumn<QStringList>("logged");  // between the connect and the disconnect line
        // The reply to the final line goes out before the session closes its end.
        QTest::newRow("the peer's close: handled while connected")
            << QByteArray("first\r\nhello") << true
            << QByteArray("Unknown command: 'first'\r\nUnknown command: 'hello'\r\n") << wsConnected
            << QStringList{received("first"), received("hello")};
        // An unknown command on a closed session gets no reply.
        QTest::newRow("this side's close: handled when closed")
            << QByteArray("exit\r\nabc") << false << QByteArray() << wsClosed
            << QStringList{received("exit"), received("abc")};
    }

    void finalLineAtEitherSidesClose()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, peerCloses);
        QFETCH(QByteArray, replies);
        QFETCH(TSocketState, stateAtFinalLine);
        QFETCH(QStringList, logged);
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        StateAtDelivery seen;
        seen.watch(server->newestSession());
        QVERIFY(peer.send(sent.toStdString()));
        if (peerCloses)
            ::shutdown(testsupport::native(peer.fd()), testsupport::kRawShutSending);
        QCOMPARE(peer.receive(static_cast<std::size_t>(replies.size())), replies.toStdString());
        QVERIFY(peer.waitForEnding() != LoopbackPeer::Ending::None);
        QCOMPARE(peer.receiveFor(0), std::string());
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 0);
        QCOMPARE(seen.states, (std::vector<TSocketState>{wsConnected, stateAtFinalLine}));
        QCOMPARE(server->pane(), QStringList{kConnected} + logged + QStringList{disconnected()});
    }

    void linesBehindACloseMadeInsideAHandlerStayLines()
    {
        // A handler that closes the session at once (as a send on a broken connection does)
        // leaves complete lines of the same arrival behind: each is still its own line.
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        StateAtDelivery seen;
        TWSocketClient* session = server->newestSession();
        seen.watch(session);
        auto handler = session->OnDataAvailable;
        session->OnDataAvailable = [handler](TWSocketClient& sender, int error) {
            const bool first = sender.State() == wsConnected;
            handler(sender, error);
            if (first)
                sender.Close();
        };
        QVERIFY(peer.send("a\r\nb\r\nc\r\nd"));
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 0);
        QCOMPARE(seen.states, (std::vector<TSocketState>{wsConnected, wsClosed, wsClosed, wsClosed}));
        QCOMPARE(server->pane(), (QStringList{kConnected, received("a"), received("b"), received("c"), received("d"),
                                              disconnected()}));
    }

    void resetPeerStillHasItsFinalLineLogged()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QVERIFY(peer.send("abc"));
        peer.reset();
        QTRY_COMPARE(server->form->WSocketServer1->ClientCount(), 0);
        // The reply cannot go out; a broken connection closes the session without an error line.
        QCOMPARE(server->pane(), (QStringList{kConnected, received("abc"), disconnected()}));
    }

    void manyLinesInOneArrivalAllAnsweredInOrder()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        std::string lines, replies;
        for (int i = 0; i < 2000; ++i) {
            lines += "l" + std::to_string(i) + "\r\n";
            replies += "Unknown command: 'l" + std::to_string(i) + "'\r\n";
        }
        QVERIFY(peer.send(lines));
        QCOMPARE(peer.receive(replies.size(), 20000), replies);
    }

    void aLongLineOnceHandledLeavesTheSessionHoldingNothing()
    {
        // Thousands of sessions wait between lines: what one long line needed is given back.
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        std::size_t handled = 0;
        server->newestSession()->OnDataAvailable = [&handled](TWSocketClient& sender, int) {
            handled += sender.ReceiveStr().size();
        };
        const std::string lines = std::string(600000, 'x') + "\r\nwho\r\n";
        // What the window's thread took meanwhile and still holds, whatever other threads do.
        const testsupport::ThreadHeapWatch heap;
        QVERIFY(peer.send(lines));
        QTRY_COMPARE(handled, lines.size());
        QCOMPARE_LT(heap.held(), std::size_t{64 * 1024});
    }
};

QTEST_MAIN(TestSessionLines)
#include "tst_session_lines.moc"
