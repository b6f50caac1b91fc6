// The "Serial" page end to end: the window with the system's own serial device, opened on a
// pseudo-terminal that plays the board. What the board receives is read at the master; what the
// board sends is checked in the pane, its hex view and its log file. The page's clock is the
// test's (the look for a device that went away, the counters), the bytes are real.
#include "app/TcpSrvForm.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "support/ErrorBoxCapture.h"
#include "support/ManualScheduler.h"
#include "support/MenuClick.h"
#include "support/PaneLines.h"
#include "support/PseudoTerminal.h"
#include "support/SettingsFolder.h"
#include "support/TestBytes.h"
#include "support/TestFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using testsupport::PseudoTerminal;

namespace {

// Upper limit in milliseconds for the QTRY_ checks. They poll while events are processed and go on
// as soon as the condition holds, so only a failing test waits this long.
constexpr int kWait = 10000;

// The bytes a hex view shows, read back from its rows ("48 69 ...  Hi"): every line that begins
// with pairs of hex digits (a wider gap after the eighth) gives up to 16 of them. The headers
// between the rows are skipped.
QByteArray bytesOfHexRows(const QStringList& lines)
{
    // Each pair needs one or two blanks after it, so a wider gap ends the match before the text
    // column of a short row. The cap of 16 pairs ends it at a full row, even where the text behind
    // it would look like hex.
    static const QRegularExpression row(QStringLiteral("^((?:[0-9a-f]{2}  ?){1,16})"), QRegularExpression::CaseInsensitiveOption);
    QByteArray bytes;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            bytes += QByteArray::fromHex(m.captured(1).remove(' ').toLatin1());
    }
    return bytes;
}

}  // namespace

// QTest runs each private slot as a test, with init() and cleanup() around every one and around
// each row of its _data slot. A run therefore starts with a new folder, clock and terminal but no
// window: the test calls makeForm() first and opens a port after that. Bytes cross a real
// pseudo-terminal and need a QTRY_ wait, while the page's timers move only when the test advances
// the clock.
class TestSerialPty : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString settingsFile;
    // Handed to the window as its Timers in makeForm(), and kept here so that a test can move the
    // time on.
    std::shared_ptr<testsupport::ManualScheduler> clock;
    std::unique_ptr<testsupport::ErrorBoxCapture> errors;
    std::unique_ptr<PseudoTerminal> board;
    // Declared last and so destroyed first, before the terminal its port is open on and the clock
    // it uses. cleanup() keeps the same order.
    std::unique_ptr<TTcpSrvForm> form;

    // Builds the window on the settings folder that init() chose. A test can call it again after
    // form.reset() to play a restart, because the folder lasts until cleanup().
    void makeForm()
    {
        form = std::make_unique<TTcpSrvForm>();
        // Set before a port is opened, so that the timers of an open port already run on the
        // test's clock.
        form->Timers = clock;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The pane and the send field have to be on the visible page, since a widget on a hidden
        // tab cannot take the keyboard focus.
        form->PageControl1->setCurrentWidget(form->TabSheet3);
    }
    void openPort(const QString& path)
    {
        // The path goes in first, because checking the box is what opens the port. The outcome is
        // in the pane when setChecked() returns, so callers read it without waiting.
        form->cmbSerialPort->setEditText(path);
        form->chkOpen->setChecked(true);
    }
    QString boardPath() const { return QString::fromStdString(board->slavePath()); }
    // Opens the board's port and checks what the pane says of it.
    void openBoard()
    {
        // Counting the lines first lets this work on a pane that already holds some: after one
        // refused open, said is 1 and the new line is looked for at index 1. value() gives an
        // empty string when there is no such line, so the comparison fails instead of reading past
        // the end.
        const qsizetype said = lines().size();
        openPort(boardPath());
        QCOMPARE(lines().value(said), "Opened " + boardPath() + " at 115200 8N1");
        QVERIFY(form->chkOpen->isChecked());
    }
    QStringList lines() const { return testsupport::paneLines(form->mSerial); }
    // What the board sent after the lines of the open (the port's and its modem lines').
    QStringList boardLines() const { return lines().mid(2); }
    // The count of received bytes as the page's label shows it once its time has come.
    QString countersNow()
    {
        // Inside a QTRY_ check this whole function runs again at each poll, so every try moves the
        // page's clock on by another 250 ms and reads a label that had its chance to refresh.
        clock->advance(250ms);
        return form->lblSerialCounters->text();
    }
    void focusPane()
    {
        // A widget has the keyboard focus only while its window is the active one, so the window
        // is activated before the pane is given the focus.
        QApplication::setActiveWindow(form.get());
        form->mSerial->setFocus(Qt::OtherFocusReason);
    }
    void sendTyped(const QString& text)
    {
        // Replaces whatever the field holds, so the same text can be sent twice in a row. Return
        // in the field sends it in the field's current mode and with its current line end.
        form->txtSendSerial->setText(text);
        QTest::keyClick(form->txtSendSerial, Qt::Key_Return);
    }
    QString startLog()
    {
        // Gives an empty string when the pane has no log file after the start, which callers check
        // before they send anything.
        const QString path = tmp->filePath("serial.log");
        form->mSerial->startLog(path, false);
        return form->mSerial->logFile().isEmpty() ? QString() : path;
    }

private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        // Done before any window is built, so that the window reads and writes its settings in the
        // temporary folder.
        settingsFile = testsupport::useSettingsFolder(tmp->filePath("config"));
        clock = std::make_shared<testsupport::ManualScheduler>();
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
        board = std::make_unique<PseudoTerminal>();
        QVERIFY(board->ok());
    }
    void cleanup()
    {
        // The window goes first, while its terminal and clock still exist, and the folder with the
        // settings and the log goes last. Resetting a pointer that a test has already emptied does
        // nothing.
        form.reset();
        board.reset();
        errors.reset();
        clock.reset();
        tmp.reset();
    }

    // Values such as 0x03, 0x0d, 0x11 and 0x13 are ones a terminal line may act on or change when
    // it is not in raw mode, so all 256 are needed. Sent twice they make 512 bytes, and 0x00 also
    // follows 0xff.
    void everyByteValueFromTheBoardIsKeptExactly()
    {
        makeForm();
        openBoard();
        const QString log = startLog();
        QVERIFY(!log.isEmpty());
        form->mSerial->setHexView(true);
        const QByteArray all = testsupport::allByteValues();
        board->send(all + all);
        // The pane is read only after the counter has reached the full 512, since the bytes may
        // arrive in several reads.
        QTRY_COMPARE_WITH_TIMEOUT(countersNow(), QString("Received 512, sent 0 bytes"), kWait);
        QCOMPARE(bytesOfHexRows(boardLines()), all + all);
        // The log holds the stream as it came, the open's lines left out of it.
        form->mSerial->stopLog();
        QCOMPARE(testsupport::readTestFile(log), all + all);
        QCOMPARE(errors->texts(), std::vector<std::string>{});
    }

    // With the line end set to none the board must get the 256 bytes and nothing else. received()
    // keeps gathering, so the second send is checked as all + all.
    void everyByteValueTypedAsHexReachesTheBoardExactly()
    {
        makeForm();
        openBoard();
        const QByteArray all = testsupport::allByteValues();
        form->serialSendField->setMode(sending::SendMode::Hex);
        form->serialSendField->setLineEnd(sending::LineEnd::None);
        sendTyped(QString::fromLatin1(all.toHex(' ')));
        QTRY_COMPARE_WITH_TIMEOUT(board->received(), all, kWait);
        // And again, as the user types it in upper case without blanks.
        sendTyped(QString::fromLatin1(all.toHex().toUpper()));
        QTRY_COMPARE_WITH_TIMEOUT(board->received(), all + all, kWait);
    }

    // Each row's bytes are what one send must give, line end included. Where they hold a zero byte
    // the length is passed too, as a plain C string would stop there: the escapes row is a, tab,
    // b, backslash, c, 0x00, 0xff, LF and the added CR, 9 bytes in all.
    void eachModeAndLineEndGivesTheBoardItsBytes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("lineEnd");  // -1: as it starts
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        using sending::LineEnd;
        using sending::SendMode;
        QTest::newRow("text, CR as it starts") << int(SendMode::Text) << -1 << "printenv bootcmd" << QByteArray("printenv bootcmd\r");
        QTest::newRow("text, LF") << int(SendMode::Text) << int(LineEnd::Lf) << "uname -a" << QByteArray("uname -a\n");
        QTest::newRow("text, CR LF") << int(SendMode::Text) << int(LineEnd::CrLf) << "AT+GMR" << QByteArray("AT+GMR\r\n");
        QTest::newRow("text, none") << int(SendMode::Text) << int(LineEnd::None) << "+++" << QByteArray("+++");
        QTest::newRow("escapes, CR") << int(SendMode::Escapes) << -1 << "a\\tb\\\\c\\x00\\xff\\n"
                                     << QByteArray("a\tb\\c\0\xff\n\r", 9);
        QTest::newRow("escapes, none") << int(SendMode::Escapes) << int(LineEnd::None) << "\\x1b[A\\r" << QByteArray("\x1b[A\r");
        QTest::newRow("hex, CR LF") << int(SendMode::Hex) << int(LineEnd::CrLf) << "0x7e,0x00,0x0d" << QByteArray("\x7e\x00\x0d\r\n", 5);
        QTest::newRow("hex, none") << int(SendMode::Hex) << int(LineEnd::None) << "03 1b 5b 41" << QByteArray("\x03\x1b[A");
    }
    void eachModeAndLineEndGivesTheBoardItsBytes()
    {
        QFETCH(int, mode);
        QFETCH(int, lineEnd);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        makeForm();
        form->serialSendField->setMode(static_cast<sending::SendMode>(mode));
        // With -1 the field is left alone, so the row also checks which line end it starts with, a
        // CR.
        if (lineEnd >= 0)
            form->serialSendField->setLineEnd(static_cast<sending::LineEnd>(lineEnd));
        openBoard();
        sendTyped(text);
        // Twice: the second send follows the first whole, nothing added between them.
        sendTyped(text);
        QTRY_COMPARE_WITH_TIMEOUT(board->received(), bytes + bytes, kWait);
        // The counter counts bytes as they go out, not characters typed: "printenv bootcmd" is 16
        // characters, 17 bytes with its CR, and shows as 34 after two sends.
        QCOMPARE(countersNow(), QString("Received 0, sent %1 bytes").arg(2 * bytes.size()));
    }

    void aFileSentArrivesWholeAndSaysSo()
    {
        // Far more than a pseudo-terminal buffers at once, so the file can only go out in pieces
        // as the board reads. That is why sendingFile() is still true right after sendFile()
        // returns.
        const QByteArray image = testsupport::numberedBytes(4 * 1024 * 1024);
        const QString path = testsupport::writeTestFile(*tmp, "rootfs.img", image);
        QVERIFY(!path.isEmpty());
        makeForm();
        openBoard();
        form->serialSendField->sendFile(path);
        QVERIFY(form->serialSendField->sendingFile());
        QTRY_COMPARE_WITH_TIMEOUT(board->received().size(), image.size(), 60000);
        // The sizes already agree here, so the digests settle whether the contents do.
        QCOMPARE(QCryptographicHash::hash(board->received(), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(image, QCryptographicHash::Sha256));
        static const QRegularExpression sent(
            QStringLiteral("^Sent rootfs\\.img: 4\\.0 MiB handed to the connection in \\d+\\.\\d s$"));
        // The line may come after the board has its last byte, so it is waited for. The count that
        // follows makes sure it is said just once.
        QTRY_VERIFY_WITH_TIMEOUT(!lines().filter(sent).isEmpty(), kWait);
        QCOMPARE(lines().filter(sent).size(), 1);
        QVERIFY(!form->serialSendField->sendingFile());
        // Exactly 4 * 1024 * 1024: the field adds no line end to a file.
        QCOMPARE(countersNow(), QString("Received 0, sent 4194304 bytes"));
        // The port goes on with the next send after the file.
        sendTyped("reset");
        QTRY_COMPARE_WITH_TIMEOUT(board->received().size(), image.size() + 6, kWait);
        QCOMPARE(board->received().right(6), QByteArray("reset\r"));
    }

    // A control key sends its letter's low five bits: C is 0x43 and gives 0x03, V is 0x56 and
    // gives 0x16 instead of pasting. Return follows the line end chosen in the send field.
    void keysTypedInThePaneReachTheBoard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("backspace");  // the pane menu's choice, "" for none
        QTest::addColumn<int>("lineEnd");        // the send field's, -1: as it starts
        QTest::addColumn<QByteArray>("bytes");
        using sending::LineEnd;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "" << -1 << QByteArray("\x03");
        QTest::newRow("Ctrl+V is its control byte") << int(Qt::Key_V) << int(Qt::ControlModifier) << "" << -1 << QByteArray("\x16");
        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << "" << -1 << QByteArray("\x1b[A");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "" << -1 << QByteArray("\x7f");
        QTest::newRow("Backspace as BS") << int(Qt::Key_Backspace) << 0 << "BS (0x08)" << -1 << QByteArray("\x08");
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "" << -1 << QByteArray("\r");
        QTest::newRow("Return with the field's CR LF") << int(Qt::Key_Return) << 0 << "" << int(LineEnd::CrLf)
                                                       << QByteArray("\r\n");
        QTest::newRow("Return with the field's LF") << int(Qt::Key_Return) << 0 << "" << int(LineEnd::Lf) << QByteArray("\n");
    }
    void keysTypedInThePaneReachTheBoard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, backspace);
        QFETCH(int, lineEnd);
        QFETCH(QByteArray, bytes);
        makeForm();
        if (lineEnd >= 0)
            form->serialSendField->setLineEnd(static_cast<sending::LineEnd>(lineEnd));
        openBoard();
        // The menu entry is clicked before focusPane(), so the pane has the focus when the key is
        // pressed, whatever the menu did to it.
        if (!backspace.isEmpty())
            QVERIFY(testsupport::clickSubmenuEntry(form->mSerial, "Backspace sends", backspace));
        focusPane();
        const QStringList before = lines();
        QTest::keyClick(form->mSerial, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
        // A letter after it shows where the key's bytes end.
        QTest::keyClick(form->mSerial, Qt::Key_Z);
        // No row's own bytes contain a z, so once it has arrived everything the key sent is there
        // too, and a surplus byte would show in the comparison.
        QTRY_VERIFY_WITH_TIMEOUT(board->received().endsWith('z'), kWait);
        QCOMPARE(board->received(), bytes + "z");
        // The pane does not echo keys: it stays as it was, because this board sends nothing back.
        QCOMPARE(lines(), before);
    }

    // LF, CR and CR LF in the clipboard each count as one line break and become the field's line
    // end, so "ls\r\npwd" gives a single CR. With the line end set to none a paste still sends CR,
    // although the send field then adds nothing.
    void aPasteInThePaneGoesToTheBoard_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("lineEnd");  // the send field's, -1: as it starts
        QTest::addColumn<QByteArray>("bytes");
        using sending::LineEnd;
        QTest::newRow("the menu's Paste, LF lines as CR") << "menu" << "setenv bootdelay 3\nsaveenv\n" << -1
                                                        << QByteArray("setenv bootdelay 3\rsaveenv\r");
        QTest::newRow("Ctrl+Shift+V, CR LF lines as CR") << "Ctrl+Shift+V" << "ls\r\npwd" << -1 << QByteArray("ls\rpwd");
        QTest::newRow("Shift+Insert, as UTF-8") << "Shift+Insert" << "echo gr\u00fc\u00df \u20ac" << -1
                                                << QByteArray("echo gr\xc3\xbc\xc3\x9f \xe2\x82\xac");
        QTest::newRow("with the field's CR LF") << "Ctrl+Shift+V" << "a\nb\r\n" << int(LineEnd::CrLf) << QByteArray("a\r\nb\r\n");
        QTest::newRow("with the field's LF") << "menu" << "a\rb\n" << int(LineEnd::Lf) << QByteArray("a\nb\n");
        QTest::newRow("with no line end, CR as Return sends") << "Shift+Insert" << "reset\n" << int(LineEnd::None)
                                                              << QByteArray("reset\r");
    }
    void aPasteInThePaneGoesToTheBoard()
    {
        QFETCH(QString, way);
        QFETCH(QString, clipboard);
        QFETCH(int, lineEnd);
        QFETCH(QByteArray, bytes);
        makeForm();
        if (lineEnd >= 0)
            form->serialSendField->setLineEnd(static_cast<sending::LineEnd>(lineEnd));
        openBoard();
        QApplication::clipboard()->setText(clipboard);
        focusPane();
        const QStringList before = lines();
        if (way == "menu")
            QVERIFY(testsupport::clickMenuEntry(form->mSerial, "Paste"));
        else if (way == "Ctrl+Shift+V")
            QTest::keyClick(form->mSerial, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(form->mSerial, Qt::Key_Insert, Qt::ShiftModifier);
        // The closing z again marks the end, so that a line break added after the paste would be
        // noticed.
        QTest::keyClick(form->mSerial, Qt::Key_Z);
        QTRY_VERIFY_WITH_TIMEOUT(board->received().endsWith('z'), kWait);
        QCOMPARE(board->received(), bytes + "z");
        // The pane shows what the board answers, never the paste itself.
        QCOMPARE(lines(), before);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    void aPasteEditsThePaneWhenNotTypingToThePort_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("Type to the port off") << true;
        QTest::newRow("the port closed") << false;
    }
    void aPasteEditsThePaneWhenNotTypingToThePort()
    {
        QFETCH(bool, open);
        makeForm();
        if (open) {
            openBoard();
            // The entry is on once the port is open, so this one click turns it off.
            QVERIFY(testsupport::clickMenuEntry(form->mSerial, "Type to the port"));
        }
        QApplication::clipboard()->setText("pasted");
        focusPane();
        // Moves the cursor behind the last line, where the pasted text is expected.
        QTest::keyClick(form->mSerial, Qt::Key_End, Qt::ControlModifier);
        const QStringList before = lines();
        QVERIFY(testsupport::clickMenuEntry(form->mSerial, "Paste"));
        QTest::keyClick(form->mSerial, Qt::Key_Insert, Qt::ShiftModifier);
        // One paste from the menu and one from Shift+Insert, joined on a single new line after the
        // ones already there.
        QCOMPARE(lines(), before + QStringList{"pastedpasted"});
        if (open) {
            // Whatever reached the board would be there once a line the board sends is read.
            board->send("ok");
            QTRY_COMPARE_WITH_TIMEOUT(countersNow(), QString("Received 2, sent 0 bytes"), kWait);
            QCOMPARE(board->received(), QByteArray());
        }
    }

    // The codes are dropped, not carried out: after the cursor move "login:" and " root" still
    // stand side by side. Both endings of a window title are covered, BEL and ESC with a
    // backslash. In the split rows the pane must hold back an unfinished code or character until
    // the rest arrives.
    void terminalCodesAreHiddenAndTheLogKeepsThem_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");  // written once the window has read the first
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("colours") << QByteArray("\x1b[1;32mOK\x1b[0m booted") << QByteArray() << QStringList{"OK booted"};
        QTest::newRow("a cursor move and an erase")
            << QByteArray("login:\x1b[12;1H\x1b[K root") << QByteArray() << QStringList{"login: root"};
        QTest::newRow("a window title") << QByteArray("\x1b]0;root@board: ~\x07# ") << QByteArray() << QStringList{"# "};
        QTest::newRow("a colour split between two writes")
            << QByteArray("warn: \x1b[3") << QByteArray("3mlow voltage\x1b[0m\r\n") << QStringList{"warn: low voltage"};
        QTest::newRow("a title split between two writes")
            << QByteArray("\x1b]2;uboo") << QByteArray("t\x1b\\=> ") << QStringList{"=> "};
        QTest::newRow("a character split between two writes")
            << QByteArray("price: 5 \xe2\x82") << QByteArray("\xac, paid") << QStringList{"price: 5 \u20ac, paid"};
        QTest::newRow("lines") << QByteArray("one\r\ntw") << QByteArray("o\r\nthree") << QStringList{"one", "two", "three"};
    }
    void terminalCodesAreHiddenAndTheLogKeepsThem()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QStringList, shown);
        makeForm();
        openBoard();
        const QString log = startLog();
        QVERIFY(!log.isEmpty());
        board->send(first);
        // Waiting until the first part is counted keeps the two writes from being read as one,
        // which would leave the split untested. For the split colour the counter shows 9 here and
        // 28 after the second part.
        QTRY_COMPARE_WITH_TIMEOUT(countersNow(), QString("Received %1, sent 0 bytes").arg(first.size()), kWait);
        if (!second.isEmpty()) {
            board->send(second);
            QTRY_COMPARE_WITH_TIMEOUT(countersNow(), QString("Received %1, sent 0 bytes").arg(first.size() + second.size()),
                                      kWait);
        }
        QCOMPARE(boardLines(), shown);
        form->mSerial->stopLog();
        QCOMPARE(testsupport::readTestFile(log), first + second);
    }

    void aBoardThatGoesAwayIsOpenedAgainAtItsPath_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("reopen when it returns") << true;
        QTest::newRow("without reopening") << false;
    }
    void aBoardThatGoesAwayIsOpenedAgainAtItsPath()
    {
        QFETCH(bool, reopen);
        // A name of the test's own that leads to the board, as a udev rule's name does.
        const QString link = tmp->filePath("ttyBoard");
        // The port is opened by the link's name, so the link can later lead to another terminal
        // while the path in the box stays the same.
        QVERIFY(QFile::link(boardPath(), link));
        makeForm();
        form->chkReopen->setChecked(reopen);
        openPort(link);
        QCOMPARE(lines().value(0), "Opened " + link + " at 115200 8N1");
        // Closing the master hangs up the slave side, which is how the window loses its device.
        // The wait below does not advance the page's clock, so the loss is noticed without a timed
        // look.
        board->closeMaster();
        const QString gone = link + " went away: it is no longer there";
        QTRY_VERIFY_WITH_TIMEOUT(lines().contains(gone), kWait);
        QStringList said = lines();
        QCOMPARE(said.filter("went away").size(), 1);
        QCOMPARE(said.back(), reopen ? "Waiting for " + link + " to return" : gone);
        // The box stays checked while the page waits for the device and is cleared when it will
        // not reopen.
        QCOMPARE(form->chkOpen->isChecked(), reopen);
        // Nothing is said while the link leads nowhere.
        clock->advance(3000ms);
        QCOMPARE(lines(), said);

        auto replugged = std::make_unique<PseudoTerminal>();
        QVERIFY(replugged->ok());
        // QFile::link() does not replace an existing name, so the old link has to go first.
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(QString::fromStdString(replugged->slavePath()), link));
        // One second of the page's clock is enough for the look that finds the device again, and
        // the port is open when advance() returns.
        clock->advance(1000ms);
        if (!reopen) {
            clock->advance(3000ms);
            QCOMPARE(lines(), said);
            QVERIFY(!form->chkOpen->isChecked());
            return;
        }
        said << "Reopened " + link + " at 115200 8N1";
        // Only the lines up to "Reopened" are compared, as lines about the modem signals may
        // follow an open.
        QCOMPARE(lines().mid(0, said.size()), said);
        QVERIFY(form->chkOpen->isChecked());
        replugged->send("U-Boot SPL\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(lines().contains("U-Boot SPL"), kWait);
        sendTyped("boot");
        QTRY_COMPARE_WITH_TIMEOUT(replugged->received(), QByteArray("boot\r"), kWait);
        QCOMPARE(errors->texts(), std::vector<std::string>{});
    }

    void whatIsNoPortIsNotOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("nothing at the path") << "missing" << "no such port";
        QTest::newRow("a regular file") << "file" << "not a serial port";
    }
    // A refused open leaves a single line in the pane and clears the box, so the box can be
    // checked again for the board's port.
    void whatIsNoPortIsNotOpened()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString path = kind == "file" ? testsupport::writeTestFile(*tmp, "ttyUSB9", "not a port\n")
                                            : tmp->filePath("ttyUSB9");
        QVERIFY(!path.isEmpty());
        makeForm();
        openPort(path);
        QCOMPARE(lines(), QStringList{"Cannot open " + path + ": " + why});
        QVERIFY(!form->chkOpen->isChecked());
        QCOMPARE(testsupport::readTestFile(path), kind == "file" ? QByteArray("not a port\n") : QByteArray());
        // The board's port opens from the same box afterwards.
        openBoard();
        QCOMPARE(errors->texts(), std::vector<std::string>{});
    }

    void theSettingsReachTheLineAfterARestart()
    {
        makeForm();
        form->cmbSerialPort->setEditText(boardPath());
        form->cmbBaud->setEditText("250000");
        form->cmbDataBits->setCurrentText("7");
        form->cmbParity->setCurrentText("Even");
        form->cmbStopBits->setCurrentText("1");
        form->cmbFlow->setCurrentText("RTS/CTS");
        // Closing the window is what saves the choices. The port was never opened, so they are
        // kept without having been used.
        QVERIFY(form->close());
        form.reset();

        makeForm();
        QCOMPARE(form->cmbSerialPort->currentText(), boardPath());
        form->chkOpen->setChecked(true);
        if (!PseudoTerminal::keepsOtherFramings()) {
            // This system's pseudo-terminals keep 8N1 whatever they are told.
            QCOMPARE(lines(), QStringList{"Cannot open " + boardPath() + ": the device refuses 7 data bits"});
            QVERIFY(!form->chkOpen->isChecked());
            form->cmbDataBits->setCurrentText("8");
            form->cmbParity->setCurrentText("None");
            form->chkOpen->setChecked(true);
            QCOMPARE(lines().value(1), "Opened " + boardPath() + " at 250000 8N1, RTS/CTS");
            QCOMPARE(board->line()->speed, 250000u);
            QVERIFY(board->line()->rtsCts);
            return;
        }
        QCOMPARE(lines().value(0), "Opened " + boardPath() + " at 250000 7E1, RTS/CTS");
        const auto line = board->line();
        QVERIFY(line);
        // 250000 is not one of the usual steps such as 230400, so this shows that a typed speed
        // reaches the line as a number.
        QCOMPARE(line->speed, 250000u);
        QCOMPARE(line->dataBits, 7);
        QCOMPARE(line->parity, 'E');
        QCOMPARE(line->stopBits, 1);
        QVERIFY(line->rtsCts);
    }
};

// Makes the QApplication and runs the slots. The moc file is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSerialPty)
#include "tst_serial_pty.moc"
