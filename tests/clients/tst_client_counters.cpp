// The counts beside each client's Connect box against raw loopback peers, which count what they
// sent and received themselves: the label and its tool tip, exact, from 0 at each connection,
// kept after it ends, and drawn a quarter second after a change at most, by a clock the test moves.
#include "app/TcpSrvForm.h"
#include "base/CountText.h"
#include "net/TWSocket.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/LoopbackPeer.h"
#include "support/ManualScheduler.h"
#include "support/RawListener.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using testsupport::LoopbackPeer;
using testsupport::RawListener;

constexpr int kWait = 5000;

class ClientCounters : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ErrorBoxCapture> errorBox;
    std::shared_ptr<testsupport::ManualScheduler> clock;
    std::unique_ptr<TTcpSrvForm> form;
    std::unique_ptr<RawListener> listener;
    std::unique_ptr<LoopbackPeer> peer;

    QString shown() { return form->lblCountersC1->text(); }
    QString tip() { return form->lblCountersC1->toolTip(); }

    void connect1()
    {
        if (!listener)
            listener = std::make_unique<RawListener>();
        form->txtIPC1->setText("127.0.0.1");
        form->txtPortC1->setText(QString::number(listener->port()));
        form->chkC1->setChecked(true);
        peer = std::make_unique<LoopbackPeer>(listener->accept());
        QVERIFY(peer->valid());
        QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsConnected, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(form->mClient1->text().contains("Client 1 connected"), kWait);
    }

    // The peer's bytes have all reached Client 1's pane.
    void waitForPane(const QString& last)
    {
        QTRY_VERIFY_WITH_TIMEOUT(form->mClient1->text().contains(last), kWait);
    }

    static QString exact(std::uint64_t received, std::uint64_t sent, const char* since)
    {
        return QString::fromStdString(base::groupedCount(received)) + (received == 1 ? " byte" : " bytes") +
               " received and " + QString::fromStdString(base::groupedCount(sent)) + " sent " + since;
    }

private slots:
    void init()
    {
        errorBox = std::make_unique<testsupport::ErrorBoxCapture>();
        form = std::make_unique<TTcpSrvForm>();
        clock = std::make_shared<testsupport::ManualScheduler>();
        form->Timers = clock;
    }

    void cleanup()
    {
        form.reset();
        peer.reset();
        listener.reset();
        QCOMPARE(errorBox->texts(), std::vector<std::string>{});
        errorBox.reset();
    }

    void startsAtNothingAndShowsPiecesOnceAQuarterSecondAfter()
    {
        QCOMPARE(shown(), QString());
        connect1();
        QCOMPARE(shown(), QString("In 0 B, out 0 B"));
        QCOMPARE(tip(), QString("0 bytes received and 0 sent since Client 1 connected"));
        // Three pieces, each read on its own before the next is sent.
        const std::string pieces[] = {std::string(1000, 'a') + "<1>", std::string(500, 'b') + "<2>", "<3>"};
        std::size_t peerSent = 0;
        for (const std::string& piece : pieces) {
            QVERIFY(peer->send(piece));
            peerSent += piece.size();
            waitForPane(QString::fromStdString(piece.substr(piece.size() - 3)));
            clock->advance(20ms);
        }
        QCOMPARE(peerSent, std::size_t{1509});
        // 60 ms of the quarter second have gone: nothing is drawn before its end, then once.
        QStringList seen{shown()};
        QString last = shown();
        for (int ms = 60; ms < 600; ms += 10) {
            clock->advance(10ms);
            if (shown() != last)
                seen << QString("%1 ms: %2").arg(ms + 10).arg(last = shown());
        }
        QCOMPARE(seen, (QStringList{"In 0 B, out 0 B", "250 ms: In 1.50 kB, out 0 B"}));
        QCOMPARE(tip(), exact(peerSent, 0, "since Client 1 connected"));
    }

    void aSendTheConnectionTakesAtOnceIsCounted()
    {
        connect1();
        form->txtSend1->setText("hello");
        QTest::keyClick(form->txtSend1, Qt::Key_Return);
        const std::string arrived = peer->receive(7);
        QCOMPARE(arrived, std::string("hello\r\n"));
        clock->advance(249ms);
        QCOMPARE(shown(), QString("In 0 B, out 0 B"));
        clock->advance(1ms);
        QCOMPARE(shown(), QString("In 0 B, out 7 B"));
        QCOMPARE(tip(), exact(0, arrived.size(), "since Client 1 connected"));
    }

    void aBigSendThatWaitsForRoomCountsWhatTheSystemTook()
    {
        connect1();
        const std::string big(std::size_t{16} << 20, 'x');
        form->sC1->SendStr(big);
        QVERIFY(form->sC1->SendQueueBytes() > 0);  // the peer reads nothing yet: it waits for room
        clock->advance(250ms);
        // What the system took: no less than the peer's system has, nowhere near all of it.
        const std::uint64_t tookSoFar = form->sC1->BytesSent();
        QVERIFY(tookSoFar >= peer->arrived());
        QVERIFY(tookSoFar < big.size());
        QCOMPARE(tip(), exact(0, tookSoFar, "since Client 1 connected"));
        QCOMPARE(peer->receive(big.size(), 20000).size(), big.size());
        QTRY_COMPARE_WITH_TIMEOUT(form->sC1->SendQueueBytes(), std::size_t{0}, kWait);
        clock->advance(250ms);
        QCOMPARE(shown(), QString("In 0 B, out 16.7 MB"));
        QCOMPARE(tip(), exact(0, big.size(), "since Client 1 connected"));
    }

    void theLastCountsStayAfterTheEndAndANewConnectionStartsFromNothing()
    {
        connect1();
        QVERIFY(peer->send("0123456789"));
        peer->finishSending();
        // The end shows the counts at once, the bytes read just before it included.
        QTRY_VERIFY_WITH_TIMEOUT(!form->chkC1->isChecked(), kWait);
        QCOMPARE(shown(), QString("In 10 B, out 0 B"));
        QCOMPARE(tip(), exact(10, 0, "on Client 1's last connection"));
        clock->advance(1000ms);
        QCOMPARE(shown(), QString("In 10 B, out 0 B"));

        // A connect that fails leaves them as they were.
        testsupport::RefusingPort refusing;
        form->txtPortC1->setText(QString::number(refusing.port()));
        form->chkC1->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(form->mClient1->text().contains("Client 1 error"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!form->chkC1->isChecked(), kWait);
        clock->advance(1000ms);
        QCOMPARE(tip(), exact(10, 0, "on Client 1's last connection"));

        connect1();
        QCOMPARE(shown(), QString("In 0 B, out 0 B"));
        QVERIFY(peer->send("x"));
        waitForPane("x");
        clock->advance(250ms);
        QCOMPARE(tip(), exact(1, 0, "since Client 1 connected"));
        // Client 2 counts its own connection only.
        QCOMPARE(form->lblCountersC2->text(), QString());
    }

    void theShortTextFitsItsLabelUpToTheLargestCount()
    {
        // The widest figures of every unit, the widest digit in most faces, on both sides.
        const QLabel& label = *form->lblCountersC1;
        int widest = 0;
        QString widestText;
        for (std::uint64_t count = 888; count < std::numeric_limits<std::uint64_t>::max() / 10; count = count * 10 + 8) {
            const QString text = QString::fromStdString(base::shortInOutText(count, count));
            const int width = label.fontMetrics().horizontalAdvance(text);
            if (width > widest) {
                widest = width;
                widestText = text;
            }
        }
        qInfo("widest: '%s', %d px of %d", qPrintable(widestText), widest, label.contentsRect().width());
        QVERIFY2(widest <= label.contentsRect().width(),
                 qPrintable(QString("'%1' takes %2 px of %3").arg(widestText).arg(widest).arg(label.contentsRect().width())));
    }
};

}  // namespace

QTEST_MAIN(ClientCounters)
#include "tst_client_counters.moc"
