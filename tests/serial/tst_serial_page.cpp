// The "Serial" page as a user drives it, against a stand-in for the system's ports: what the
// pane says, the bytes and line changes the device gets (timed by a clock the test moves), the
// labels, and the settings file.
#include "app/TcpSrvForm.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "serial/SerialPage.h"
#include "support/ErrorBoxCapture.h"
#include "support/FakeSerialDevice.h"
#include "support/ManualScheduler.h"
#include "support/MenuClick.h"
#include "support/PaneLines.h"
#include "support/SettingsFolder.h"
#include "support/ShownPath.h"
#include "support/TestFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using testsupport::FakeSerialPorts;
using testsupport::paneLines;
using Call = FakeSerialPorts::LineCall;
using serial::FlowControl;
using serial::Parity;
using serial::PortSettings;
using serial::StopBits;

namespace {

// The lines of one section of a settings file, as they stand in it.
QStringList sectionLines(const QByteArray& file, const QString& section)
{
    // A line that starts with '[' switches the section on or off and is not itself kept; blank
    // lines are dropped. A section that is absent, or has nothing under it, gives an empty list.
    // From "[a]\nx=1\n\n[b]\ny=2", section "a" gives just "x=1".
    QStringList lines;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(file).split('\n')) {
        // The whole header has to match, so asking for "serial" is not answered by a header that
        // merely begins with that word.
        if (line.startsWith('['))
            inside = line == "[" + section + "]";
        else if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

}  // namespace

// QTest's data columns and QFETCH carry their values through Qt's meta-type system, which has to
// know PortSettings by then. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(serial::PortSettings)

class TestSerialPage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // Where the form keeps its settings for this test. Tests write it before makeForm() to plant
    // kept values, or read it after form->close() to see what was saved.
    QString settingsFile;
    // One clock serves both the form's timers and the time stamps of the fake ports, so an
    // expected stamp can be written as an exact number of milliseconds.
    std::shared_ptr<testsupport::ManualScheduler> clock;
    // The form reaches the ports through a lambda and the lookup, so they have to outlive it.
    std::unique_ptr<FakeSerialPorts> ports;
    // Stands by for the whole test, so that a test can assert that a failure was told in the pane
    // and raised no error box.
    std::unique_ptr<testsupport::ErrorBoxCapture> errors;
    std::unique_ptr<TTcpSrvForm> form;

    // Kept apart from init() so that a test can first write the settings file, refuse a port or
    // set the modem lines. Calling it again after form.reset() plays a restart of the program on
    // the same folder, ports and clock.
    void makeForm()
    {
        form = std::make_unique<TTcpSrvForm>();
        // The ports, the lookup and the clock are put in before show(), so that the shown form
        // works on the fakes from the start. The lambda reads the ports member at each call rather
        // than holding a copy.
        form->MakeSerialDevice = [this] { return ports->makeDevice(); };
        *form->SerialPorts = ports->lookup();
        form->Timers = clock;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void showSerialPage() { form->PageControl1->setCurrentWidget(form->TabSheet3); }
    // Ticking the box is what opens the port, so the path goes in first. QCheckBox signals a
    // change of state and nothing else: the box must be unticked beforehand, or this call opens
    // nothing.
    void openPort(const QString& path)
    {
        form->cmbSerialPort->setEditText(path);
        form->chkOpen->setChecked(true);
    }
    QStringList lines() const { return paneLines(form->mSerial); }
    // Reads the same clock that stamps the line calls. It stands still between calls to advance(),
    // so now() taken after an action still equals the stamp of that action.
    std::int64_t now() const { return clock->elapsedMs(); }
    void typeInPane(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->mSerial, key, modifiers);
    }
    // The page comes to the front first, since a widget on a hidden page cannot hold the focus;
    // the window is made active for the same reason.
    void focusPane()
    {
        showSerialPage();
        QApplication::setActiveWindow(form.get());
        form->mSerial->setFocus(Qt::OtherFocusReason);
    }
    // Replaces whatever the field holds, then presses Return as a user would, so the text goes
    // through the field's own mode and line end.
    void sendTyped(const QString& text)
    {
        form->txtSendSerial->setText(text);
        QTest::keyClick(form->txtSendSerial, Qt::Key_Return);
    }

private slots:
    // Runs before every test function and again for every data row, so no row sees ports, time or
    // settings left by another.
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        // The folder lies inside the temporary directory, so nothing is read from or left in the
        // user's own settings. It has to be in place before a form is made.
        settingsFile = testsupport::useSettingsFolder(tmp->filePath("config"));
        clock = std::make_shared<testsupport::ManualScheduler>();
        // The ports hold a plain pointer to the clock, not a share in it: they must be gone before
        // the clock is.
        ports = std::make_unique<FakeSerialPorts>([c = clock.get()] { return c->elapsedMs(); });
        // The first port has a bare path; the second also has an identity and a description. The
        // identity is what the tests of a returning device rely on, and the list test counts on
        // exactly these two.
        ports->plug("/dev/pts/7");
        ports->plug("/dev/ttyUSB0", "usb-FTDI_FT232R_A1-if00-port0", "FT232R USB UART");
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
    }
    // Takes things down users first: the form uses the ports and the clock, the ports use the
    // clock, and the temporary folder goes last, once nothing is left that could write to it.
    // QTest calls this after a failed test too.
    void cleanup()
    {
        form.reset();
        errors.reset();
        ports.reset();
        clock.reset();
        tmp.reset();
    }

    // Each row gives what is put in the boxes, the settings the device must be opened with, and
    // the one line the pane must show.
    void openedWithTheBoxesSettingsAndClosed_data()
    {
        QTest::addColumn<QString>("baud");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<QString>("parity");
        QTest::addColumn<QString>("stopBits");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<PortSettings>("settings");
        QTest::addColumn<QString>("line");
        // PortSettings{} is compared with boxes reading 115200, 8, None, 1, None, so this row ties
        // the defaults of the struct to those values.
        QTest::newRow("as it starts") << "115200" << 8 << "None" << "1" << "None" << PortSettings{}
                                      << "Opened /dev/ttyUSB0 at 115200 8N1";
        // The spaces around the baud are meant: the box takes typed text, and they must reach
        // neither the number nor the pane's line. Flow control is named in the line when there is
        // some.
        QTest::newRow("a typed baud, 7E2, RTS/CTS")
            << " 250000 " << 7 << "Even" << "2" << "RTS/CTS"
            << PortSettings{250000, 7, Parity::Even, StopBits::Two, FlowControl::RtsCts}
            << "Opened /dev/ttyUSB0 at 250000 7E2, RTS/CTS";
        // In the short form the parity is one letter and the stop bits come last: 5 data bits, Odd
        // and 1.5 read "5O1.5".
        QTest::newRow("300 5O1.5, XON/XOFF")
            << "300" << 5 << "Odd" << "1.5" << "XON/XOFF"
            << PortSettings{300, 5, Parity::Odd, StopBits::OneAndHalf, FlowControl::XonXoff}
            << "Opened /dev/ttyUSB0 at 300 5O1.5, XON/XOFF";
        QTest::newRow("mark and space") << "9600" << 6 << "Mark" << "1" << "None"
                                        << PortSettings{9600, 6, Parity::Mark, StopBits::One, FlowControl::None}
                                        << "Opened /dev/ttyUSB0 at 9600 6M1";
        QTest::newRow("space parity") << "3000000" << 8 << "Space" << "1" << "None"
                                      << PortSettings{3000000, 8, Parity::Space, StopBits::One, FlowControl::None}
                                      << "Opened /dev/ttyUSB0 at 3000000 8S1";
    }
    // Follows one port from the tick to the untick: the boxes' texts become a PortSettings, the
    // device gets it in a single open, and the pane tells both ends.
    void openedWithTheBoxesSettingsAndClosed()
    {
        QFETCH(QString, baud);
        QFETCH(int, dataBits);
        QFETCH(QString, parity);
        QFETCH(QString, stopBits);
        QFETCH(QString, flow);
        QFETCH(PortSettings, settings);
        QFETCH(QString, line);
        makeForm();
        form->cmbBaud->setEditText(baud);
        form->cmbDataBits->setCurrentText(QString::number(dataBits));
        form->cmbParity->setCurrentText(parity);
        form->cmbStopBits->setCurrentText(stopBits);
        form->cmbFlow->setCurrentText(flow);
        openPort("/dev/ttyUSB0");
        QCOMPARE(lines(), QStringList{line});
        // The whole list is compared, so a second open, or a first try with other settings, would
        // fail here as well.
        QCOMPARE(ports->opens(), (std::vector<FakeSerialPorts::Open>{{"/dev/ttyUSB0", settings}}));
        // DTR and RTS are raised at the open.
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"DTR", true, now()}, {"RTS", true, now()}}));
        QVERIFY(form->btResetPulse->isEnabled());
        QVERIFY(form->chkOpen->isChecked());

        // Unticking closes the port at once, with no need to move the clock. The pulse and break
        // buttons go grey with it, as they have no line to act on.
        form->chkOpen->setChecked(false);
        QCOMPARE(lines(), (QStringList{line, "Closed /dev/ttyUSB0"}));
        QVERIFY(!ports->isOpen());
        QVERIFY(!form->btResetPulse->isEnabled());
        QVERIFY(!form->btSendBreak->isEnabled());
        QCOMPARE(errors->texts(), std::vector<std::string>{});
    }

    // An empty refusal leaves the fake to its own judgement: an unplugged path is refused by the
    // fake itself, and a baud or port that does not read is refused with the port still willing.
    void whatCannotBeOpenedSaysWhyAndUnticks_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("line");
        // This path is not among the ports plugged in init(), so the reason comes without a
        // refusal being set.
        QTest::newRow("no such port") << "/dev/ttyS5" << "115200" << ""
                                      << "Cannot open /dev/ttyS5: no such file or directory";
        QTest::newRow("in use") << "/dev/ttyUSB0" << "115200" << "the port is in use by another program"
                                << "Cannot open /dev/ttyUSB0: the port is in use by another program";
        QTest::newRow("permission denied") << "/dev/ttyUSB0" << "115200" << "permission denied"
                                           << "Cannot open /dev/ttyUSB0: permission denied";
        QTest::newRow("not a serial port") << "/dev/ttyUSB0" << "115200" << "not a serial port"
                                           << "Cannot open /dev/ttyUSB0: not a serial port";
        // The last two characters of the baud are the letter O, not zeros. The text is quoted back
        // as typed, which lets the user see such a slip.
        QTest::newRow("a baud that does not read") << "/dev/ttyUSB0" << "96OO" << ""
                                                   << "Cannot open /dev/ttyUSB0: baud rate must be a positive whole number: '96OO'";
        QTest::newRow("no baud") << "/dev/ttyUSB0" << "" << "" << "Cannot open /dev/ttyUSB0: baud rate must be a positive whole number: ''";
        // A path of blanks counts as no path, and the message then names none.
        QTest::newRow("no port") << "  " << "115200" << "" << "Cannot open the port: no port is chosen";
    }
    void whatCannotBeOpenedSaysWhyAndUnticks()
    {
        QFETCH(QString, port);
        QFETCH(QString, baud);
        QFETCH(QString, refusal);
        QFETCH(QString, line);
        // The refusal is tied to the path and set before the form exists, so the first open
        // already meets it.
        if (!refusal.isEmpty())
            ports->refuseOpen(port.toStdString(), refusal.toStdString());
        makeForm();
        form->cmbBaud->setEditText(baud);
        openPort(port);
        QCOMPARE(lines(), QStringList{line});
        // The box has to fall back to unticked by itself; otherwise the second openPort() below
        // would change nothing and open nothing.
        QVERIFY(!form->chkOpen->isChecked());
        QVERIFY(!ports->isOpen());
        QCOMPARE(errors->texts(), std::vector<std::string>{});
        // Ticked again once the cause is gone, it opens.
        form->cmbBaud->setEditText("115200");
        // This goes to the other port, which no row refuses. The refusal's line stays in the pane,
        // so the last line is the one compared.
        openPort("/dev/pts/7");
        QCOMPARE(lines().back(), QString("Opened /dev/pts/7 at 115200 8N1"));
    }

    void theBoardsBytesShowInThePaneAndAreCounted()
    {
        // The counts add up over reads: "U-Boot 2024.01" is 14 bytes and " ready" 6, which makes
        // 20. "help" with its CR makes 5 sent.
        makeForm();
        openPort("/dev/pts/7");
        ports->push("U-Boot 2024.01");
        QCOMPARE(lines(), (QStringList{"Opened /dev/pts/7 at 115200 8N1", "U-Boot 2024.01"}));
        // The pane is the board's stream: what comes next follows it.
        ports->push(" ready");
        // The lines after the first are joined before comparing, so the check is on the characters
        // and their order, whether or not the pane broke the line between the two reads.
        QCOMPARE(lines().mid(1).join(""), QString("U-Boot 2024.01 ready"));
        // The counts follow a little later, not at every read.
        QCOMPARE(form->lblSerialCounters->text(), QString("Received 0, sent 0 bytes"));
        // The label is brought up to date by a timer on the form's clock, so it changes here and
        // not before.
        clock->advance(250ms);
        QCOMPARE(form->lblSerialCounters->text(), QString("Received 20, sent 0 bytes"));
        sendTyped("help");
        QTRY_COMPARE_WITH_TIMEOUT(ports->written(), std::string("help\r"), 5000);
        // Lets events still queued after the write be handled before the clock moves, so that the
        // label's next update finds the 5 bytes counted.
        QCoreApplication::processEvents();
        clock->advance(250ms);
        QCOMPARE(form->lblSerialCounters->text(), QString("Received 20, sent 5 bytes"));
        // Counted again from the next open.
        form->chkOpen->setChecked(false);
        // The label is back at zero straight after the open, with no step of the clock between.
        openPort("/dev/pts/7");
        QCOMPARE(form->lblSerialCounters->text(), QString("Received 0, sent 0 bytes"));
    }

    // Mode and line end travel as int, which QTest knows without further declaration, and are cast
    // back in the test. As an int, the line end can also be -1, for a field left untouched.
    void theSendFieldSendsInEachModeWithItsLineEnd_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("lineEnd");  // -1: as it starts
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        using sending::LineEnd;
        using sending::SendMode;
        QTest::newRow("text, CR as it starts") << int(SendMode::Text) << -1 << "printenv" << QByteArray("printenv\r");
        QTest::newRow("text, LF") << int(SendMode::Text) << int(LineEnd::Lf) << "ls" << QByteArray("ls\n");
        QTest::newRow("text, CR LF") << int(SendMode::Text) << int(LineEnd::CrLf) << "ls" << QByteArray("ls\r\n");
        QTest::newRow("text, none") << int(SendMode::Text) << int(LineEnd::None) << "ls" << QByteArray("ls");
        // The doubled backslashes are C++ spelling: the field gets a\tb\x03 as typed characters
        // and must turn them into a tab and the byte 3. The CR is still added, as the line end was
        // left alone.
        QTest::newRow("escapes") << int(SendMode::Escapes) << -1 << "a\\tb\\x03" << QByteArray("a\tb\x03\r");
        // Four hex pairs make four bytes, 5b and 41 being "[" and "A". With the line end set to
        // none, nothing follows them.
        QTest::newRow("hex, none") << int(SendMode::Hex) << int(LineEnd::None) << "03 1b 5b 41" << QByteArray("\x03\x1b[A");
    }
    void theSendFieldSendsInEachModeWithItsLineEnd()
    {
        QFETCH(int, mode);
        QFETCH(int, lineEnd);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        makeForm();
        form->serialSendField->setMode(static_cast<sending::SendMode>(mode));
        if (lineEnd >= 0)
            form->serialSendField->setLineEnd(static_cast<sending::LineEnd>(lineEnd));
        // Nothing goes while the port is closed.
        sendTyped(text);
        // Because the later comparison covers everything written, it also shows that this refused
        // text was not held back and sent once the port opened.
        QCOMPARE(ports->written(), std::string());
        openPort("/dev/pts/7");
        sendTyped(text);
        QCOMPARE(QByteArray::fromStdString(ports->written()), bytes);
        // The other fields keep their own line end.
        QCOMPARE(form->sendField1->lineEnd(), sending::LineEnd::CrLf);
        QCOMPARE(form->udpSendField->lineEnd(), sending::LineEnd::None);
    }

    // Sends a run of keys and compares the whole byte stream, so a key that sent too much, too
    // little or out of turn would show.
    void keysTypedInThePaneGoToTheBoard()
    {
        makeForm();
        openPort("/dev/pts/7");
        focusPane();
        // Taken before any key, so that equal lines afterwards prove the pane did not edit itself:
        // no "ls" put in, nothing removed by Backspace or Delete.
        const QStringList before = lines();
        QTest::keyClicks(form->mSerial, "ls");
        typeInPane(Qt::Key_Return);
        typeInPane(Qt::Key_C, Qt::ControlModifier);
        typeInPane(Qt::Key_Up);
        typeInPane(Qt::Key_Backspace);
        typeInPane(Qt::Key_Tab);
        typeInPane(Qt::Key_Home);
        typeInPane(Qt::Key_Delete);
        typeInPane(Qt::Key_Escape);
        // In the order of the keys: "ls", CR for Return, 03 for Ctrl+C, ESC [ A for Up, 7f for
        // Backspace, a tab, ESC [ H for Home, ESC [ 3 ~ for Delete, and a lone ESC.
        QCOMPARE(ports->written(), std::string("ls\r\x03\x1b[A\x7f\t\x1b[H\x1b[3~\x1b"));
        // Tab went to the board, not to the next control; the pane itself was not edited.
        QCOMPARE(QApplication::focusWidget(), form->mSerial);
        QCOMPARE(lines(), before);
        // Return follows the send field's line end.
        form->serialSendField->setLineEnd(sending::LineEnd::CrLf);
        typeInPane(Qt::Key_Return);
        // The bytes of the earlier keys are still in written(), so the last two are cut off and
        // compared alone.
        QCOMPARE(ports->written().substr(ports->written().size() - 2), std::string("\r\n"));
    }

    void copyAndTheMenuStayThePanesAndTypingCanBeTurnedOff()
    {
        makeForm();
        openPort("/dev/pts/7");
        focusPane();
        form->mSerial->selectAll();
        // Ctrl+C alone is a byte for the board, so copying takes Shift as well. That it sends
        // nothing is checked just below.
        typeInPane(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("Opened /dev/pts/7 at 115200 8N1\n"));
        QCOMPARE(ports->written(), std::string());
        // The entry is a switch that starts off, so one click turns the echo on. The echoed "hi"
        // then stands after the opening line.
        QVERIFY(testsupport::clickMenuEntry(form->mSerial, "Local echo"));
        QTest::keyClicks(form->mSerial, "hi");
        QCOMPARE(ports->written(), std::string("hi"));
        QCOMPARE(lines().first(), QString("Opened /dev/pts/7 at 115200 8N1"));
        QCOMPARE(lines().mid(1).join(""), QString("hi"));
        // This one starts on, so the click turns typing off: the "x" must leave the written bytes
        // at "hi".
        QVERIFY(testsupport::clickMenuEntry(form->mSerial, "Type to the port"));
        QTest::keyClicks(form->mSerial, "x");
        QCOMPARE(ports->written(), std::string("hi"));
        // The menu of another pane has no such entry.
        form->PageControl1->setCurrentWidget(form->TabSheet2);
        QVERIFY(!testsupport::clickMenuEntry(form->mUDP, "Type to the port"));
    }

    void resetPulseAndBreakLastTheirTime()
    {
        makeForm();
        openPort("/dev/ttyUSB0");
        clock->advance(1000ms);
        // Drops the DTR and RTS calls of the open, so that the lists below start at the pulse.
        ports->clearLineCalls();
        const std::int64_t t = now();
        // The pulse starts at t and lasts 100 ms, the length it has when nothing was chosen. DTR
        // and RTS both go down for it.
        form->btResetPulse->click();
        // A second press while it runs does not cut it short.
        clock->advance(40ms);
        // Pressed at t + 40. The steps of 40 and 59 reach t + 99 with the lines still down, and
        // the next millisecond raises them. Had this press started the time afresh, they would
        // rise at t + 140.
        form->btResetPulse->click();
        clock->advance(59ms);
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"DTR", false, t}, {"RTS", false, t}}));
        clock->advance(1ms);
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"DTR", false, t}, {"RTS", false, t}, {"DTR", true, t + 100},
                                                         {"RTS", true, t + 100}}));
        // Back as the switches say: RTS unticked meanwhile stays down.
        ports->clearLineCalls();
        // Second pulse, from t + 100 to t + 200. Unticking RTS in the middle adds no call of its
        // own; the new state is applied when the pulse ends, which is why RTS is then set to false
        // and not to true.
        form->btResetPulse->click();
        form->chkRts->setChecked(false);
        clock->advance(100ms);
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"DTR", false, t + 100}, {"RTS", false, t + 100},
                                                         {"DTR", true, t + 200}, {"RTS", false, t + 200}}));
        ports->clearLineCalls();
        // The break runs from t + 200 to t + 450, 250 ms, and is checked one millisecond before
        // its end as well as at it.
        form->btSendBreak->click();
        clock->advance(249ms);
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"break", true, t + 200}}));
        clock->advance(1ms);
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"break", true, t + 200}, {"break", false, t + 450}}));
        // A pulse cut by the close never reaches the next open.
        ports->clearLineCalls();
        // Closed and opened again without the clock moving, so the new open is stamped t + 450
        // too. The old break would have ended at t + 700; advancing to t + 950 shows that no such
        // call reaches the new open. RTS comes up false, as its box is still unticked.
        form->btSendBreak->click();
        form->chkOpen->setChecked(false);
        openPort("/dev/ttyUSB0");
        clock->advance(500ms);
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"break", true, t + 450}, {"DTR", true, t + 450}, {"RTS", false, t + 450}}));
    }

    void pulseLengthsAreChosenOnTheButtons()
    {
        makeForm();
        showSerialPage();
        openPort("/dev/ttyUSB0");
        // Picks a length for each button through its own context menu: longer than the usual 100
        // ms for the reset, shorter than the usual 250 ms for the break.
        for (const auto& [button, entry] : {std::pair{form->btResetPulse, "500 ms"}, std::pair{form->btSendBreak, "50 ms"}}) {
            // The request for the menu is sent straight to the button, with the position in both
            // the button's and the screen's coordinates, as the event needs the two.
            QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(button, &ask);
            QMenu* menu = button->findChild<QMenu*>();
            QVERIFY(menu != nullptr);
            // The entry is clicked by its place in the menu, which takes a menu that is really on
            // the screen.
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == entry)
                    chosen = action;
            // No entry of that text leaves the pointer null; stopping here keeps the click below
            // from asking for the place of an entry that does not exist.
            QVERIFY(chosen != nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        }
        ports->clearLineCalls();
        const std::int64_t t = now();
        // Both run at once and must not disturb each other: the break ends at t + 50 while DTR and
        // RTS stay down until t + 500.
        form->btResetPulse->click();
        form->btSendBreak->click();
        clock->advance(50ms);
        clock->advance(450ms);
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"DTR", false, t}, {"RTS", false, t}, {"break", true, t},
                                                         {"break", false, t + 50}, {"DTR", true, t + 500}, {"RTS", true, t + 500}}));
    }

    void modemLinesAreShownAndFollowed()
    {
        // The four flags stand in the order of the label: CTS, DSR, DCD, RI. They are set before
        // the open so that the first reading already shows them.
        ports->setStatus({true, false, true, false});
        makeForm();
        QCOMPARE(form->lblModemStatus->text(), QString());
        openPort("/dev/ttyUSB0");
        QCOMPARE(form->lblModemStatus->text(), QString("CTS on, DSR off, DCD on, RI off"));
        ports->setStatus({false, true, false, true});
        // The new state is read by a timer, so it needs the clock to move; the first state, at the
        // open, did not.
        clock->advance(200ms);
        QCOMPARE(form->lblModemStatus->text(), QString("CTS off, DSR on, DCD off, RI on"));
        form->chkOpen->setChecked(false);
        // An empty label when closed keeps the last reading from passing for a live one.
        QCOMPARE(form->lblModemStatus->text(), QString());
    }

    void aPortWithoutModemLinesSaysSoOncePerOpenAndWorks()
    {
        ports->withoutModemLines("a pseudo-terminal has no modem lines");
        makeForm();
        openPort("/dev/pts/7");
        // Three seconds give a repeated look at the lines ample time. A complaint at each look
        // would add lines here, and the comparison takes exactly two.
        clock->advance(3000ms);
        const QStringList opened{"Opened /dev/pts/7 at 115200 8N1",
                                 "/dev/pts/7 has no modem lines: a pseudo-terminal has no modem lines"};
        QCOMPARE(lines(), opened);
        QCOMPARE(form->lblModemStatus->text(), QString("No modem lines"));
        sendTyped("boot");
        QCOMPARE(ports->written(), std::string("boot\r"));
        // click() does nothing on a disabled button, so the line that follows also shows that the
        // pulse can still be asked for; the refusal is told in the pane.
        form->btResetPulse->click();
        QCOMPARE(lines().back(), QString("Cannot apply the reset pulse on /dev/pts/7: a pseudo-terminal has no modem lines"));
        form->chkOpen->setChecked(false);
        openPort("/dev/pts/7");
        clock->advance(1000ms);
        // The second open tells both lines again. The remark is held back within one open, not for
        // good.
        QCOMPARE(lines().mid(lines().size() - 2), opened);
        QCOMPARE(errors->texts(), std::vector<std::string>{});
    }

    // Checks three ways a change can go on an open port: applied, refused by the device, and
    // refused before it gets there. The port stays open through all three.
    void aSettingChangedWhileOpenIsAppliedOrSaysWhyNot()
    {
        makeForm();
        openPort("/dev/ttyUSB0");
        form->cmbParity->setCurrentText("Even");
        form->cmbBaud->setEditText("9600");
        // Setting the text from code is not the end of an edit, so the signal is sent by hand. A
        // baud is applied when the edit is finished, which keeps a half-typed number from the
        // device.
        emit form->cmbBaud->lineEdit()->editingFinished();
        // Each change hands over the full settings, not the one value: the second entry has the
        // new baud and still the Even parity.
        QCOMPARE(ports->applied(), (std::vector<PortSettings>{{115200, 8, Parity::Even, StopBits::One, FlowControl::None},
                                                              {9600, 8, Parity::Even, StopBits::One, FlowControl::None}}));
        ports->refuseApply("the device does not do 5 data bits");
        form->cmbDataBits->setCurrentText("5");
        QCOMPARE(lines().back(), QString("Cannot apply 5 data bits on /dev/ttyUSB0: the device does not do 5 data bits"));
        // After a refusal the box goes back to the value in force, so that what it shows is what
        // the port does.
        QCOMPARE(form->cmbDataBits->currentText(), QString("8"));
        form->cmbBaud->setEditText("fast");
        emit form->cmbBaud->lineEdit()->editingFinished();
        QCOMPARE(lines().back(), QString("Cannot apply the baud rate on /dev/ttyUSB0: baud rate must be a positive whole number: 'fast'"));
        QCOMPARE(form->cmbBaud->currentText(), QString("9600"));
        // Still the two from before: neither the refused 5 data bits nor the unreadable baud was
        // added.
        QCOMPARE(ports->applied().size(), std::size_t{2});
        form->chkDtr->setChecked(false);
        QCOMPARE(ports->lineCalls().back(), (Call{"DTR", false, now()}));
        QVERIFY(form->chkOpen->isChecked());
        QCOMPARE(errors->texts(), std::vector<std::string>{});
    }

    void aDeviceThatWentAwayIsOpenedAgainWhenItReturns_data()
    {
        QTest::addColumn<QString>("returnsAt");
        QTest::addColumn<QString>("line");
        QTest::newRow("at its own path") << "/dev/ttyUSB0" << "Reopened /dev/ttyUSB0 at 9600 8N1";
        // A device plugged in again may come back under another path. It is known by its identity,
        // and the line names both the new path and the old.
        QTest::newRow("under another number") << "/dev/ttyUSB1"
                                              << "Reopened /dev/ttyUSB1 (the device of /dev/ttyUSB0) at 9600 8N1";
    }
    void aDeviceThatWentAwayIsOpenedAgainWhenItReturns()
    {
        QFETCH(QString, returnsAt);
        QFETCH(QString, line);
        makeForm();
        form->cmbBaud->setEditText("9600");
        // Unticked so that the reopen can be seen to follow the switches: DTR comes up true and
        // RTS false, as at the first open.
        form->chkRts->setChecked(false);
        openPort("/dev/ttyUSB0");
        ports->goAway("the device was removed");
        const QStringList gone{"Opened /dev/ttyUSB0 at 9600 8N1", "/dev/ttyUSB0 went away: the device was removed",
                               "Waiting for /dev/ttyUSB0 to return"};
        QCOMPARE(lines(), gone);
        // The box stays ticked during the wait; it says that the port is wanted, not that it is
        // open now.
        QVERIFY(form->chkOpen->isChecked());
        // Looked for every second, without a word meanwhile; another device at its path is not it.
        ports->plug("/dev/ttyUSB0", returnsAt == "/dev/ttyUSB0" ? "" : "usb-Prolific_PL2303_B2-if00-port0");
        clock->advance(5000ms);
        QCOMPARE(lines(), gone);
        QCOMPARE(ports->opens().size(), std::size_t{1});
        ports->unplug("/dev/ttyUSB0");
        // In the second row the other device keeps the old path while the wanted one appears at
        // /dev/ttyUSB1, so path and identity point to different ports.
        if (returnsAt != "/dev/ttyUSB0")
            ports->plug("/dev/ttyUSB0", "usb-Prolific_PL2303_B2-if00-port0");
        ports->plug(returnsAt.toStdString(), "usb-FTDI_FT232R_A1-if00-port0");
        ports->clearLineCalls();
        const std::int64_t back = now();
        clock->advance(1000ms);
        QCOMPARE(lines(), gone + QStringList{line});
        QCOMPARE(ports->opens().back(), (FakeSerialPorts::Open{returnsAt.toStdString(), {9600, 8, Parity::None, StopBits::One, FlowControl::None}}));
        // An empty list gives -1 and fails the range check below instead of calling front() on
        // nothing. The exact moment is left open, as the look for the port may fall anywhere
        // within the second.
        const std::int64_t at = ports->lineCalls().empty() ? -1 : ports->lineCalls().front().atMs;
        QVERIFY(at > back && at <= back + 1000);
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"DTR", true, at}, {"RTS", false, at}}));
        QVERIFY(form->chkOpen->isChecked());
        QCOMPARE(errors->texts(), std::vector<std::string>{});
    }

    // The wait is ended in two ways: by never starting it, with the reopen box unticked, and by
    // unticking the open box while it runs.
    void withoutReopenOrUntickedTheWaitEnds()
    {
        makeForm();
        form->chkReopen->setChecked(false);
        openPort("/dev/ttyUSB0");
        ports->goAway("the device was removed");
        QCOMPARE(lines(), (QStringList{"Opened /dev/ttyUSB0 at 115200 8N1", "/dev/ttyUSB0 went away: the device was removed"}));
        QVERIFY(!form->chkOpen->isChecked());
        ports->plug("/dev/ttyUSB0", "usb-FTDI_FT232R_A1-if00-port0");
        clock->advance(3000ms);
        QCOMPARE(ports->opens().size(), std::size_t{1});

        // The loss unticked the open box, so openPort() can tick it again. This makes the second
        // open, and the count must still be 2 at the end.
        form->chkReopen->setChecked(true);
        openPort("/dev/ttyUSB0");
        ports->goAway("the device was removed");
        QVERIFY(form->chkOpen->isChecked());
        form->chkOpen->setChecked(false);
        ports->plug("/dev/ttyUSB0", "usb-FTDI_FT232R_A1-if00-port0");
        clock->advance(3000ms);
        QCOMPARE(ports->opens().size(), std::size_t{2});
        // Giving up the wait adds no line of its own, and neither does the device's return.
        QCOMPARE(lines().back(), QString("Waiting for /dev/ttyUSB0 to return"));
    }

    void aFileSendStopsWithItsCountWhenTheDeviceGoesAway()
    {
        QTemporaryDir dir;
        const QString path = testsupport::writeTestFile(dir, "fw.bin", QByteArray(200000, 'x'));
        QVERIFY(!path.isEmpty());
        makeForm();
        form->chkReopen->setChecked(false);
        openPort("/dev/ttyUSB0");
        // From here the fake holds what is written until take() is called, so the file cannot
        // finish before the device goes away.
        ports->takeAtOnce(false);
        form->serialSendField->sendFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(ports->written().size() >= 1536, 5000);
        // 1536 bytes are 1.5 times 1024, which gives the "1.5 KiB (1536 bytes)" of the message.
        // More may have been written by then; the message counts what the device took.
        ports->take(1536);
        ports->goAway("the device was removed");
        QTRY_VERIFY_WITH_TIMEOUT(lines().contains("Sending " + testsupport::shownPath(path) +
                                                  " stopped after 1.5 KiB (1536 bytes): /dev/ttyUSB0 went away"),
                                 5000);
        QVERIFY(!form->serialSendField->sendingFile());
    }

    // A key typed while a file goes out would land inside the file on the wire: it is refused,
    // as the field's own text is, and the board gets the file's bytes alone.
    void aKeyTypedDuringAFileSendIsRefused()
    {
        QTemporaryDir dir;
        const QString path = testsupport::writeTestFile(dir, "fw.bin", QByteArray(200000, 'x'));
        QVERIFY(!path.isEmpty());
        makeForm();
        openPort("/dev/ttyUSB0");
        // Holding the bytes back keeps the file under way for as long as the test needs to type
        // its key.
        ports->takeAtOnce(false);
        form->serialSendField->sendFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(ports->written().size() >= 1536, 5000);
        focusPane();
        QVERIFY(testsupport::clickMenuEntry(form->mSerial, "Local echo"));
        QTest::keyClicks(form->mSerial, "q");
        QVERIFY2(lines().contains("Not sent: fw.bin is still being sent"), qPrintable(lines().join('\n')));
        // Local echo shows what went to the board, and the refused key did not.
        QVERIFY2(!lines().contains("q"), qPrintable(lines().join('\n')));
        // Bytes written from now on are taken at once; those already held are let go by the take()
        // that follows, and the rest of the file can then run out.
        ports->takeAtOnce(true);
        ports->take(ports->written().size());
        QTRY_VERIFY_WITH_TIMEOUT(!form->serialSendField->sendingFile(), 10000);
        // Compared in full: a single "q" among the 200000 bytes, or one byte short, would fail.
        QCOMPARE(ports->written(), std::string(200000, 'x'));
        // Once the file is whole, keys go again, and are echoed.
        QTest::keyClicks(form->mSerial, "q");
        QTRY_COMPARE_WITH_TIMEOUT(ports->written(), std::string(200000, 'x') + "q", 5000);
        QCOMPARE(lines().back(), QString("q"));
    }

    void theListShowsThePortsAndKeepsWhatWasTyped()
    {
        makeForm();
        // A path that is not in the list, so that a refresh which picked an entry or cleared the
        // box would be noticed.
        form->cmbSerialPort->setEditText("/dev/ttyACM9");
        showSerialPage();
        QCOMPARE(form->cmbSerialPort->count(), 2);
        QCOMPARE(form->cmbSerialPort->itemText(1), QString("/dev/ttyUSB0  FT232R USB UART  (usb-FTDI_FT232R_A1-if00-port0)"));
        QCOMPARE(form->cmbSerialPort->currentText(), QString("/dev/ttyACM9"));
        ports->plug("/dev/ttyACM0", "usb-Arduino-if00", "Arduino Uno");
        // The list is looked through again by the clock while its page is in front; no click is
        // needed for the new port to appear.
        clock->advance(1000ms);
        QCOMPARE(form->cmbSerialPort->count(), 3);
        QCOMPARE(form->cmbSerialPort->currentText(), QString("/dev/ttyACM9"));
        // Chosen from the list, the box holds the path alone.
        QCOMPARE(form->cmbSerialPort->itemText(1), QString("/dev/ttyACM0  Arduino Uno  (usb-Arduino-if00)"));
        // Setting the index from code does not send activated(), which is the signal of a user's
        // choice, so the test sends it itself.
        form->cmbSerialPort->setCurrentIndex(1);
        emit form->cmbSerialPort->activated(1);
        QCOMPARE(form->cmbSerialPort->currentText(), QString("/dev/ttyACM0"));
        // On another page, the list is not looked at.
        form->PageControl1->setCurrentWidget(form->TabSheet1);
        // One more second lets anything already due at the change of page run out before the
        // listings are counted.
        clock->advance(1000ms);
        const int listings = ports->listings();
        clock->advance(5000ms);
        QCOMPARE(ports->listings(), listings);
    }

    void theChoicesComeBackAfterARestart()
    {
        makeForm();
        form->cmbSerialPort->setEditText("/dev/ttyUSB0");
        form->cmbBaud->setEditText("57600");
        form->cmbDataBits->setCurrentText("7");
        form->cmbParity->setCurrentText("Odd");
        form->cmbStopBits->setCurrentText("2");
        form->cmbFlow->setCurrentText("XON/XOFF");
        form->chkDtr->setChecked(false);
        form->chkReopen->setChecked(false);
        focusPane();
        QVERIFY(testsupport::clickMenuEntry(form->mSerial, "Local echo"));
        form->serialSendField->setLineEnd(sending::LineEnd::Lf);
        // Closing the form is what writes the settings; the file is read after it.
        QVERIFY(form->close());
        const QByteArray file = testsupport::readTestFile(settingsFile);
        // The full section in its order. The values left alone are written too: rts, the two
        // lengths, typetoport and backspace stand at what they start with.
        QCOMPARE(sectionLines(file, "serial"),
                 (QStringList{"port=/dev/ttyUSB0", "baud=57600", "databits=7", "parity=odd", "stopbits=2", "flow=xonxoff",
                              "dtr=0", "rts=1", "reset.ms=100", "break.ms=250", "reopen=0", "typetoport=1",
                              "backspace=del", "localecho=1"}));
        QVERIFY(sectionLines(file, "send").contains("txtSendSerial.lineend=lf"));

        // The first form is destroyed before the second is made, so what the second one shows can
        // have come from the file alone.
        form.reset();
        makeForm();
        QCOMPARE(form->cmbSerialPort->currentText(), QString("/dev/ttyUSB0"));
        QVERIFY(!form->chkDtr->isChecked());
        QVERIFY(!form->chkReopen->isChecked());
        QCOMPARE(form->serialSendField->lineEnd(), sending::LineEnd::Lf);
        // Ticked directly and not through openPort(), which would put in the path itself and hide
        // a port that was not kept.
        form->chkOpen->setChecked(true);
        QCOMPARE(ports->opens().back(),
                 (FakeSerialPorts::Open{"/dev/ttyUSB0", {57600, 7, Parity::Odd, StopBits::Two, FlowControl::XonXoff}}));
        // The first form never opened a port, so these two calls are the whole list. DTR follows
        // its kept, unticked box.
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"DTR", false, now()}, {"RTS", true, now()}}));
        focusPane();
        QTest::keyClicks(form->mSerial, "e");
        QCOMPARE(lines().back(), QString("e"));
    }

    void keptLengthsAndKeysAreUsed()
    {
        // The folder is a subfolder of the temporary directory and may not be there yet; opening a
        // file for writing does not create it.
        QDir().mkpath(QFileInfo(settingsFile).absolutePath());
        QFile f(settingsFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[serial]\nport=/dev/pts/7\nreset.ms=500\nbreak.ms=50\nbackspace=bs\n");
        // Closed before the form is made, so that the text is on disk when the form reads it.
        f.close();
        makeForm();
        form->chkOpen->setChecked(true);
        ports->clearLineCalls();
        const std::int64_t t = now();
        form->btResetPulse->click();
        form->btSendBreak->click();
        // One step of 500 ms, yet the end of the break is stamped t + 50: the clock stops at each
        // due time on its way instead of jumping to the end.
        clock->advance(500ms);
        QCOMPARE(ports->lineCalls(), (std::vector<Call>{{"DTR", false, t}, {"RTS", false, t}, {"break", true, t},
                                                         {"break", false, t + 50}, {"DTR", true, t + 500}, {"RTS", true, t + 500}}));
        focusPane();
        typeInPane(Qt::Key_Backspace);
        // The kept "bs" makes Backspace send 08 in place of the 7f it sends otherwise.
        QCOMPARE(ports->written(), std::string("\x08"));
    }

    // Typing turned off is kept: after a restart a key in the pane edits it, the port gets none.
    void keptTypingOffIsUsed()
    {
        QDir().mkpath(QFileInfo(settingsFile).absolutePath());
        QFile f(settingsFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[serial]\nport=/dev/pts/7\ntypetoport=0\n");
        f.close();
        makeForm();
        form->chkOpen->setChecked(true);
        focusPane();
        QTest::keyClicks(form->mSerial, "q");
        QCOMPARE(ports->written(), std::string());
        // With typing off the key falls to the pane's own editing and makes the last line "q".
        QCOMPARE(lines().back(), QString("q"));
    }

    // Each row clicks one switch away from its starting state: typing starts on and is kept as 0,
    // the echo starts off and is kept as 1.
    void aChoiceInThePaneMenuAloneIsKept_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("kept");
        QTest::newRow("type to the port") << "Type to the port" << "typetoport=0";
        QTest::newRow("local echo") << "Local echo" << "localecho=1";
    }
    // Nothing else on the page is touched, so a single choice in the menu must be enough for the
    // section to be written.
    void aChoiceInThePaneMenuAloneIsKept()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kept);
        makeForm();
        focusPane();
        QVERIFY(testsupport::clickMenuEntry(form->mSerial, entry));
        QVERIFY(form->close());
        QVERIFY(sectionLines(testsupport::readTestFile(settingsFile), "serial").contains(kept));
    }

    void aRepeatWithThePortClosedStopsAndSaysWhy()
    {
        makeForm();
        form->txtSendSerial->setText("ping");
        form->serialSendField->startRepeat(1000ms, 0);
        // The repeat is over by the time startRepeat() returns; the clock has not been moved.
        QVERIFY(!form->serialSendField->repeating());
        // Exactly one line, so the reason is not told again. Its end is what is compared, which
        // leaves the wording before it free.
        QVERIFY2(lines().size() == 1 && lines().back().endsWith("the port is not open"), qPrintable(lines().join('|')));
        QCOMPARE(ports->written(), std::string());
    }

    void aPageNeverUsedLeavesTheFileAsItWas()
    {
        QDir().mkpath(QFileInfo(settingsFile).absolutePath());
        makeForm();
        // Looked at, and its list refreshed, but nothing chosen.
        showSerialPage();
        clock->advance(2000ms);
        form->PageControl1->setCurrentWidget(form->TabSheet1);
        QVERIFY(form->close());
        const QByteArray file = testsupport::readTestFile(settingsFile);
        // Shows that closing did write the file; without this, an empty one would pass the two
        // checks below.
        QVERIFY(!file.isEmpty());
        QVERIFY2(!file.contains("[serial]"), file.constData());
        // Wider than the check for the section: it also catches keys of this page kept elsewhere,
        // such as the send field's txtSendSerial.lineend in the "send" section.
        QVERIFY2(!file.contains("Serial"), file.constData());
    }
};

// Makes a full QApplication, which the widgets and the clipboard need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSerialPage)
#include "tst_serial_page.moc"
