// The serial port as a target of the send machinery, against a pseudo-terminal: what it counts
// received and sent against what the far end has, a file send paced by the port, and the exact
// count a file send stopped by the device's end says.
#include "panes/LogPane.h"
#include "sending/FileSend.h"
#include "sending/SendReport.h"
#include "serial/SerialChannel.h"
#include "support/PaneLines.h"
#include "support/PseudoTerminal.h"
#include "support/TestBytes.h"
#include "support/TestFile.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using serial::SerialChannel;
using testsupport::PseudoTerminal;

namespace {

// The longest wait for a QTRY check, in milliseconds; a check that comes true earlier ends its
// wait at once.
constexpr int kWait = 20000;

// The page's side: a pane, the system's port, the channel over both, what was read.
struct Page {
    // Members are built from top to bottom and destroyed in reverse. The channel is built over the
    // pane and attached to the device, so both have to stand before it.
    panes::LogPane pane;
    std::unique_ptr<serial::SerialDevice> device = serial::makeSystemSerialDevice();
    SerialChannel channel{pane};
    QByteArray read;
    // The hooks start empty and are tested before each call, so only a test with a file send has
    // to set them.
    std::function<void()> onTaken;
    std::function<void()> onGone;

    Page()
    {
        channel.attach(device.get());
        // The first handler reads in pieces of 4096 bytes until read gives 0, so whatever goes
        // beyond one piece is fetched in the same call. The other two pass the news on to the
        // hooks.
        channel.setHandlers({[this] {
                                 char room[4096];
                                 while (const std::size_t got = channel.read(room, sizeof room))
                                     read.append(room, static_cast<qsizetype>(got));
                             },
                             [this](std::uint64_t) {
                                 if (onTaken)
                                     onTaken();
                             },
                             [this](const std::string&) {
                                 if (onGone)
                                     onGone();
                             }});
    }
    bool open(const PseudoTerminal& pty)
    {
        std::string why;
        return channel.open(pty.slavePath(), {}, why);
    }
    bool send(const QByteArray& bytes)
    {
        std::string why;
        return channel.send(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), why);
    }
};

// A copy of the delivery's three fields with an equality, so that one QCOMPARE checks them
// together.
struct Delivered {
    std::uint64_t handed, reached;
    bool ended;
    bool operator==(const Delivered&) const = default;
};
Delivered delivered(const SerialChannel& channel)
{
    const net::Delivery d = channel.delivery();
    return {d.handed, d.reached, d.ended};
}
// QCOMPARE finds this overload through the namespace of its argument, so it has to stay next to
// Delivered. The text is allocated by QTest::toString and is the caller's to free.
char* toString(const Delivered& d)
{
    return QTest::toString(QString("handed %1, reached %2%3").arg(d.handed).arg(d.reached).arg(d.ended ? ", ended" : ""));
}
}  // namespace

namespace serial {
// Counts belongs to SerialChannel, so the lookup goes to namespace serial; in the unnamed
// namespace above, this overload would not be found that way.
char* toString(const SerialChannel::Counts& c)
{
    return QTest::toString(QString("received %1, sent %2").arg(c.received).arg(c.sent));
}
}  // namespace serial

class TestSerialChannel : public QObject {
    Q_OBJECT

private slots:
    void itCountsWhatThePeerSentAndWhatItHas()
    {
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        Page page;
        QVERIFY(page.open(pty));
        // The two directions have different lengths, so received and sent can't be swapped
        // unnoticed.
        const QByteArray in = testsupport::numberedBytes(3001, 1);
        const QByteArray out = testsupport::numberedBytes(70000, 2);
        pty.send(in);
        // Two writes, 5 and 69995 bytes, with no wait between them, must come out as one stream in
        // order.
        QVERIFY(page.send(out.first(5)));
        QVERIFY(page.send(out.sliced(5)));
        QTRY_COMPARE_WITH_TIMEOUT(pty.received().size(), out.size(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(page.read.size(), in.size(), kWait);
        QVERIFY(pty.received() == out);
        QVERIFY(page.read == in);
        // This waits rather than compares at once, because the far end can have the last bytes
        // before the channel has counted them.
        QTRY_COMPARE_WITH_TIMEOUT(page.channel.counts(), (SerialChannel::Counts{3001, 70000}), kWait);
        QCOMPARE(delivered(page.channel), (Delivered{70000, 70000, false}));
        QCOMPARE(page.channel.waiting(), std::size_t(0));

        // Closed, the counts stand as they were; opened again, they start from nothing.
        page.channel.close();
        // Closing changes only the ended flag; both byte counts keep their values.
        QCOMPARE(delivered(page.channel), (Delivered{70000, 70000, true}));
        QCOMPARE(page.channel.counts(), (SerialChannel::Counts{3001, 70000}));
        std::string why;
        QCOMPARE(page.channel.send("late", why), false);
        QCOMPARE(why, std::string("the port is not open"));
        // The refused "late" isn't added to what was handed over: still 70000, not 70004.
        QCOMPARE(delivered(page.channel).handed, std::uint64_t(70000));
        QVERIFY(page.open(pty));
        QCOMPARE(page.channel.counts(), (SerialChannel::Counts{0, 0}));
        QCOMPARE(delivered(page.channel), (Delivered{0, 0, false}));
        QVERIFY(page.send("again"));
        QTRY_COMPARE_WITH_TIMEOUT(page.channel.counts(), (SerialChannel::Counts{0, 5}), kWait);
        // Only the last five bytes are compared, because the pseudo-terminal still holds the 70000
        // from before the reopening.
        QTRY_COMPARE_WITH_TIMEOUT(pty.received().right(5), QByteArray("again"), kWait);
    }

    void itsLinesGoToThePane()
    {
        Page page;
        // The port is never opened here: a report reaches the pane without one.
        page.channel.report("Repeat done: 3 sent");
        QCOMPARE(testsupport::paneLines(&page.pane), QStringList{"Repeat done: 3 sent"});
    }

    void aFileSendIsPacedByThePort_data()
    {
        QTest::addColumn<int>("baud");
        // The most bytes that may wait in the channel. At ten bits a byte, 115200 baud carries
        // 11520 bytes a second, so two seconds are 23040, and 9600 baud gives 1920. At 3000000
        // baud two seconds would be 600000 bytes, so the fixed limit of 320 KiB, 327680 bytes,
        // holds instead.
        QTest::addColumn<int>("mostWaiting");
        // About two seconds of the line: ten bits a byte.
        QTest::newRow("115200 baud") << 115200 << 2 * 11520;
        QTest::newRow("9600 baud") << 9600 << 2 * 960;
        // A fast line holds what a network connection does: 256 KiB and a piece of 64 KiB.
        QTest::newRow("3000000 baud") << 3000000 << 320 * 1024;
    }

    void aFileSendIsPacedByThePort()
    {
        // A far end that takes nothing holds the file back in the file, not in memory, and a
        // stop then ends the send soon.
        QFETCH(int, baud);
        QFETCH(int, mostWaiting);
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // 3 MiB is more than nine times the highest limit in the rows, so a send that read the
        // whole file ahead would show at once.
        const QByteArray file = testsupport::numberedBytes(3 * 1024 * 1024, 3);
        const QString path = testsupport::writeTestFile(dir, "blob.bin", file);
        QVERIFY(!path.isEmpty());
        Page page;
        std::string why;
        QVERIFY(page.channel.open(pty.slavePath(), {baud, 8, serial::Parity::None, serial::StopBits::One,
                                                    serial::FlowControl::None},
                                  why));
        pty.setReading(false);
        QStringList lines;
        bool ended = false;
        sending::FileSend send(path, [&](const std::string& line) { lines << QString::fromStdString(line); },
                               [&] { ended = true; });
        // This link carries the port's pace back to the file send: news of bytes taken by the
        // device reaches dataTaken.
        page.onTaken = [&] { send.dataTaken(); };
        send.startStream(page.channel);
        // The peak counts, not the last value, so the amount is looked at right after the start
        // and again after each short turn of the event loop.
        std::size_t most = page.channel.waiting();
        for (int turn = 0; turn < 100; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            most = std::max(most, page.channel.waiting());
        }
        // The lower bound keeps the test from passing because hardly anything was sent: at 115200
        // baud more than 5760 bytes must have waited at some time.
        QVERIFY(most > std::size_t(mostWaiting) / 4);
        QVERIFY2(most <= std::size_t(mostWaiting), qPrintable(QString::number(most)));
        // Less than half the file, 1572864 bytes, may have left it while the far end takes
        // nothing.
        QVERIFY(page.channel.delivery().handed < std::uint64_t(file.size()) / 2);
        QCOMPARE(ended, false);

        pty.setReading(true);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
        QVERIFY(pty.received() == file);
        QCOMPARE(page.channel.counts().sent, std::uint64_t(file.size()));
        QVERIFY2(lines.back().startsWith("Sent blob.bin: 3.0 MiB"), qPrintable(lines.back()));
    }

    void aFileSendTheDeviceEndsSaysExactlyWhatWent()
    {
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray file = testsupport::numberedBytes(2 * 1024 * 1024, 4);
        const QString path = testsupport::writeTestFile(dir, "image.bin", file);
        QVERIFY(!path.isEmpty());
        Page page;
        QVERIFY(page.open(pty));
        QStringList lines;
        bool ended = false;
        sending::FileSend send(path, [&](const std::string& line) { lines << QString::fromStdString(line); },
                               [&] { ended = true; });
        page.onTaken = [&] { send.dataTaken(); };
        // With this hook the end of the device reaches the file send, which then writes its last
        // line and ends.
        page.onGone = [&] { send.connectionEnded(); };
        // The far end takes what the line holds now and then; after its last take it goes, and
        // what it has is exactly what the device took.
        pty.setReading(false);
        send.startStream(page.channel);
        for (int take = 0; take < 4; ++take) {
            std::uint64_t taken = 0;
            // Waits until the sent count has stood still for 20 turns in a row, so the line has
            // taken what it can before the far end reads. Any change sets still back to 0.
            for (int still = 0; still < 20;) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                const std::uint64_t now = page.channel.counts().sent;
                still = now == taken ? still + 1 : 0;
                taken = now;
            }
            pty.readNow();
        }
        // No turn of the event loop runs between the last reads and the close, so the channel gets
        // no turn to write bytes that the far end would never see.
        pty.readNow();
        pty.closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(ended, kWait);
        const qsizetype had = pty.received().size();
        // The far end must have less than the file, or the send wasn't cut short and the message
        // below would prove nothing.
        QVERIFY(had < file.size());
        QVERIFY(pty.received() == file.first(had));
        // The line has to name the bytes the far end holds, not the larger amount already handed
        // to the channel, and it gives them both as a rounded size and as an exact count.
        QCOMPARE(lines.back(), QString("Sending %1 stopped after %2 (%3 bytes): the port closed")
                                   .arg(path, QString::fromStdString(sending::sizeText(std::uint64_t(had))))
                                   .arg(had));
    }
};

QTEST_MAIN(TestSerialChannel)
#include "tst_serial_channel.moc"
