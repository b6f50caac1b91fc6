// What a connection is asked to send goes out whole and in the order asked, and what a send
// reports is what went: a line typed during a file send, a line typed during a repeat, "Sent"
// only once the peer has the bytes, a close that waits for them, exact counts when a send stops,
// a file that goes away in the middle of its send, datagrams at a chosen rate.
#include "app/TcpSrvForm.h"
#include "net/TWSocket.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "support/ErrorBoxCapture.h"
#include "support/LoopbackPeer.h"
#include "support/PaneLines.h"
#include "support/RawListener.h"
#include "support/RawUdpPeer.h"
#include "support/SettingsFolder.h"
#include "support/TestFile.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <chrono>
#include <memory>
#include <vector>

using testsupport::LoopbackPeer;
using namespace std::chrono_literals;

using testsupport::paneLines;

namespace {

constexpr int kWait = 10000;

// A file's bytes that tell every position apart, so a splice or a lost piece shows.
QByteArray numbered(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i / 4099) ^ (i * 31));
    return bytes;
}

// The count in "... stopped after 4.1 MiB (4259840 bytes): ..." or "... after 512 bytes: ...".
qint64 stoppedAfter(const QString& line)
{
    const QRegularExpression exact(R"(stopped after (?:[0-9.]+ [KMG]iB \(([0-9]+) bytes\)|([0-9]+) bytes?):)");
    const QRegularExpressionMatch m = exact.match(line);
    if (!m.hasMatch())
        return -1;
    return (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toLongLong();
}

// The bytes a size of the pane's lines stands for, at most ("256.5 KiB" is up to 256.55 KiB);
// -1 when it is none.
double mostBytesOf(const QString& size)
{
    const QRegularExpressionMatch m = QRegularExpression(R"(^([0-9.]+) (bytes?|KiB|MiB)$)").match(size);
    if (!m.hasMatch())
        return -1;
    const double unit = m.captured(2) == "KiB" ? 1024.0 : m.captured(2) == "MiB" ? 1024.0 * 1024 : 1.0;
    return (m.captured(1).toDouble() + (unit > 1 ? 0.05 : 0)) * unit;
}

}  // namespace

class TestSendOrder : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<testsupport::ErrorBoxCapture> errors;
    std::unique_ptr<TTcpSrvForm> form;
    std::unique_ptr<testsupport::RawListener> listener;
    std::unique_ptr<LoopbackPeer> peer;
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();

    void connectClient1()
    {
        listener = std::make_unique<testsupport::RawListener>();
        form->txtIPC1->setText("127.0.0.1");
        form->txtPortC1->setText(QString::number(listener->port()));
        form->chkC1->setChecked(true);
        peer = std::make_unique<LoopbackPeer>(listener->accept());
        QVERIFY(peer->valid());
        // A room on the peer's side of the usual size, whatever the system's defaults: what it does
        // not read soon stops being acknowledged. (Much smaller than one segment, and the window
        // would reopen only at the system's slow probes.)
        const int room = 64 * 1024;
        ::setsockopt(testsupport::native(peer->fd()), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&room),
                     sizeof room);
        QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsConnected, kWait);
    }
    // A file smaller than what the connection takes at once, to a peer that reads nothing yet:
    // all of it handed over, much of it not acknowledged.
    static constexpr int kHandedSize = 200 * 1024;
    QByteArray handOverWhatThePeerCannotTakeYet()
    {
        const QByteArray content = numbered(kHandedSize);
        form->sendField1->sendFile(writeFile("fw.bin", content));
        if (QTest::currentTestFailed())
            return {};
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(
                paneLines(form->mClient1).contains("Sending fw.bin: 200.0 KiB handed to the connection, waiting for the peer"),
                kWait);
        }();
        return content;
    }
    QString writeFile(const char* name, const QByteArray& bytes) { return testsupport::writeTestFile(*tmp, name, bytes); }
    void typeAndReturn(const QString& text)
    {
        form->txtSend1->setText(text);
        QTest::keyClick(form->txtSend1, Qt::Key_Return);
    }
    QString lastLine() { return paneLines(form->mClient1).last(); }
    // Whether the system tells what the peer acknowledged (Linux does; where it does not, only
    // what the connection took from the program is known).
    bool peerAcknowledgementsKnown() { return form->sC1->Delivered().acknowledged; }
    // The peer takes nothing until the connection holds bytes the system has no room for.
    void waitUntilTheConnectionIsFull()
    {
        QTRY_VERIFY_WITH_TIMEOUT(form->sC1->SendQueueBytes() > 0, kWait);
    }

private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        testsupport::useSettingsFolder(tmp->filePath("config"));
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
        form = std::make_unique<TTcpSrvForm>();
        form->show();
        now = std::chrono::steady_clock::now();
        form->sendField1->setClock([this] { return now; });
    }
    void cleanup()
    {
        form.reset();
        peer.reset();
        listener.reset();
        errors.reset();
    }

    void aLineTypedDuringAFileSendIsRefusedAndTheFileGoesWhole()
    {
        const QByteArray content = numbered(10 * 1024 * 1024);
        const QString path = writeFile("fw.bin", content);
        connectClient1();
        form->sendField1->sendFile(path);
        waitUntilTheConnectionIsFull();
        typeAndReturn("MARK");
        QCOMPARE(lastLine(), QString("Not sent: fw.bin is still being sent"));
        QCOMPARE(form->txtSend1->text(), QString("MARK"));
        const std::string got = peer->receive(static_cast<std::size_t>(content.size()), 30000);
        QCOMPARE(got.size(), static_cast<std::size_t>(content.size()));
        QVERIFY(QByteArray::fromStdString(got) == content);
        QTRY_VERIFY_WITH_TIMEOUT(!form->sendField1->sendingFile(), kWait);
        QVERIFY2(lastLine().startsWith("Sent fw.bin: 10.0 MiB "), qPrintable(lastLine()));
        // Once the file has gone, the line goes, after it.
        typeAndReturn("MARK");
        QCOMPARE(peer->receive(6), std::string("MARK\r\n"));
        QCOMPARE(peer->receiveFor(100), std::string());
    }

    void aRepeatGoesOnAfterALineTypedDuringIt()
    {
        const std::string repeated = std::string(9999, 'r') + "\r\n";
        connectClient1();
        form->txtSend1->setText(QString::fromStdString(std::string(9999, 'r')));
        form->sendField1->startRepeat(1ms, 0);
        now += 60s;  // far more sends fall due than the connection takes
        waitUntilTheConnectionIsFull();
        typeAndReturn("MARK");
        // The peer reads again: MARK comes between two whole repeats, and the repeat goes on.
        std::string got = peer->receiveUntil("MARK\r\n", 30000);
        QVERIFY2(got.size() >= 6 && got.compare(got.size() - 6, 6, "MARK\r\n") == 0,
                 qPrintable(QString("MARK never came in %1 bytes").arg(got.size())));
        const std::size_t before = got.size() - 6;
        QCOMPARE(before % repeated.size(), std::size_t{0});
        QCOMPARE(got.substr(0, before), [&] {
            std::string whole;
            for (std::size_t i = 0; i < before / repeated.size(); ++i)
                whole += repeated;
            return whole;
        }());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(peer->receive(repeated.size(), kWait), repeated);
        QVERIFY(form->sendField1->repeating());
        form->sendField1->stopRepeat();
        QVERIFY2(lastLine().startsWith("Repeat stopped after "), qPrintable(lastLine()));
    }

    void sentIsSaidOnceThePeerHasEveryByteAndUntickingWaitsForThem()
    {
        connectClient1();
        if (!peerAcknowledgementsKnown()) {
            // All the program can tell is that the connection took every byte.
            const QByteArray content = numbered(kHandedSize);
            form->sendField1->sendFile(writeFile("fw.bin", content));
            QCOMPARE(QByteArray::fromStdString(peer->receive(static_cast<std::size_t>(content.size()))), content);
            QTRY_VERIFY_WITH_TIMEOUT(!form->sendField1->sendingFile(), kWait);
            QVERIFY2(lastLine().startsWith("Sent fw.bin: 200.0 KiB handed to the connection in "), qPrintable(lastLine()));
            return;
        }
        // The peer reads nothing yet: the file is handed over, not sent.
        const QByteArray content = handOverWhatThePeerCannotTakeYet();
        QVERIFY(form->sendField1->sendingFile());
        QVERIFY(!lastLine().startsWith("Sent"));
        // Unticking waits for the peer, the box ticked meanwhile.
        form->chkC1->setChecked(false);
        QVERIFY2(lastLine().startsWith("Client 1 closes once the peer has the ") &&
                     lastLine().endsWith(" still on its way (at most 10 s; untick Connect again to close at once)"),
                 qPrintable(lastLine()));
        QVERIFY(form->chkC1->isChecked());
        QCOMPARE(form->sC1->State(), wsConnected);
        QCOMPARE(QByteArray::fromStdString(peer->receive(static_cast<std::size_t>(content.size()))), content);
        QTRY_VERIFY_WITH_TIMEOUT(!form->chkC1->isChecked(), kWait);
        QCOMPARE(form->sC1->State(), wsClosed);
        const QStringList lines = paneLines(form->mClient1);
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Sent fw.bin: 200.0 KiB in "); }));
        VORNIC_COMPARE_ENDING(peer->waitForEnding(), LoopbackPeer::Ending::Reset);
    }

    void onceTheFileIsHandedOverTheLinesSayWhatThePeerHas()
    {
        connectClient1();
        if (!peerAcknowledgementsKnown())
            QSKIP("the system does not tell what the peer acknowledged, so nothing waits for the peer");
        const QByteArray content = handOverWhatThePeerCannotTakeYet();
        // Seconds pass, a second for each few looks, while the peer reads nothing: no line reads
        // as if the file were being sent again, and none says what the one before it said.
        const auto until = now + 5s;
        QVERIFY(QTest::qWaitFor([&] {
            now += 100ms;
            return now >= until;
        }, kWait));
        const QStringList lines = paneLines(form->mClient1);
        const QStringList after =
            lines.mid(lines.indexOf("Sending fw.bin: 200.0 KiB handed to the connection, waiting for the peer") + 1);
        QVERIFY2(!after.isEmpty(), qPrintable(lines.join('\n')));
        for (qsizetype i = 0; i < after.size(); ++i) {
            QVERIFY2(after[i].startsWith("Sending fw.bin: the peer has ") && after[i].endsWith(" of 200.0 KiB"),
                     qPrintable(after[i]));
            QVERIFY2(i == 0 || after[i] != after[i - 1], qPrintable(after.join('\n')));
        }
        QCOMPARE(QByteArray::fromStdString(peer->receive(static_cast<std::size_t>(content.size()))), content);
        QTRY_VERIFY_WITH_TIMEOUT(lastLine().startsWith("Sent fw.bin: 200.0 KiB in "), kWait);
        // Said once, also when the connection has taken what it held meanwhile.
        QCOMPARE(paneLines(form->mClient1).count("Sending fw.bin: 200.0 KiB handed to the connection, waiting for the peer"), 1);
    }

    void aSecondUntickOrTheTimeUpClosesAtOnce_data()
    {
        QTest::addColumn<bool>("untickAgain");
        QTest::newRow("unticked again") << true;
        QTest::newRow("10 s passed") << false;
    }
    void aSecondUntickOrTheTimeUpClosesAtOnce()
    {
        QFETCH(bool, untickAgain);
        connectClient1();
        if (!peerAcknowledgementsKnown())
            QSKIP("the system does not tell what the peer acknowledged, so a close waits only for its own queue");
        handOverWhatThePeerCannotTakeYet();
        form->chkC1->setChecked(false);
        QVERIFY(form->chkC1->isChecked());
        QString closing = "Client 1 closed at once with ";
        if (untickAgain) {
            form->chkC1->setChecked(false);
        } else {
            now += 9999ms;
            QTest::qWait(60);  // a few looks at the connection: not yet
            QCOMPARE(form->sC1->State(), wsConnected);
            now += 1ms;
            QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsClosed, kWait);
            closing = "Client 1 closed after 10 s with ";
        }
        QVERIFY(!form->chkC1->isChecked());
        QCOMPARE(form->sC1->State(), wsClosed);
        const QStringList lines = paneLines(form->mClient1);
        QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
                     return l.startsWith(closing) && l.endsWith(" the peer had not acknowledged");
                 }),
                 qPrintable(lines.join('\n')));
        VORNIC_COMPARE_ENDING(peer->waitForEnding(), LoopbackPeer::Ending::Reset);
    }

    void closingTheWindowWaitsForThePeerOnce()
    {
        connectClient1();
        if (!peerAcknowledgementsKnown())
            QSKIP("the system does not tell what the peer acknowledged, so a close waits only for its own queue");
        const QByteArray content = handOverWhatThePeerCannotTakeYet();
        QVERIFY(!form->close());
        QVERIFY2(lastLine().endsWith("(at most 10 s; close the window again to close at once)"), qPrintable(lastLine()));
        QVERIFY(form->isVisible());
        QCOMPARE(QByteArray::fromStdString(peer->receive(static_cast<std::size_t>(content.size()))), content);
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), kWait);

        // A second close does not wait.
        form = std::make_unique<TTcpSrvForm>();
        form->show();
        connectClient1();
        handOverWhatThePeerCannotTakeYet();
        QVERIFY(!form->close());
        QVERIFY(form->close());
    }

    void aStoppedFileSendCountsWhatWentExactly()
    {
        const QByteArray content = numbered(32 * 1024 * 1024);
        const QString path = writeFile("big.bin", content);
        connectClient1();
        form->sendField1->sendFile(path);
        waitUntilTheConnectionIsFull();
        form->sendField1->cancelFile();
        const QString line = lastLine();
        QVERIFY2(line.startsWith("Sending " + QDir::toNativeSeparators(path) + " stopped after ") &&
                     line.endsWith(": canceled by the user"),
                 qPrintable(line));
        // Everything handed to the connection still reaches the peer: the count says so.
        std::string got;
        for (std::string more; !(more = peer->receiveFor(300)).empty();)
            got += more;
        QCOMPARE(static_cast<qint64>(got.size()), stoppedAfter(line));
        QCOMPARE(QByteArray::fromStdString(got), content.left(static_cast<qsizetype>(got.size())));
    }

    // Progress is said once a second of the send's clock, however often the connection takes more
    // meanwhile: a line for every piece would bury the pane.
    void progressComesOnceASecondOfTheSendsClock()
    {
        const QByteArray content = numbered(64 * 1024 * 1024);
        connectClient1();
        form->sendField1->sendFile(writeFile("big.bin", content));
        waitUntilTheConnectionIsFull();
        const QRegularExpression progress("^Sending big.bin: .* of 64.0 MiB$");
        const auto said = [&] { return paneLines(form->mClient1).filter(progress).size(); };
        // The peer reads a little at a time, for longer than the send looks at its clock, while
        // the clock stands still.
        std::size_t got = 0;
        std::vector<char> piece(32 * 1024);
        const auto readAWhile = [&] {
            QElapsedTimer reading;
            reading.start();
            return QTest::qWaitFor([&] {
                short ready = 0;
                if (testsupport::rawPoll(peer->fd(), testsupport::kRawIn, 0, ready) > 0) {
                    const long n = testsupport::rawRecv(peer->fd(), piece.data(), piece.size());
                    got += n > 0 ? static_cast<std::size_t>(n) : 0;
                }
                return reading.elapsed() >= 400;
            }, kWait);
        };
        const qsizetype before = said();
        QVERIFY(readAWhile());
        QCOMPARE(said(), before);
        now += 1s;
        QTRY_COMPARE_WITH_TIMEOUT(said(), before + 1, kWait);
        QVERIFY(readAWhile());
        QCOMPARE(said(), before + 1);
        QVERIFY(got > 0 && got < static_cast<std::size_t>(content.size()));
    }

    void aConnectionThatEndsCountsWhatThePeerHad()
    {
        const QByteArray content = numbered(32 * 1024 * 1024);
        const QString path = writeFile("big.bin", content);
        connectClient1();
        form->sendField1->sendFile(path);
        waitUntilTheConnectionIsFull();
        const std::string read = peer->receive(1024 * 1024);
        QCOMPARE(read.size(), std::size_t{1024 * 1024});
        peer->reset();
        QTRY_VERIFY_WITH_TIMEOUT(!form->sendField1->sendingFile(), kWait);
        const QString line = lastLine();
        QVERIFY2(line.endsWith(": the connection ended"), qPrintable(line));
        // At least what the peer read; never what the peer's system had no room for.
        QVERIFY2(stoppedAfter(line) >= 1024 * 1024 && stoppedAfter(line) < content.size() / 2, qPrintable(line));
    }

    void aFileThatGoesAwayStopsItsSendWithoutItsOldContent()
    {
        const QByteArray content = numbered(32 * 1024 * 1024);
        const QString path = writeFile("going.bin", content);
        connectClient1();
        form->sendField1->sendFile(path);
        waitUntilTheConnectionIsFull();
        QVERIFY(QFile::rename(path, tmp->filePath("gone.bin")));
        std::string got;
        for (std::string more; !(more = peer->receiveFor(300)).empty();)
            got += more;
        QTRY_VERIFY_WITH_TIMEOUT(!form->sendField1->sendingFile(), kWait);
        const QString line = lastLine();
        QVERIFY2(line.endsWith(": the file is no longer there"), qPrintable(line));
        QCOMPARE(static_cast<qint64>(got.size()), stoppedAfter(line));
        QVERIFY(got.size() < static_cast<std::size_t>(content.size()));
    }

    // Unticking Connect or closing the window while a file or a repeat is still being sent stops it
    // first, with its line, and the close then waits only for what the connection already held:
    // the peer gets exactly what the stop line counts (or, where the time ran out, that less what
    // the close line says the peer had not acknowledged), and nothing of the file or the repeat
    // after it.
    void aCloseStopsAFileOrARepeatAndWaitsOnlyForWhatWasOnItsWay_data()
    {
        QTest::addColumn<bool>("byWindow");
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("peerReads");
        for (bool byWindow : {false, true})
            for (bool file : {true, false})
                for (bool peerReads : {true, false})
                    QTest::addRow("%s, %s, the peer %s", byWindow ? "window closed" : "unticked",
                                  file ? "file" : "repeat", peerReads ? "reads" : "never reads")
                        << byWindow << file << peerReads;
    }
    void aCloseStopsAFileOrARepeatAndWaitsOnlyForWhatWasOnItsWay()
    {
        QFETCH(bool, byWindow);
        QFETCH(bool, file);
        QFETCH(bool, peerReads);
        const QByteArray content = numbered(32 * 1024 * 1024);
        const std::string repeated = std::string(9999, 'r') + "\r\n";
        connectClient1();
        const bool acknowledgementsKnown = peerAcknowledgementsKnown();
        if (!peerReads && !acknowledgementsKnown)
            QSKIP("the system does not tell what the peer acknowledged, so a close waits only for its own queue");
        QString path;
        if (file) {
            path = writeFile("big.bin", content);
            form->sendField1->sendFile(path);
        } else {
            form->txtSend1->setText(QString::fromStdString(std::string(9999, 'r')));
            form->sendField1->startRepeat(1ms, 0);
            now += 60s;  // far more sends fall due than the connection takes
        }
        waitUntilTheConnectionIsFull();
        // What the peer's system holds already, unread: all that has left the connection's way.
        std::vector<char> peek(4 * 1024 * 1024);
        const long heldByThePeer = testsupport::rawPeek(peer->fd(), peek.data(), peek.size());
        QVERIFY(heldByThePeer >= 0);

        if (byWindow)
            QVERIFY(!form->close());
        else
            form->chkC1->setChecked(false);
        const QStringList atTheClose = paneLines(form->mClient1);
        QCOMPARE(atTheClose.size() >= 2, true);
        const QString stopLine = atTheClose[atTheClose.size() - 2];
        const QString waitLine = atTheClose.last();
        const QString why = ": the connection was closed by the user";
        qint64 handed = -1;
        if (file) {
            QVERIFY2(stopLine.startsWith("Sending " + QDir::toNativeSeparators(path) + " stopped after ") &&
                         stopLine.endsWith(why),
                     qPrintable(atTheClose.join('\n')));
            handed = stoppedAfter(stopLine);
        } else {
            const QRegularExpressionMatch m = QRegularExpression("^Repeat stopped after ([0-9]+) sent" + why + "$").match(stopLine);
            QVERIFY2(m.hasMatch(), qPrintable(atTheClose.join('\n')));
            handed = m.captured(1).toLongLong() * static_cast<qint64>(repeated.size());
        }
        QVERIFY(handed > 0 && handed < content.size() / 2);
        const QRegularExpressionMatch waits =
            QRegularExpression(R"(^Client 1 closes once the peer has the (.+) still on its way \(at most 10 s; )"
                               "(untick Connect|close the window) again to close at once\\)$")
                .match(waitLine);
        QVERIFY2(waits.hasMatch(), qPrintable(waitLine));
        const double onTheirWay = mostBytesOf(waits.captured(1));
        QVERIFY2(onTheirWay > 0, qPrintable(waitLine));
        QCOMPARE(form->sendField1->sendingFile() || form->sendField1->repeating(), false);

        // The close is made once the peer has what was on its way, or the time is up; the window's
        // close takes the connections with it as the program ends.
        const auto closed = [&] { return byWindow ? !form->isVisible() : form->sC1->State() == wsClosed; };
        if (peerReads) {
            QVERIFY(testsupport::readTogether({peer.get()}, closed, kWait));
        } else {
            now += 10s;
            QTRY_VERIFY_WITH_TIMEOUT(closed(), kWait);
        }
        QCOMPARE(form->chkC1->isChecked(), byWindow);
        const QStringList lines = paneLines(form->mClient1);
        if (byWindow)
            form.reset();
        QCOMPARE(peer->waitForEnding(kWait) != LoopbackPeer::Ending::None, true);
        qint64 expected = handed;
        if (!peerReads) {
            const QString closedLine = lines.last();
            QVERIFY2(closedLine.startsWith("Client 1 closed after 10 s with ") &&
                         closedLine.endsWith(" the peer had not acknowledged"),
                     qPrintable(closedLine));
            const QRegularExpressionMatch left =
                QRegularExpression(R"( with (?:[0-9.]+ [KMG]iB \(([0-9]+) bytes\)|([0-9]+) bytes?) the peer)").match(closedLine);
            QVERIFY2(left.hasMatch(), qPrintable(closedLine));
            expected -= (left.captured(1).isEmpty() ? left.captured(2) : left.captured(1)).toLongLong();
        }
        const std::string got = peer->receiveFor(0);
        // Where the system tells nothing of the peer, the close waits for the program's own queue
        // only, and the reset throws away what the system still held.
        if (acknowledgementsKnown)
            QCOMPARE(static_cast<qint64>(got.size()), expected);
        else
            QVERIFY(static_cast<qint64>(got.size()) <= expected);
        // No more than was on its way at the close, as the line said. Where the system tells
        // nothing of the peer, the line can name only the program's own queue, and the system's
        // send buffer (megabytes on wine's host sockets) comes on top: there the count above, no
        // more than the stop line's, is what shows that nothing of the send followed the close.
        if (acknowledgementsKnown)
            QVERIFY2(static_cast<double>(got.size()) - static_cast<double>(heldByThePeer) <= onTheirWay,
                     qPrintable(QString("%1 bytes came after the close, %2 were on their way")
                                    .arg(static_cast<qint64>(got.size()) - heldByThePeer)
                                    .arg(waits.captured(1))));
        if (file)
            QCOMPARE(QByteArray::fromStdString(got), content.left(static_cast<qsizetype>(got.size())));
        else
            QCOMPARE(got, [&] {
                std::string whole;
                while (whole.size() < got.size())
                    whole += repeated;
                return whole.substr(0, got.size());
            }());
        // The stop line was the send's last.
        QCOMPARE(std::count_if(lines.begin(), lines.end(),
                               [](const QString& l) { return l.startsWith("Sending big.bin:") || l.startsWith("Sent"); }),
                 std::count_if(atTheClose.begin(), atTheClose.end(), [](const QString& l) { return l.startsWith("Sending big.bin:"); }));
    }

    void datagramsOfAFileGoAtTheChosenRate()
    {
        RawUdpPeer board;
        form->udpSendField->setClock([this] { return now; });
        form->txtUDPIP->setText("127.0.0.1");
        form->txtUDPport->setText(QString::number(board.port()));
        form->txtUDPportC->setText("0");
        form->Button3->click();
        QByteArray content;
        for (int i = 0; i < 100; ++i)
            content += QByteArray::number(i).rightJustified(4, '0');
        const QString path = writeFile("table.bin", content);
        form->udpSendField->sendFile(path, sending::DatagramRequest{4, 20});
        // One a twentieth of a second, counted on the field's clock: one now, twenty more a second on.
        QCOMPARE(board.nextBytes(), std::string("0000"));
        QCOMPARE(board.nextBytes(200), std::string("<nothing arrived>"));
        now += 1s;
        for (int i = 1; i <= 20; ++i)
            QCOMPARE(board.nextBytes(), QByteArray::number(i).rightJustified(4, '0').toStdString());
        QCOMPARE(board.nextBytes(200), std::string("<nothing arrived>"));
        now += 4s;
        for (int i = 21; i < 100; ++i)
            QCOMPARE(board.nextBytes(), QByteArray::number(i).rightJustified(4, '0').toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(!form->udpSendField->sendingFile(), kWait);
        QVERIFY2(paneLines(form->mUDP).last().startsWith("Sent table.bin: 400 bytes (100 datagrams) in "),
                 qPrintable(paneLines(form->mUDP).last()));
    }
};

QTEST_MAIN(TestSendOrder)
#include "tst_send_order.moc"
