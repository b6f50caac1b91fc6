// The system's serial port against a pseudo-terminal: the bytes both ways, the line's set-up as
// the terminal layer holds it, the reasons an open is refused, the device going away, and the
// modem calls a pseudo-terminal has no lines for.
#include "serial/SerialDevice.h"
#include "support/PseudoTerminal.h"
#include "support/TestBytes.h"
#include "support/TestFile.h"
#include "support/UnprivilegedScope.h"

#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

using serial::FlowControl;
using serial::Parity;
using serial::PortSettings;
using serial::StopBits;
using testsupport::PseudoTerminal;

// Lets PortSettings travel in a QVariant, which the data column and QFETCH need. The macro has to
// stand at global scope, so it can't move into the unnamed namespace below.
Q_DECLARE_METATYPE(PortSettings)

namespace {

// The longest wait for a QTRY check, in milliseconds; the tests that move megabytes use 60000
// instead.
constexpr int kWait = 10000;

// A device with handlers that record what it told.
struct Watched {
    std::unique_ptr<serial::SerialDevice> device = serial::makeSystemSerialDevice();
    QByteArray read;
    std::uint64_t taken = 0;
    std::vector<std::string> gone;
    // When off, the news of arrived bytes is ignored and they stay in the device, as with a page
    // that has stopped reading. Turning it on reads nothing by itself, so readAll has to be called
    // once by hand.
    bool readAsItComes = true;

    Watched()
    {
        // The handlers hold this object's address, so a Watched has to stay where it was built.
        // taken adds up over all calls, while gone keeps each message, so a test can check that an
        // end was told exactly once.
        device->setHandlers({[this] {
                                 if (readAsItComes)
                                     readAll();
                             },
                             [this](std::uint64_t bytes) { taken += bytes; },
                             [this](const std::string& why) { gone.push_back(why); }});
    }
    void readAll()
    {
        // Reading goes on until the device gives 0, so one call empties it even when more than
        // 4096 bytes are there.
        char room[4096];
        while (const std::size_t got = device->read(room, sizeof room))
            read.append(room, static_cast<qsizetype>(got));
    }
    bool open(const std::string& path, const PortSettings& settings = {})
    {
        std::string why;
        const bool opened = device->open(path, settings, why);
        // The caller's QVERIFY sees only false, so the reason is printed here.
        if (!opened)
            qWarning("open failed: %s", why.c_str());
        return opened;
    }
    bool write(const QByteArray& bytes)
    {
        std::string why;
        return device->write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), why);
    }
};

std::string openRefusal(const std::string& path, const PortSettings& settings = {})
{
    // Each try uses a device of its own that goes when the function returns, so a try that
    // succeeds doesn't keep the port from the next one.
    auto device = serial::makeSystemSerialDevice();
    std::string why;
    if (device->open(path, settings, why))
        return "opened";
    // A refusal must also leave the device closed. Both "opened" and "refused, but left open"
    // differ from the reasons expected, so one comparison catches either.
    return device->isOpen() ? "refused, but left open" : why;
}

}  // namespace

class TestSerialDevice : public QObject {
    Q_OBJECT

private slots:
    void everyByteValueGoesBothWaysExactly()
    {
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        Watched port;
        QVERIFY(port.open(pty.slavePath()));
        const QByteArray all = testsupport::allByteValues();
        // The 256 byte values twice over, 512 bytes each way. They include carriage return, Ctrl-C
        // and the XON and XOFF characters, which a terminal would otherwise change or act on, so
        // the line has to pass bytes through raw.
        QVERIFY(port.write(all + all));
        pty.send(all + all);
        QTRY_COMPARE_WITH_TIMEOUT(pty.received().size(), all.size() * 2, kWait);
        QCOMPARE(pty.received(), all + all);
        QTRY_COMPARE_WITH_TIMEOUT(port.read.size(), all.size() * 2, kWait);
        QCOMPARE(port.read, all + all);
        QCOMPARE(port.taken, std::uint64_t(512));
        QCOMPARE(port.device->waiting(), std::size_t(0));
    }

    void fourMebibytesGoOutWholeAndInOrder()
    {
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        Watched port;
        QVERIFY(port.open(pty.slavePath(), {3000000, 8, Parity::None, StopBits::One, FlowControl::None}));
        const QByteArray bytes = testsupport::numberedBytes(4 * 1024 * 1024);
        // Two writes with no turn of the event loop between them: the second has to queue behind
        // what is left of the first.
        QVERIFY(port.write(bytes.first(1000)));
        QVERIFY(port.write(bytes.sliced(1000)));
        // write takes the whole 4 MiB at once and returns before the line has carried it; what the
        // line hasn't taken shows in waiting().
        QCOMPARE(port.device->waiting() > 0, true);
        QTRY_COMPARE_WITH_TIMEOUT(pty.received().size(), bytes.size(), 60000);
        QVERIFY(pty.received() == bytes);
        QTRY_COMPARE_WITH_TIMEOUT(port.taken, std::uint64_t(bytes.size()), kWait);
        QCOMPARE(port.device->waiting(), std::size_t(0));
    }

    void fourMebibytesFromThePeerArriveWholeAndInOrder()
    {
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        Watched port;
        QVERIFY(port.open(pty.slavePath()));
        // With 17 bytes more than 4 MiB the total is no multiple of the 4096 bytes read at a time,
        // so a short tail has to arrive as well.
        const QByteArray bytes = testsupport::numberedBytes(4 * 1024 * 1024 + 17);
        pty.send(bytes);
        QTRY_COMPARE_WITH_TIMEOUT(port.read.size(), bytes.size(), 60000);
        QVERIFY(port.read == bytes);
    }

    void aPeerThatIsNotReadIsHeldBackNotStored()
    {
        // While the page reads nothing, the device keeps no more than its buffer: the rest stays
        // with the peer, and arrives whole once the page reads again.
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        Watched port;
        // Set before the open, so that no byte is read in the meantime.
        port.readAsItComes = false;
        QVERIFY(port.open(pty.slavePath()));
        const QByteArray bytes = testsupport::numberedBytes(8 * 1024 * 1024);
        pty.send(bytes);
        // Gives the peer up to 200 turns of the event loop to get rid of its bytes. The loop stops
        // early if it manages to, and the check after it then fails.
        for (int turn = 0; turn < 200 && !pty.sentAll(); ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QVERIFY(!pty.sentAll());
        // The flag goes on before the drain: readAll empties what the device kept, and bytes that
        // come later are read through the handler. In the other order, news arriving in between
        // would be ignored.
        port.readAsItComes = true;
        port.readAll();
        QTRY_COMPARE_WITH_TIMEOUT(port.read.size(), bytes.size(), 60000);
        QVERIFY(port.read == bytes);
    }

    void theSetUpReachesTheLine_data()
    {
        QTest::addColumn<PortSettings>("settings");
        // This column and the next five hold what the line must report when read back through
        // pty.line(), not what was asked of the device.
        QTest::addColumn<unsigned>("speed");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<char>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<bool>("rtsCts");
        QTest::addColumn<bool>("xonXoff");
        // Where the pseudo-terminal keeps 8N1 whatever it is told, the first setting it drops.
        QTest::addColumn<QString>("dropped");
        QTest::newRow("115200 8N1") << PortSettings{} << 115200u << 8 << 'N' << 1 << false << false << "";
        QTest::newRow("9600 7E1") << PortSettings{9600, 7, Parity::Even, StopBits::One, FlowControl::None} << 9600u
                                  << 7 << 'E' << 1 << false << false << "7 data bits";
        QTest::newRow("250000 8N2, a custom rate")
            << PortSettings{250000, 8, Parity::None, StopBits::Two, FlowControl::None} << 250000u << 8 << 'N' << 2
            << false << false << "";
        QTest::newRow("3000000 5O1") << PortSettings{3000000, 5, Parity::Odd, StopBits::One, FlowControl::None}
                                     << 3000000u << 5 << 'O' << 1 << false << false << "5 data bits";
        // Here both the 6 data bits and the mark parity would be dropped. The refusal names one
        // setting, and data bits come before parity.
        QTest::newRow("1500000 6M2") << PortSettings{1500000, 6, Parity::Mark, StopBits::Two, FlowControl::None}
                                     << 1500000u << 6 << 'M' << 2 << false << false << "6 data bits";
        QTest::newRow("57600 8S1, RTS/CTS")
            << PortSettings{57600, 8, Parity::Space, StopBits::One, FlowControl::RtsCts} << 57600u << 8 << 'S' << 1
            << true << false << "space parity";
        QTest::newRow("38400 8E1") << PortSettings{38400, 8, Parity::Even, StopBits::One, FlowControl::None}
                                   << 38400u << 8 << 'E' << 1 << false << false << "even parity";
        QTest::newRow("230400 8N1, RTS/CTS")
            << PortSettings{230400, 8, Parity::None, StopBits::One, FlowControl::RtsCts} << 230400u << 8 << 'N' << 1
            << true << false << "";
        QTest::newRow("19200 8N1, XON/XOFF")
            << PortSettings{19200, 8, Parity::None, StopBits::One, FlowControl::XonXoff} << 19200u << 8 << 'N' << 1
            << false << true << "";
        QTest::newRow("1234567 8N2, an odd rate")
            << PortSettings{1234567, 8, Parity::None, StopBits::Two, FlowControl::None} << 1234567u << 8 << 'N' << 2
            << false << false << "";
    }

    void theSetUpReachesTheLine()
    {
        QFETCH(PortSettings, settings);
        QFETCH(QString, dropped);
        // A row is refused only if it names a dropped setting and the pseudo-terminals of this
        // system don't keep other framings. Where they do, the same row has to succeed and is read
        // back in full.
        const bool refused = !dropped.isEmpty() && !PseudoTerminal::keepsOtherFramings();
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        // Set up at the open, and changed while open from the usual set-up.
        for (const bool atOpen : {true, false}) {
            // Each round has a device of its own, gone at the end of the round, so the second can
            // open the same pseudo-terminal.
            Watched port;
            std::string why;
            // The first round opens with the row's settings; the second opens with the defaults
            // and leaves the change to apply.
            const bool opened = port.device->open(pty.slavePath(), atOpen ? settings : PortSettings{}, why);
            if (atOpen && refused) {
                QCOMPARE(opened, false);
                QCOMPARE(QString::fromStdString(why), "the device refuses " + dropped);
                QCOMPARE(port.device->isOpen(), false);
                continue;
            }
            QVERIFY2(opened, why.c_str());
            if (!atOpen) {
                // apply has to succeed exactly when no refusal is expected. After a success the
                // checks below are the same as for an open.
                QCOMPARE(port.device->apply(settings, why), !refused);
                if (refused) {
                    QCOMPARE(QString::fromStdString(why), "the device refuses " + dropped);
                    // What was set before the refusal is set back: the port runs as it did.
                    QCOMPARE(pty.line()->speed, 115200u);
                    QVERIFY(port.device->isOpen());
                    QVERIFY(port.write("usable"));
                    // The pseudo-terminal is shared by both rounds, so only the last six bytes are
                    // compared.
                    QTRY_COMPARE_WITH_TIMEOUT(pty.received().right(6), QByteArray("usable"), kWait);
                    continue;
                }
            }
            const auto line = pty.line();
            QVERIFY(line);
            // QTEST compares with the column of that name in the current row, which saves a QFETCH
            // for each value.
            QTEST(line->speed, "speed");
            QTEST(line->dataBits, "dataBits");
            QTEST(line->parity, "parity");
            QTEST(line->stopBits, "stopBits");
            QTEST(line->rtsCts, "rtsCts");
            QTEST(line->xonXoff, "xonXoff");
        }
    }

    void onePointFiveStopBitsAreRefusedNotFaked()
    {
        // The terminal layer knows one or two stop bits only; a port that claimed 1.5 would run
        // at one and garble every frame to a board that counts 1.5.
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        const PortSettings oneAndHalf{115200, 8, Parity::None, StopBits::OneAndHalf, FlowControl::None};
        QCOMPARE(openRefusal(pty.slavePath(), oneAndHalf), std::string("the device refuses 1.5 stop bits"));

        Watched port;
        // The port starts from values unlike both the defaults and the refused set-up. If apply
        // had changed the rate before it met the stop bits, the line would now run at 115200
        // instead of 9600.
        QVERIFY(port.open(pty.slavePath(), {9600, 8, Parity::None, StopBits::Two, FlowControl::None}));
        std::string why;
        QCOMPARE(port.device->apply(oneAndHalf, why), false);
        QCOMPARE(why, std::string("the device refuses 1.5 stop bits"));
        QVERIFY(port.device->isOpen());
        QCOMPARE(pty.line()->stopBits, 2);
        QCOMPARE(pty.line()->speed, 9600u);
        QVERIFY(port.write("still here"));
        QTRY_COMPARE_WITH_TIMEOUT(pty.received(), QByteArray("still here"), kWait);
    }

    void anOpenIsRefusedWithItsReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("nothing there") << "missing" << "no such port";
        QTest::newRow("a regular file") << "file" << "not a serial port";
        QTest::newRow("a directory") << "directory" << "not a serial port";
        // Opening a named pipe for reading alone or writing alone can wait for someone at the
        // other end. No one is there, so an open that waited would hang the test instead of giving
        // a reason.
        QTest::newRow("a named pipe, with no one at its other end") << "fifo" << "not a serial port";
        // Like a serial port, /dev/null is a character device, so the kind of file doesn't settle
        // it; the device has to be a terminal.
        QTest::newRow("a device that is no terminal") << "null" << "not a serial port";
    }

    void anOpenIsRefusedWithItsReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // For "missing" nothing is made at this path. The other kinds put something there, except
        // "null", which replaces the path.
        QString path = dir.filePath("ttyUSB0");
        if (kind == "file")
            path = testsupport::writeTestFile(dir, "ttyUSB0", "not a port");
        else if (kind == "directory")
            QVERIFY(QDir(dir.path()).mkdir("ttyUSB0"));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "null")
            path = "/dev/null";
        QVERIFY(!path.isEmpty());
        QCOMPARE(QString::fromStdString(openRefusal(QFile::encodeName(path).toStdString())), why);
    }

    void aPortAnotherProgramHoldsIsRefusedAndTheHolderGoesOn()
    {
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        Watched holder;
        QVERIFY(holder.open(pty.slavePath()));
        // The second try comes from the same process, so the port must be refused to a second
        // device there too, not only to other programs.
        QCOMPARE(openRefusal(pty.slavePath()), std::string("it is in use by another program"));
        QVERIFY(holder.write("mine"));
        QTRY_COMPARE_WITH_TIMEOUT(pty.received(), QByteArray("mine"), kWait);
        holder.device->close();
        // Closing gives the port up at once: the next try opens it with no wait in between.
        QCOMPARE(openRefusal(pty.slavePath()), std::string("opened"));
    }

    void aPortTheUserMayNotOpenSaysWhatFixesIt_data()
    {
        // The permission bits decide the advice. With 0660 the group may read and write, so
        // joining it helps; with 0600 it wouldn't, so the text names the owner instead.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("why");  // %1: the port's path
        QTest::newRow("the group may")
            << 0660 << "permission denied: add your user to the group 'dialout' that owns %1, then log in again";
        QTest::newRow("only its owner may") << 0600 << "permission denied: only the user 'root' may open %1";
    }

    void aPortTheUserMayNotOpenSaysWhatFixesIt()
    {
        QFETCH(int, mode);
        QFETCH(QString, why);
        if (::geteuid() != 0)
            QSKIP("the port's owner and group are set by root");
        const group* dialout = ::getgrnam("dialout");
        if (dialout == nullptr)
            QSKIP("this system has no group 'dialout'");
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        const std::string& path = pty.slavePath();
        // Needs root, hence the skip above. The owner becomes user 0 and the group 'dialout', the
        // two names the expected texts contain.
        QCOMPARE(::chown(path.c_str(), 0, dialout->gr_gid), 0);
        QCOMPARE(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        std::string refusal;
        {
            // Root isn't held by permission bits, so the try has to run without its rights;
            // unprivileged() is checked first, or an open that worked would say nothing about the
            // message. The refusal is stored outside the block so that it can be compared after
            // the scope has ended.
            const testsupport::UnprivilegedScope user(dir.path());
            QVERIFY(user.unprivileged());
            refusal = openRefusal(path);
        }
        QCOMPARE(QString::fromStdString(refusal), why.arg(QString::fromStdString(path)));
    }

    void aDeviceThatGoesAwayIsClosedAndToldOnce()
    {
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        Watched port;
        QVERIFY(port.open(pty.slavePath()));
        // Bytes arrive first, which shows that the port was working before its end.
        pty.send("login: ");
        QTRY_COMPARE_WITH_TIMEOUT(port.read, QByteArray("login: "), kWait);
        pty.closeMaster();
        QTRY_COMPARE_WITH_TIMEOUT(port.gone.size(), std::size_t(1), kWait);
        QCOMPARE(port.gone.front(), std::string("it is no longer there"));
        QCOMPARE(port.device->isOpen(), false);
        std::string why;
        QCOMPARE(port.device->write("more", why), false);
        QCOMPARE(why, std::string("the port is not open"));
        // A few more turns of the event loop give a second message the chance to arrive; the count
        // must stay at one.
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(port.gone.size(), std::size_t(1));
    }

    void anEndFoundInsideACallIsToldAfterIt_data()
    {
        QTest::addColumn<bool>("openedAgain");
        QTest::newRow("told once the call has returned") << false;
        // The page opened another port before the news arrived: the old port's end must not end it.
        QTest::newRow("overtaken by another open") << true;
    }

    void anEndFoundInsideACallIsToldAfterIt()
    {
        QFETCH(bool, openedAgain);
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        PseudoTerminal next;
        QVERIFY(next.ok());
        Watched port;
        QVERIFY(port.open(pty.slavePath()));
        pty.closeMaster();
        // No turn of the event loop in between: the switch itself finds the device gone.
        std::string why;
        // The call gives the reason itself and the device is closed when it returns, but the
        // handler hasn't run yet: gone is still empty. A page is thus never told of an end in the
        // middle of its own call.
        QCOMPARE(port.device->setDtr(true, why), false);
        QCOMPARE(why, std::string("it is no longer there"));
        QCOMPARE(port.device->isOpen(), false);
        QVERIFY(port.gone.empty());
        // The new open comes before any turn of the event loop, while the message about the old
        // port is still to be told.
        if (openedAgain)
            QVERIFY(port.open(next.slavePath()));
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        // Without a new open exactly one message arrives. With one there must be none, and the
        // device stays open on the new port.
        QCOMPARE(port.gone, openedAgain ? std::vector<std::string>{} : std::vector<std::string>{"it is no longer there"});
        QCOMPARE(port.device->isOpen(), openedAgain);
        if (openedAgain) {
            QVERIFY(port.write("new"));
            QTRY_COMPARE_WITH_TIMEOUT(next.received(), QByteArray("new"), kWait);
        }
    }

    void aPseudoTerminalHasNoModemLinesAndStaysUsable()
    {
        PseudoTerminal pty;
        QVERIFY(pty.ok());
        Watched port;
        QVERIFY(port.open(pty.slavePath()));
        const std::string none = "the port has no modem lines";
        for (const bool on : {true, false}) {
            std::string why;
            QCOMPARE(port.device->setDtr(on, why), false);
            QCOMPARE(why, none);
            // Cleared so that a call that fails without giving a reason can't pass on the text
            // left by the one before.
            why.clear();
            QCOMPARE(port.device->setRts(on, why), false);
            QCOMPARE(why, none);
        }
        std::string why;
        // An empty optional stands for failure here, with the reason in why, as with the calls
        // that return false.
        QCOMPARE(port.device->modemStatus(why), std::optional<serial::ModemStatus>());
        QCOMPARE(why, none);
        QVERIFY(port.device->isOpen());
        QVERIFY(port.write("after"));
        pty.send("reply");
        QTRY_COMPARE_WITH_TIMEOUT(pty.received(), QByteArray("after"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(port.read, QByteArray("reply"), kWait);
        // Having no modem lines is a refusal of the call, not the end of the device, so no end may
        // be told.
        QVERIFY(port.gone.empty());
    }

    void aClosedPortRefusesEveryCall()
    {
        // This device was never opened, so each call has to refuse before it touches a port, and
        // with the same words.
        Watched port;
        const std::string notOpen = "the port is not open";
        std::string why;
        QCOMPARE(port.device->write("x", why), false);
        QCOMPARE(why, notOpen);
        why.clear();
        QCOMPARE(port.device->apply({}, why), false);
        QCOMPARE(why, notOpen);
        why.clear();
        QCOMPARE(port.device->setDtr(true, why), false);
        QCOMPARE(why, notOpen);
        why.clear();
        QCOMPARE(port.device->setBreak(true, why), false);
        QCOMPARE(why, notOpen);
        why.clear();
        QCOMPARE(port.device->modemStatus(why), std::optional<serial::ModemStatus>());
        QCOMPARE(why, notOpen);
        char room[8];
        // read has no way to give a reason. It returns 0 as it does when nothing has arrived, so
        // the loops that read until 0 also end on a closed port.
        QCOMPARE(port.device->read(room, sizeof room), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestSerialDevice)
#include "tst_serial_device.moc"
