// Each session's counts of bytes each way, against raw peers that count what they sent and
// received: its entry's tool tip in the session list, and the box's own while it is chosen.
#include "ServerFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>

#include <cstdint>

namespace {

using testsupport::LoopbackPeer;
using servertest::kBanner;
using servertest::kProbeReply;

constexpr int kWait = 5000;

QString counts(std::uint64_t received, std::uint64_t sent)
{
    return QString("%1 bytes received and %2 sent since it connected").arg(received).arg(sent);
}

}  // namespace

class SessionCounters : public servertest::ServerTest {
    Q_OBJECT

    QComboBox& box() { return *server->form->cmbSessions; }
    QString entryTip(int row) { return box().itemData(row, Qt::ToolTipRole).toString(); }
    // The box's tool tip as the user's pointer resting on it asks for it.
    QString boxTip()
    {
        QHelpEvent ask(QEvent::ToolTip, QPoint(4, 4), box().mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(&box(), &ask);
        return box().toolTip();
    }

private slots:
    void eachSessionsEntryAndTheChosenOnesBoxTellItsCounts()
    {
        const QString hint = box().toolTip();
        LoopbackPeer first;
        LoopbackPeer second;
        QVERIFY(server->connect(first));
        QVERIFY(server->connect(second));
        QTRY_COMPARE_WITH_TIMEOUT(box().count(), 3, kWait);

        // The first peer's line comes in two pieces; the reply is all it gets after the banner.
        const std::string pieces[] = {"pro", "be\r\n"};
        std::uint64_t firstSent = 0;
        for (const std::string& piece : pieces) {
            QVERIFY(first.send(piece));
            firstSent += piece.size();
            QCoreApplication::processEvents();
        }
        QCOMPARE(first.receive(kProbeReply.size()), kProbeReply);
        const std::uint64_t firstReceived = kBanner.size() + kProbeReply.size();
        QTRY_COMPARE_WITH_TIMEOUT(entryTip(1), counts(firstSent, firstReceived), kWait);
        QCOMPARE(entryTip(2), counts(0, kBanner.size()));
        QCOMPARE(entryTip(0), QString());

        // With "All sessions" chosen the box's tip is its hint alone; with one session, its counts too.
        QCOMPARE(boxTip(), hint);
        emit box().activated(2);
        QCOMPARE(boxTip(), hint + "\n" + counts(0, kBanner.size()));
        QVERIFY(second.send("x\r\n"));
        QCOMPARE(second.receive(std::string("Unknown command: 'x'\r\n").size()), std::string("Unknown command: 'x'\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(boxTip(), hint + "\n" + counts(3, kBanner.size() + 22), kWait);
    }
};

QTEST_MAIN(SessionCounters)
#include "tst_session_counters.moc"
