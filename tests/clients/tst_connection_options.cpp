// The options beside Connect and Listen: a client that connects again by itself, against raw
// loopback peers that close, reset, and are not there for a while, with the window's time moved
// by hand; and keep-alives, as the system reports them on the connections.
#include "app/TcpSrvForm.h"
#include "net/TWSocket.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "support/ErrorBoxCapture.h"
#include "support/LoopbackPeer.h"
#include "support/ManualScheduler.h"
#include "support/RawKeepAlive.h"
#include "support/RawListener.h"
#include "support/SettingsFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace {

using testsupport::LoopbackPeer;
using testsupport::RawListener;

// Drives a TTcpSrvForm against raw loopback sockets and compares the pane's whole text, the socket
// states and the system's keep-alive settings with what is expected. Network events come through
// the event loop and are awaited for up to kWait milliseconds, while the form's timers follow a
// clock that the test moves with advance(). connect1() chooses an interval, opens a listener and
// ticks the box; acceptPeer() then takes the other side of the connection, which the test uses to
// end it. A test waits until the end has been noticed before it moves time, or no retry would be
// pending yet.
constexpr int kWait = 5000;

enum class PeerEnd { Closes, Resets };

}  // namespace

// Lets a PeerEnd travel through the test data table as a QVariant. The macro specialises a Qt
// template, so it has to stand at global scope, between the two halves of the unnamed namespace.
Q_DECLARE_METATYPE(PeerEnd)

namespace {

class ConnectionOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ErrorBoxCapture> errorBox;
    // Shared with the form, which gets it as Timers in makeForm(); a second form made in the same
    // test runs on the same clock.
    std::shared_ptr<testsupport::ManualScheduler> clock;
    std::unique_ptr<TTcpSrvForm> form;
    std::unique_ptr<RawListener> listener;
    std::unique_ptr<LoopbackPeer> peer;
    QTemporaryDir home;
    QString settingsFile;

    QString pane1() { return form->mClient1->text(); }
    // The line the pane shows once per round of tries, line end included. The ellipsis is not
    // Latin-1, so the literal has to be decoded as UTF-8.
    static QString reconnecting(int seconds)
    {
        return QString::fromUtf8("Client 1 reconnecting every %1 s\u2026\n").arg(seconds);
    }

    // Finds a menu entry by its object name, not by its visible text; null when the menu has no
    // such child.
    QAction* option(QPushButton* button, const char* name)
    {
        return button->menu()->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Picks an interval as a user would, by triggering its entry: 5 becomes "reconnect5", and 0 is
    // the entry for no reconnecting.
    void chooseReconnect(int seconds)
    {
        // The bytes behind qPrintable live until this full expression ends, long enough for
        // option() to turn them into a QString.
        QAction* action = option(form->btOptionsC1, seconds == 0 ? "reconnect0" : qPrintable(QStringLiteral("reconnect%1").arg(seconds)));
        // Returns before the trigger when the entry is missing, so a renamed action shows as a
        // failure and not as a crash.
        QVERIFY(action != nullptr);
        action->trigger();
    }

    // Replaces the window. The manual clock is put in before any box is ticked, so that no try is
    // timed by the real one; a former form is destroyed only after the new one is built.
    void makeForm()
    {
        form = std::make_unique<TTcpSrvForm>();
        form->Timers = clock;
    }

    // A peer accepted from `listener`, the pane saying so.
    void acceptPeer(const QString& paneBefore)
    {
        peer = std::make_unique<LoopbackPeer>(listener->accept());
        QVERIFY(peer->valid());
        // The whole pane is compared, not its end, so any additional line since paneBefore fails
        // the test.
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), paneBefore + "Client 1 connected\n", kWait);
    }

    // Brings client 1 to an open connection. The listener has to exist before its port can be
    // typed, and the tick comes last because it starts the connect with whatever the fields hold.
    // The pane must be empty beforehand, since acceptPeer("") expects the connected line alone.
    void connect1(int reconnectSeconds)
    {
        chooseReconnect(reconnectSeconds);
        listener = std::make_unique<RawListener>();
        form->txtIPC1->setText("127.0.0.1");
        form->txtPortC1->setText(QString::number(listener->port()));
        form->chkC1->setChecked(true);
        acceptPeer("");
    }

private slots:
    // Runs before each test and each data row. The error capture and the settings folder are in
    // place before the form is built, so its construction is covered by both.
    void init()
    {
        errorBox = std::make_unique<testsupport::ErrorBoxCapture>();
        clock = std::make_shared<testsupport::ManualScheduler>();
        settingsFile = testsupport::useSettingsFolder(home.filePath("config"));
        makeForm();
    }

    void cleanup()
    {
        // The form goes first, while its peers still stand; the other way round, their closing
        // would reach a live client as one more end to handle. The captured boxes are read after
        // that, so one raised during the form's destruction counts too.
        form.reset();
        peer.reset();
        listener.reset();
        QCOMPARE(errorBox->texts(), std::vector<std::string>{});
        errorBox.reset();
    }

    void anEndIsTriedAgainAtTheChosenIntervalSaidOnce_data()
    {
        // Column names have to match the variables that QFETCH declares in the test.
        QTest::addColumn<PeerEnd>("end");
        QTest::addColumn<int>("seconds");
        QTest::newRow("peer closes, every 1 s") << PeerEnd::Closes << 1;
        QTest::newRow("peer resets, every 2 s") << PeerEnd::Resets << 2;
        QTest::newRow("peer closes, every 5 s") << PeerEnd::Closes << 5;
    }

    // Goes through two rounds, so that a connection made by a retry is shown to be retried in its
    // turn. Each round takes the pane as it stands as its starting text, which proves the
    // reconnecting line is added once per end.
    void anEndIsTriedAgainAtTheChosenIntervalSaidOnce()
    {
        QFETCH(PeerEnd, end);
        QFETCH(int, seconds);
        connect1(seconds);
        // Created after the tick in connect1(), so it counts only what the form does to the box by
        // itself; a retry must leave it alone.
        QSignalSpy boxChanges(form->chkC1, &QCheckBox::toggled);
        for (int round = 0; round < 2; ++round) {
            const QString before = pane1();
            if (end == PeerEnd::Closes)
                peer->closeNow();
            else
                peer->reset();
            // The empty entry of the end, then the line, once.
            const QString ended = before + "\n" + reconnecting(seconds);
            QTRY_COMPARE_WITH_TIMEOUT(pane1(), ended, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsClosed, kWait);
            // Stops one millisecond short of the interval: for 5 s, nothing may have gone out at
            // 4999 ms, and the try comes at 5000. A try that is early or late by more than that
            // fails here or in acceptPeer().
            clock->advance(std::chrono::seconds(seconds) - 1ms);
            QCOMPARE(form->sC1->State(), wsClosed);
            QCOMPARE(listener->accept(0), testsupport::kNoRawSocket);
            clock->advance(1ms);
            acceptPeer(ended);
            QVERIFY(peer->send("back\r\n"));
            // The received line adds its text and two line ends, which shows that the new
            // connection carries data as the first one did.
            QTRY_COMPARE_WITH_TIMEOUT(pane1(), ended + "Client 1 connected\nback\n\n", kWait);
        }
        QCOMPARE(boxChanges.count(), 0);
        QVERIFY(form->chkC1->isChecked());
    }

    void aPeerAbsentForAWhileIsTriedInSilenceUntilItIsBack()
    {
        connect1(2);
        // Read now because the listener is about to go, and the client will keep trying this very
        // port.
        const std::uint16_t port = listener->port();
        // The board goes: its port refuses from now on.
        listener.reset();
        peer->reset();
        const QString ended = "Client 1 connected\n\n" + reconnecting(2);
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), ended, kWait);
        auto refusing = std::make_unique<testsupport::RefusingPort>(AF_INET, port);
        // Three refused tries, at 2, 4 and 6 s of manual time; the one at 8 s finds the listener
        // again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsClosed, kWait);
            // The state is read straight after this without a QTRY, because waiting would let the
            // refusal arrive and turn wsConnecting back into wsClosed.
            clock->advance(2s);
            // A try goes out at each interval, and its refusal says nothing.
            QCOMPARE(form->sC1->State(), wsConnecting);
        }
        QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsClosed, kWait);
        QCOMPARE(pane1(), ended);
        QVERIFY(form->chkC1->isChecked());
        // Back: the next try connects.
        refusing.reset();
        // Has to take the same port, which is why the refusing socket was released first.
        listener = std::make_unique<RawListener>(5, AF_INET, port);
        clock->advance(2s);
        acceptPeer(ended);
    }

    // Holds a lookup open during a retry and checks that advance() returns meanwhile, the client
    // still wsClosed, and that the try goes on once the lookup is answered.
    void aNameIsLookedUpAwayFromTheWindowAtEachTry()
    {
        // A resolver that answers at once until the test holds it, as one whose name server went
        // away with the board: then it answers only when let go.
        struct Resolver {
            // Guards both flags, which the test and the lookup touch from different threads.
            std::mutex mutex;
            std::condition_variable changed;
            bool hold = false;
            bool waiting = false;
        };
        const auto resolver = std::make_shared<Resolver>();
        // The lambda keeps its own share of the resolver, so a lookup still running when the test
        // function returns has valid memory to use.
        form->sC1->Lookups.host = [resolver](const std::string& name) {
            std::unique_lock lock(resolver->mutex);
            resolver->waiting = true;
            resolver->changed.notify_all();
            // Gives up after 10 s, so a failed test cannot leave the lookup hanging. Were it run
            // on the window's thread, advance() would come back only after those 10 s, with
            // waiting false again, and the wait for it below would fail.
            resolver->changed.wait_for(lock, 10s, [&] { return !resolver->hold; });
            resolver->waiting = false;
            return name == "board.test" ? net::HostLookup{{net::IpAddress::ipv4(0x7f000001)}, 0} : net::HostLookup{{}, 11001};
        };
        chooseReconnect(1);
        listener = std::make_unique<RawListener>();
        form->txtIPC1->setText("board.test");
        form->txtPortC1->setText(QString::number(listener->port()));
        form->chkC1->setChecked(true);
        acceptPeer("");
        peer->closeNow();
        QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsClosed, kWait);
        {
            // Set after the first connection has ended and before time moves, so the retry's
            // lookup is the one that is held.
            std::lock_guard lock(resolver->mutex);
            resolver->hold = true;
        }
        clock->advance(1s);
        // The try is due and its lookup hangs, and the window is back from it all the same.
        {
            std::unique_lock lock(resolver->mutex);
            // The predicate is checked before sleeping, so a notification sent before this line is
            // not lost.
            QVERIFY(resolver->changed.wait_for(lock, 5s, [&] { return resolver->waiting; }));
            QVERIFY(resolver->hold);
        }
        QCOMPARE(form->sC1->State(), wsClosed);
        {
            std::lock_guard lock(resolver->mutex);
            resolver->hold = false;
        }
        resolver->changed.notify_all();
        acceptPeer(pane1());
    }

    // The user's own attempt reports its failure, unlike the later tries, which are silent; the
    // box stays ticked because tries follow.
    void aFirstConnectThatIsRefusedSaysWhyThenTries()
    {
        chooseReconnect(1);
        testsupport::RefusingPort refusing;
        form->txtIPC1->setText("127.0.0.1");
        form->txtPortC1->setText(QString::number(refusing.port()));
        form->chkC1->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), "Client 1 error\nconnection refused (10061)\n" + reconnecting(1), kWait);
        QVERIFY(form->chkC1->isChecked());
    }

    // Both ways of stopping leave the box unticked. Five seconds would have held five tries at the
    // 1 s interval.
    void untickingOrChoosingNoReconnectEndsTheTries()
    {
        for (bool untick : {true, false}) {
            connect1(1);
            peer->closeNow();
            QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsClosed, kWait);
            if (untick)
                form->chkC1->setChecked(false);
            else
                chooseReconnect(0);
            QVERIFY(!form->chkC1->isChecked());
            clock->advance(5s);
            QCOMPARE(form->sC1->State(), wsClosed);
            QCOMPARE(listener->accept(0), testsupport::kNoRawSocket);
            // connect1() expects an empty pane, so the next pass needs it cleared.
            form->mClient1->clearPane();
        }
    }

    void aTickAfterAnUntickStartsAfresh()
    {
        connect1(1);
        peer->closeNow();
        const QString ended = "Client 1 connected\n\n" + reconnecting(1);
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), ended, kWait);
        form->chkC1->setChecked(false);
        // Ticked again, to a port that refuses: the user's own attempt, which says why as any
        // first attempt does, and then a round of its own.
        testsupport::RefusingPort refusing;
        form->txtPortC1->setText(QString::number(refusing.port()));
        form->chkC1->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), ended + "Client 1 error\nconnection refused (10061)\n" + reconnecting(1), kWait);
    }

    // The new interval replaces the pending wait: the 1 s try would have fallen within the 4999
    // ms, yet nothing goes out until 5000.
    void aNewIntervalDuringTheTriesIsSaidAndKept()
    {
        connect1(1);
        peer->closeNow();
        QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsClosed, kWait);
        chooseReconnect(5);
        QCOMPARE(pane1(), "Client 1 connected\n\n" + reconnecting(1) + reconnecting(5));
        clock->advance(4999ms);
        QCOMPARE(form->sC1->State(), wsClosed);
        clock->advance(1ms);
        acceptPeer(pane1());
    }

    void whatIsTypedMeanwhileIsNotSentAndARepeatIsNotResumed()
    {
        connect1(1);
        // Started on the live connection, so that its end has a running repeat to stop.
        form->sendField1->startRepeat(100ms, 0);
        QVERIFY(form->sendField1->repeating());
        peer->closeNow();
        QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsClosed, kWait);
        QVERIFY(!form->sendField1->repeating());
        // Typed while no connection is there: a note at the field, and the field keeps the text.
        form->txtSend1->setText("status");
        QTest::keyClick(form->txtSend1, Qt::Key_Return);
        QCOMPARE(QToolTip::text(), QString("Not sent: Client 1 is not connected"));
        QCOMPARE(form->txtSend1->text(), QString("status"));
        clock->advance(1s);
        acceptPeer(pane1());
        // The repeat stayed stopped, and what was refused never went.
        clock->advance(2s);
        // Two seconds have room for twenty rounds of the 100 ms repeat, so silence here means it
        // did not resume.
        QCOMPARE(peer->receiveFor(50), std::string());
        QTest::keyClick(form->txtSend1, Qt::Key_Return);
        // The text left in the field goes out with its line end: six letters and two bytes, 8 in
        // all.
        QCOMPARE(peer->receive(8), std::string("status\r\n"));
    }

    void keepAlivesChosenInTheMenusAreOnTheConnections()
    {
        // Whether the times can be read back depends on the system; the expected text is built
        // with the same answer, so both sides leave out the same parts.
        const bool told = testsupport::keepAliveTimesTold();
        const std::string board = testsupport::keepAliveText(true, 5, 1, 3, told);
        // Port 0 lets the system choose a free one, which ListeningPort() then tells.
        form->txtPort->setText("0");
        form->chkListen->setChecked(true);
        const std::uint16_t port = form->WSocketServer1->ListeningPort();
        QVERIFY(port != 0);
        LoopbackPeer before;
        QVERIFY(before.connectTo(port));
        QTRY_COMPARE_WITH_TIMEOUT(form->WSocketServer1->ClientCount(), 1, kWait);
        option(form->btOptionsSrv, "keepalive")->trigger();
        LoopbackPeer after;
        QVERIFY(after.connectTo(port));
        QTRY_COMPARE_WITH_TIMEOUT(form->WSocketServer1->ClientCount(), 2, kWait);
        // The session already there and the one that came after.
        for (int session = 0; session < 2; ++session)
            QCOMPARE(testsupport::rawKeepAlive(form->WSocketServer1->Client(session)->Handle()), board);

        connect1(1);
        // Without the option the client has the system's own keep-alive; switching the option on
        // and off again on the open connection has to come back to exactly this.
        QCOMPARE(testsupport::rawKeepAlive(form->sC1->Handle()), testsupport::systemKeepAlive(true));
        option(form->btOptionsC1, "keepalive")->trigger();
        QCOMPARE(testsupport::rawKeepAlive(form->sC1->Handle()), board);
        option(form->btOptionsC1, "keepalive")->trigger();
        QCOMPARE(testsupport::rawKeepAlive(form->sC1->Handle()), testsupport::systemKeepAlive(true));
    }

    void theChoicesAreKeptAndAtTheirDefaultsNotWritten()
    {
        // Nothing chosen: nothing of them in the file.
        form->show();
        form->close();
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray untouched = file.readAll();
        file.close();
        QVERIFY2(!untouched.contains("reconnect") && !untouched.contains("keepalive"), untouched.constData());

        makeForm();
        form->show();
        chooseReconnect(5);
        option(form->btOptionsC2, "keepalive")->trigger();
        option(form->btOptionsSrv, "keepalive")->trigger();
        form->close();
        makeForm();
        form->show();
        // The menus are never opened here, so the signal they send just before showing is emitted
        // by hand; the entries are then in the state a user would see.
        for (QPushButton* button : {form->btOptionsC1, form->btOptionsC2, form->btOptionsSrv})
            emit button->menu()->aboutToShow();
        QVERIFY(option(form->btOptionsSrv, "keepalive")->isChecked());
        QVERIFY(form->WSocketServer1->SessionKeepAlive());
        QVERIFY(form->sC2->KeepAlive());
        // The clients are set in opposite ways, an interval for 1 and keep-alive for 2, so a
        // choice stored under the wrong client shows up.
        QVERIFY(option(form->btOptionsC1, "reconnect5")->isChecked());
        QVERIFY(!option(form->btOptionsC1, "keepalive")->isChecked());
        QVERIFY(option(form->btOptionsC2, "reconnect0")->isChecked());
        QVERIFY(option(form->btOptionsC2, "keepalive")->isChecked());
        form->close();
    }
};

}  // namespace

QTEST_MAIN(ConnectionOptions)
#include "tst_connection_options.moc"
