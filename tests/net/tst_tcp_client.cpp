// The clients' TCP socket against raw loopback peers: the order and count of its notifications,
// what the peer sees, and the send queue.
#include "support/LoopbackPeer.h"
#include "support/RawListener.h"
#include "net/TWSocket.h"
#include "support/ErrorBoxCapture.h"

#include <QCoreApplication>
#include <QTest>

#include <cerrno>
#include <memory>

namespace {

using testsupport::LoopbackPeer;
using testsupport::RawListener;

QString stateName(TSocketState state)
{
    switch (state) {
    case wsOpened: return "wsOpened";
    case wsConnecting: return "wsConnecting";
    case wsConnected: return "wsConnected";
    case wsClosed: return "wsClosed";
    default: return "other";
    }
}

// Every notification as one line: its kind, its code or data, and the state at that moment.
class Recorder {
public:
    explicit Recorder(TWSocket& socket)
    {
        socket.OnSessionConnected = [this](TWSocket& s, std::uint16_t e) { add(s, "connected", QString::number(e)); };
        socket.OnDataAvailable = [this](TWSocket& s, std::uint16_t) {
            add(s, "data", QString::fromLatin1(s.ReceiveStr()));
        };
        socket.OnSessionClosed = [this](TWSocket& s, std::uint16_t e) {
            add(s, "closed", QString::number(e));
            if (onClosed)
                onClosed(s);
        };
        socket.OnError = [this](TWSocket& s) { add(s, "error", ""); };
    }
    QStringList events;
    std::function<void(TWSocket&)> onClosed;

private:
    void add(TWSocket& s, const QString& kind, const QString& detail)
    {
        events << kind + " " + detail + " " + stateName(s.State());
    }
};

void connectTo(TWSocket& socket, std::uint16_t port)
{
    socket.SetAddr("127.0.0.1");
    socket.SetPort(std::to_string(port));
    socket.Connect();
}

class TcpClientSocket : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ErrorBoxCapture> errorBox;
    std::unique_ptr<TWSocket> socket;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<RawListener> listener;
    std::unique_ptr<LoopbackPeer> peer;

    // Connected to a fresh peer, with the connected notification already seen.
    void connectToPeer()
    {
        listener = std::make_unique<RawListener>();
        connectTo(*socket, listener->port());
        peer = std::make_unique<LoopbackPeer>(listener->accept());
        QVERIFY(peer->valid());
        QTRY_COMPARE_WITH_TIMEOUT(recorder->events, QStringList{"connected 0 wsConnected"}, 5000);
        recorder->events.clear();
    }

private slots:
    void init()
    {
        errorBox = std::make_unique<testsupport::ErrorBoxCapture>();
        socket = std::make_unique<TWSocket>();
        recorder = std::make_unique<Recorder>(*socket);
    }

    void cleanup()
    {
        socket.reset();
        peer.reset();
        listener.reset();
        // Nothing that a handler did may have escaped to the error box.
        QCOMPARE(errorBox->texts(), std::vector<std::string>{});
        errorBox.reset();
    }

    void completionIsReportedConnectedWithTheCode()
    {
        testsupport::RefusingPort refusing;
        connectTo(*socket, refusing.port());
        QCOMPARE(socket->State(), wsConnecting);
        // Connected even when failed; then closed, and the closed notification follows once.
        QTRY_COMPARE_WITH_TIMEOUT(recorder->events,
                                  (QStringList{"connected 10061 wsConnected", "closed 0 wsClosed"}), 5000);
        QCOMPARE(socket->State(), wsClosed);

        recorder->events.clear();
        connectToPeer();
        QCOMPARE(socket->State(), wsConnected);
    }

    void peerEnd_data()
    {
        QTest::addColumn<QString>("readFirst");  // sent and read before the end, if any
        QTest::addColumn<QString>("lastBytes");  // sent just before the end, unread when it comes
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("orderly end, bytes unread")
            << "" << "OK\r\n" << false << QStringList{"data OK\r\n wsConnected", "closed 0 wsConnected"};
        QTest::newRow("orderly end, nothing unread")
            << "hi" << "" << false
            << QStringList{"data hi wsConnected", "data  wsConnected", "closed 0 wsConnected"};
        QTest::newRow("reset, bytes unread")
            << "" << "OK\r\n" << true << QStringList{"data OK\r\n wsConnected", "closed 10054 wsConnected"};
        QTest::newRow("reset, nothing unread")
            << "hi" << "" << true
            << QStringList{"data hi wsConnected", "data  wsConnected", "closed 10054 wsConnected"};
    }

    void peerEnd()
    {
        QFETCH(QString, readFirst);
        QFETCH(QString, lastBytes);
        QFETCH(bool, reset);
        QFETCH(QStringList, expected);
        connectToPeer();
        if (!readFirst.isEmpty()) {
            QVERIFY(peer->send(readFirst.toStdString()));
            QTRY_COMPARE_WITH_TIMEOUT(recorder->events.size(), 1, 5000);
        }
        // Bytes and end arrive together, before the event loop runs again.
        QVERIFY(peer->send(lastBytes.toStdString()));
        reset ? peer->reset() : peer->closeNow();
        if (reset && testsupport::underWine()) {
            // The test's own peer resets through wine, whose versions have made an orderly end of
            // it: the program then answers that end.
            QTRY_COMPARE_WITH_TIMEOUT(recorder->events.size(), expected.size(), 5000);
            if (recorder->events.last() == "closed 0 wsConnected")
                expected.last() = "closed 0 wsConnected";
        }
        QTRY_COMPARE_WITH_TIMEOUT(recorder->events, expected, 5000);
        // The socket closes itself after the closed notification, and nothing more comes.
        QCOMPARE(socket->State(), wsClosed);
        QCoreApplication::processEvents();
        QCOMPARE(recorder->events, expected);
    }

    void closeResetsThePeerAndNotifiesOnce()
    {
        connectToPeer();
        // Nothing unread: Linux resets a connection closed with unread bytes whatever its linger
        // setting, so only without them does the reset show that linger 0 was set.
        recorder->onClosed = [](TWSocket& s) { s.Close(); };  // re-entrant, as the window does
        QCOMPARE(testsupport::rawLinger(socket->Handle()), std::string("on, 0 s"));
        socket->Close();
        QCOMPARE(recorder->events, QStringList{"closed 0 wsClosed"});
        socket->Close();
        QCoreApplication::processEvents();
        QCOMPARE(recorder->events, QStringList{"closed 0 wsClosed"});
        VORNIC_COMPARE_ENDING(peer->waitForEnding(), LoopbackPeer::Ending::Reset);
    }

    void sendQueueWritesEverythingInOrder()
    {
        connectToPeer();
        // Far more than the connection takes at once, while the peer reads nothing yet.
        std::string first(6 << 20, '\0');
        for (std::size_t i = 0; i < first.size(); ++i)
            first[i] = static_cast<char>(i % 251);
        const std::string second(1 << 20, 'z');
        socket->SendStr(first);
        socket->SendStr(second);
        QCOMPARE(peer->receive(first.size() + second.size(), 20000) == first + second, true);
        QCOMPARE(recorder->events, QStringList{});
    }

    void writeToResetConnectionClosesWithoutError()
    {
        connectToPeer();
        peer->reset();
        socket->SendStr("after the reset\r\n");
        // Closed first, then told, inside the send; no error notification.
        QCOMPARE(recorder->events, QStringList{"closed 10054 wsClosed"});
        QCoreApplication::processEvents();
        QCOMPARE(recorder->events, QStringList{"closed 10054 wsClosed"});
    }

    void sendWhileNotConnected_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::newRow("never connected") << false;
        QTest::newRow("attempt pending") << true;
    }

    void sendWhileNotConnected()
    {
        QFETCH(bool, pending);
        RawListener unanswered(0);
        unanswered.fillQueue();
        if (pending) {
            connectTo(*socket, unanswered.port());
            QCoreApplication::processEvents();
            QCOMPARE(socket->State(), wsConnecting);
        }
        socket->SendStr("text\r\n");
        // Closed at once without the closed notification; the attempt is abandoned.
        QCOMPARE(recorder->events, QStringList{"error  wsClosed"});
        QCOMPARE(socket->State(), wsClosed);
        // Only our own queue filler ever reached the listener.
        QVERIFY(LoopbackPeer(unanswered.accept(0)).valid());
        QCOMPARE(unanswered.accept(0), testsupport::kNoRawSocket);
    }

    void settingsAreTrimmedAndFixedUnlessClosed()
    {
        socket->SetAddr(" \t localhost  ");
        socket->SetPort(" 5000 ");
        QCOMPARE(socket->Addr(), std::string("localhost"));
        QCOMPARE(socket->Port(), std::string("5000"));
        connectToPeer();
        socket->SetAddr("127.0.0.1");  // the value it holds: no change
        QCOMPARE(recorder->events, QStringList{});
        socket->SetAddr("localhost");
        socket->SetPort("5001");
        QCOMPARE(recorder->events, (QStringList{"error  wsConnected", "error  wsConnected"}));
        QCOMPARE(socket->Addr(), std::string("127.0.0.1"));
        QCOMPARE(socket->Port(), std::to_string(listener->port()));
        // A second connect while connected is refused the same way and changes nothing.
        socket->Connect();
        QCOMPARE(recorder->events.size(), 3);
        QCOMPARE(socket->State(), wsConnected);
    }

    void destroyingDeliversNothing()
    {
        connectToPeer();
        // Unread bytes of a connection that goes with its socket never reach a handler. (They also
        // make Linux reset the connection, so the reset that destruction gives by itself is seen
        // where nothing is unread: the window's client tests.)
        QVERIFY(peer->send("unread"));
        socket.reset();
        QCoreApplication::processEvents();
        QCOMPARE(recorder->events, QStringList{});
        QVERIFY(peer->waitForEnding() != LoopbackPeer::Ending::None);
    }
};

}  // namespace

QTEST_MAIN(TcpClientSocket)
#include "tst_tcp_client.moc"
