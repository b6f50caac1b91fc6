// The clients' keep-alive against raw loopback peers: the times as the system reports them on the
// connection, switched on and off while it lives, what the system refuses, and the end the
// system makes of a connection whose peer stopped answering.
#include "net/TWSocket.h"
#include "support/ErrorBoxCapture.h"
#include "support/LoopbackPeer.h"
#include "support/RawKeepAlive.h"
#include "support/RawListener.h"

#include <QTest>

#include <memory>

namespace {

using testsupport::LoopbackPeer;
using testsupport::RawListener;
using testsupport::rawKeepAlive;

constexpr int kWait = 5000;

// When the keep-alive is chosen: before the connect, while its attempt is under way (the outcome
// is told from the event loop, which has not run yet), or on the connection.
enum class Chosen { BeforeConnect, WhileConnecting, OnTheConnection };

std::string boardTimes() { return testsupport::keepAliveText(true, 5, 1, 3, testsupport::keepAliveTimesTold()); }

}  // namespace

Q_DECLARE_METATYPE(Chosen)

namespace {

class KeepAliveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ErrorBoxCapture> errorBox;
    std::unique_ptr<TWSocket> socket;
    std::unique_ptr<RawListener> listener;
    std::unique_ptr<LoopbackPeer> peer;
    QStringList events;

    void startConnect()
    {
        listener = std::make_unique<RawListener>();
        socket->SetAddr("127.0.0.1");
        socket->SetPort(std::to_string(listener->port()));
        socket->Connect();
    }

    void awaitConnected()
    {
        peer = std::make_unique<LoopbackPeer>(listener->accept());
        QVERIFY(peer->valid());
        QTRY_VERIFY_WITH_TIMEOUT(events.contains("connected 0"), kWait);
    }

    std::string seen() { return rawKeepAlive(static_cast<testsupport::RawSocket>(socket->Handle())); }

private slots:
    void init()
    {
        errorBox = std::make_unique<testsupport::ErrorBoxCapture>();
        socket = std::make_unique<TWSocket>();
        events.clear();
        socket->OnSessionConnected = [this](TWSocket&, std::uint16_t e) { events << "connected " + QString::number(e); };
        socket->OnSessionClosed = [this](TWSocket&, std::uint16_t e) { events << "closed " + QString::number(e); };
        socket->OnDataAvailable = [](TWSocket& s, std::uint16_t) { s.ReceiveStr(); };
        socket->OnError = [this](TWSocket& s) { events << "error " + QString::fromStdString(s.ErrorReason()); };
    }

    void cleanup()
    {
        socket.reset();
        peer.reset();
        listener.reset();
        QCOMPARE(errorBox->texts(), std::vector<std::string>{});
        errorBox.reset();
    }

    void offByDefaultIsTheSystemsOwn()
    {
        startConnect();
        awaitConnected();
        QVERIFY(!socket->KeepAlive());
        // As the clients' sockets always were: keep-alive on, with the system's times.
        QCOMPARE(seen(), testsupport::systemKeepAlive(true));
    }

    void onThenOffThenOnAgain_data()
    {
        QTest::addColumn<Chosen>("chosen");
        QTest::newRow("chosen before the connect") << Chosen::BeforeConnect;
        QTest::newRow("chosen while connecting") << Chosen::WhileConnecting;
        QTest::newRow("chosen on the connection") << Chosen::OnTheConnection;
    }

    void onThenOffThenOnAgain()
    {
        QFETCH(Chosen, chosen);
        if (chosen == Chosen::BeforeConnect)
            socket->SetKeepAlive(true);
        startConnect();
        if (chosen == Chosen::WhileConnecting) {
            QCOMPARE(socket->State(), wsConnecting);
            socket->SetKeepAlive(true);
        }
        awaitConnected();
        if (chosen == Chosen::OnTheConnection)
            socket->SetKeepAlive(true);
        QVERIFY(socket->KeepAlive());
        QCOMPARE(seen(), boardTimes());

        socket->SetKeepAlive(false);
        QCOMPARE(seen(), testsupport::systemKeepAlive(true));
        socket->SetKeepAlive(true);
        QCOMPARE(seen(), boardTimes());
        QCOMPARE(events, QStringList{"connected 0"});
    }

    void otherTimesApplyWhileOnOnly()
    {
        startConnect();
        awaitConnected();
        socket->SetKeepAliveTimes({2, 3, 4});
        QCOMPARE(seen(), testsupport::systemKeepAlive(true));
        socket->SetKeepAlive(true);
        const bool told = testsupport::keepAliveTimesTold();
        QCOMPARE(seen(), testsupport::keepAliveText(true, 2, 3, 4, told));
        socket->SetKeepAliveTimes({6, 7, 8});
        QCOMPARE(seen(), testsupport::keepAliveText(true, 6, 7, 8, told));
    }

    void aNewConnectionStartsFromTheSystemsOwn()
    {
        socket->SetKeepAlive(true);
        startConnect();
        awaitConnected();
        socket->Close();
        socket->SetKeepAlive(false);
        events.clear();
        startConnect();
        awaitConnected();
        QCOMPARE(seen(), testsupport::systemKeepAlive(true));
    }

#ifndef _WIN32
    // Linux refuses an idle time of 0 s; Windows' older control takes any.
    void timesTheSystemRefusesAreToldAndTheConnectionGoesOn_data()
    {
        QTest::addColumn<Chosen>("chosen");
        QTest::newRow("chosen before the connect") << Chosen::BeforeConnect;
        QTest::newRow("chosen on the connection") << Chosen::OnTheConnection;
    }

    void timesTheSystemRefusesAreToldAndTheConnectionGoesOn()
    {
        QFETCH(Chosen, chosen);
        socket->SetKeepAliveTimes({0, 1, 1});
        if (chosen == Chosen::BeforeConnect)
            socket->SetKeepAlive(true);
        startConnect();
        awaitConnected();
        if (chosen == Chosen::OnTheConnection)
            socket->SetKeepAlive(true);
        QCOMPARE(events, (QStringList{"connected 0", "error invalid argument (10022)"}));
        QCOMPARE(socket->State(), wsConnected);
        socket->SendStr("still here");
        QCOMPARE(peer->receive(10), std::string("still here"));
        QCOMPARE(seen(), testsupport::systemKeepAlive(true));
    }

    // A peer that stops answering (its socket drops every segment) is found dead by the probes,
    // and the connection ends with the system's reason.
    void aPeerThatStopsAnsweringEndsTheConnection()
    {
        socket->SetKeepAliveTimes({1, 1, 1});
        socket->SetKeepAlive(true);
        startConnect();
        awaitConnected();
        QVERIFY(testsupport::rawSilence(peer->fd()));
        QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{"connected 0", "closed 10060"}), 10000);
        QCOMPARE(socket->State(), wsClosed);
    }
#endif
};

}  // namespace

QTEST_MAIN(KeepAliveTest)
#include "tst_keep_alive.moc"
