// The settings file as the user meets it through the main window: the five "TCP" page fields
// and the window's placement, loaded at the first show and saved at the close, with a real file
// in a temporary configuration directory.
#include "app/ErrorBox.h"
#include "app/TcpSrvForm.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/LoopbackPeer.h"
#include "support/SettingsFolder.h"
#include "support/ShownPath.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that is missing or cannot be opened reads as empty, the same as an empty one, so tests
// that care about existence ask QFile::exists themselves.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The size in the form "1280x1024", as it stands in brackets in the keys NormPos(...) and
// MinMaxPos(...).
QString screenSize()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QString("%1x%2").arg(s.width()).arg(s.height());
}

QString pixelsPerInch()
{
    return QString::number(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
}

// The section "form" as a save writes it for the window at (x, y). The outer rectangle is the
// 545 x 568 window with whatever frame the window system puts around it.
QByteArray formSection(const QWidget& window, int x, int y, int showCmd, int visible)
{
    // The frame is measured at the call, so the window must still exist and have been shown.
    // NormPos is left, top, right, bottom: a 545 x 568 frame at (224, 106) gives 224,106,769,674.
    const QSize outer = window.frameGeometry().size();
    const QString normal = QString("%1,%2,%3,%4").arg(x).arg(y).arg(x + outer.width()).arg(y + outer.height());
    // Each arg() call fills the lowest numbers still open: showCmd takes %1, the three strings
    // take %2 to %4 at once, and visible takes the %5 that is left.
    return QString("[form]\nFormVersion=0\nFlags=0\nShowCmd=%1\nPixelsPerInch=%2\n"
                   "MinMaxPos(%3)=-1,-1,-1,-1\nMinMaxPos=-1,-1,-1,-1\nNormPos(%3)=%4\nNormPos=%4\nVisible=%5\n")
        .arg(showCmd)
        .arg(pixelsPerInch(), screenSize(), normal)
        .arg(visible)
        .toUtf8();
}

// The order is server port, both client addresses, then both client ports. It is not grouped by
// client, and every expected list below has to follow it.
QStringList fiveFields(TTcpSrvForm& form)
{
    return {form.txtPort->text(), form.txtIPC1->text(), form.txtIPC2->text(), form.txtPortC1->text(),
            form.txtPortC2->text()};
}

const QStringList kDefaults{"5000", "localhost", "localhost", "5000", "5000"};

// Dismisses any modal box that keeps the program waiting in its own loop, and notes that one did.
struct ModalBoxWatch {
    // Never set back to false, so one check at the end covers everything that happened since the
    // watch was made.
    bool waited = false;
    QTimer timer;
    ModalBoxWatch()
    {
        // A modal box runs an event loop of its own, in which this timer still fires. Closing the
        // box there ends the wait, so the test fails on its check and does not hang. The lambda
        // holds this, so the watch must stay where it was made.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                waited = true;
                modal->close();
            }
        });
        // The timer repeats, so a second box that opens after the first was closed is dismissed
        // too.
        timer.start(500);
    }
};

}  // namespace

// Each test starts with a new temporary folder and no settings file, and makes its own windows. A
// restart of the program is played by destroying the window and showing a new one on the same
// file.
class TestSettingsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString file;
    // While this exists, error texts are recorded and no box opens. Tests that need the real boxes
    // reset it first.
    std::unique_ptr<testsupport::ErrorBoxCapture> box;
    std::unique_ptr<TTcpSrvForm> form;

    // The bytes go to disk as given, without line-end conversion, which the rows with mixed line
    // ends rely on. A failed QVERIFY here leaves only this helper; the calling test goes on.
    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // The file is read at the show, so it must be written before this call. The new window is
    // built before the assignment destroys an old one, so a test that restarts resets form first,
    // to let the old window finish with the file.
    void showNewForm()
    {
        form = std::make_unique<TTcpSrvForm>();
        form->show();
    }

private slots:
    // ErrorBoxCapture puts the earlier sink back when it goes, so this is the one in force in
    // tests that reset box.
    void initTestCase()
    {
        // As the program's start does: what fails below the window is shown in its error box.
        base::setErrorSink([](std::string_view message, std::string_view) { app::ErrorBox::show(message); });
    }

    // The folder "config" is only named here, not made, so a test can put a file in its place. The
    // settings folder must be set before a window loads.
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        file = testsupport::useSettingsFolder(tmp->filePath("config"));
        box = std::make_unique<testsupport::ErrorBoxCapture>();
    }
    // The window goes first: its destruction can still save, and an error from that has to land in
    // the capture and not open a real box.
    void cleanup()
    {
        form.reset();
        box.reset();
    }

    void firstStartWithoutFileThenCloseThenStartAgain()
    {
        showNewForm();
        QCOMPARE(form->pos(), QPoint(224, 106));
        QCOMPARE(fiveFields(*form), kDefaults);
        QVERIFY2(!QFile::exists(file), "the file is not created at start");

        // Texts that a careless save or load would change: an empty one, one with spaces at both
        // ends and one outside ASCII, which the file holds as UTF-8.
        form->txtPort->setText("6000");
        form->txtIPC1->setText("");
        form->txtIPC2->setText(" 10.0.0.7 ");
        form->txtPortC1->setText("7000");
        form->txtPortC2->setText(QString::fromUtf8("h\xc3\xa9"));
        // These four are not among the saved fields. They are changed so that the second start can
        // show them back at their own texts.
        form->txtUDPIP->setText("10.1.1.1");
        form->txtUDPport->setText("1111");
        form->txtUDPportC->setText("2222");
        form->udpsend->setText("never saved");
        QVERIFY(form->close());
        // After a close the file says Visible=0, while a window destroyed when still shown leaves
        // Visible=1, as savesAtDestructionOnlyWhenNotSavedBefore checks.
        const QByteArray expected = formSection(*form, 224, 106, 1, 0) +
                                    "[server]\nport=6000\n"
                                    "[client1]\nip=\nport=7000\n"
                                    "[client2]\nip= 10.0.0.7 \nport=h\xc3\xa9\n";
        QCOMPARE(readAll(file), expected);
        form.reset();
        QCOMPARE(readAll(file), expected);  // a save at the close is not repeated as the window goes

        showNewForm();
        // The empty address must come back empty, not as "localhost": the default is for a key
        // that is absent.
        QCOMPARE(fiveFields(*form),
                 (QStringList{"6000", "", " 10.0.0.7 ", "7000", QString::fromUtf8("h\xc3\xa9")}));
        QCOMPARE(form->txtUDPIP->text(), QString("192.168.0.3"));
        QCOMPARE(form->txtUDPport->text(), QString("5000"));
        QCOMPARE(form->txtUDPportC->text(), QString("5000"));
        QCOMPARE(form->udpsend->text(), QString("Hello"));
        QVERIFY(box->texts().empty());
    }

    void loadsWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("only the server's port") << QByteArray("[server]\nport=6000\n")
                                                << QStringList{"6000", "localhost", "localhost", "5000", "5000"};
        QTest::newRow("present but empty") << QByteArray("[server]\nport=\n")
                                           << QStringList{"", "localhost", "localhost", "5000", "5000"};
        // Section and key names match in any case, CR LF line ends are not part of the value, and
        // a value starts after the first equals sign, so "ip=a=b" gives "a=b".
        QTest::newRow("hand-written, any case")
            << QByteArray("; mine\r\n[CLIENT2]\r\nPort=23\r\nIP=board\r\n[Client1]\r\nip=a=b\r\n")
            << QStringList{"5000", "a=b", "board", "5000", "23"};
        // The length is passed because the data holds zero bytes, at which the one-argument
        // constructor would stop.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00[\xff]=\x01", 15) << kDefaults;
        // Without its closing bracket the first line opens no section, so port=1 must not reach
        // the server's port.
        QTest::newRow("malformed") << QByteArray("[server\nport=1\n]\n=\n[=]\n") << kDefaults;
    }
    void loadsWhatTheFileHolds()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, fields);
        writeFile(content);
        showNewForm();
        QCOMPARE(fiveFields(*form), fields);
        // No row has a "form" section, so the window must stand where the layout puts it.
        QCOMPARE(form->pos(), QPoint(224, 106));
    }

    void restoresThePlacement_data()
    {
        // %S stands for this screen's size.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("this screen's key wins") << QString("NormPos(%S)=300,200,845,768\nNormPos=10,20,555,588\n")
                                                << QPoint(300, 200) << false;
        QTest::newRow("another screen's key: the plain one")
            << QString("NormPos(1x1)=300,200,845,768\nNormPos=10,20,555,588\n") << QPoint(10, 20) << false;
        // A position saved at another scale is dropped, but ShowCmd does not depend on the scale
        // and still counts.
        QTest::newRow("other pixels per inch: layout position, show state kept")
            << QString("PixelsPerInch=1\nNormPos=10,20,555,588\nShowCmd=2\n") << QPoint(224, 106) << true;
        QTest::newRow("minimized") << QString("ShowCmd=2\nNormPos=10,20,555,588\n") << QPoint(10, 20) << true;
        QTest::newRow("maximized: this window cannot be, so normal")
            << QString("ShowCmd=3\nNormPos=10,20,555,588\n") << QPoint(10, 20) << false;
        // Here ShowCmd is ignored along with the position, unlike in the pixels-per-inch row.
        QTest::newRow("version -1: nothing")
            << QString("FormVersion=-1\nShowCmd=2\nNormPos=10,20,555,588\n") << QPoint(224, 106) << false;
        // The rectangle still measures 545 x 568 (-9000 + 545 = -8455), so only its place can be
        // the reason to reject it.
        QTest::newRow("off every screen: layout position")
            << QString("NormPos=-9000,-9000,-8455,-8432\n") << QPoint(224, 106) << false;
    }
    void restoresThePlacement()
    {
        // The fetched text hides the member of the same name, hence this->form below.
        QFETCH(QString, form);
        QFETCH(QPoint, position);
        QFETCH(bool, minimized);
        writeFile(("[form]\n" + QString(form).replace("%S", screenSize())).toUtf8() + "[server]\nport=6001\n");
        showNewForm();
        QCOMPARE(this->form->pos(), position);
        QCOMPARE(this->form->txtPort->text(), QString("6001"));  // fields are read whatever the placement says
        // The window system may report the minimized state some time after the show, so this waits
        // for it. The rows that expect a normal window get one round of events instead, to let a
        // wrong state turn up.
        if (minimized)
            QTRY_VERIFY_WITH_TIMEOUT(this->form->isMinimized(), 5000);
        QCoreApplication::processEvents();
        QCOMPARE(this->form->isMinimized(), minimized);
        QVERIFY(this->form->isVisible());
    }

    void placementPastTheScreensEdgeMovesUpAndLeftUntilTheWindowFits()
    {
        // Saved on a larger screen, or at a smaller scale: the window would stick out of this
        // 1280 x 1024 screen at the right and the bottom.
        writeFile("[form]\nNormPos=1000,700,1545,1268\n");
        showNewForm();
        const QRect area = form->screen()->availableGeometry();
        const QSize outer = form->frameGeometry().size();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. With a 545 x 568
        // frame the corner comes to 1280 - 545 = 735 and 1024 - 568 = 456.
        QCOMPARE(form->frameGeometry().topLeft(),
                 QPoint(area.right() + 1 - outer.width(), area.bottom() + 1 - outer.height()));
        // The saved position sticks out only on a screen of this size; on a larger one the window
        // would fit and nothing would have to move.
        QCOMPARE(area, QRect(0, 0, 1280, 1024));
    }

    void nextSaveWritesVersionZeroAndKeepsOtherScreens()
    {
        writeFile("[form]\nFormVersion=-1\nNormPos(1x1)=5,5,550,573\n");
        showNewForm();
        QVERIFY(form->close());
        const QByteArray saved = readAll(file);
        // Keys already in the file keep their place and the new ones follow, which is why the
        // other screen's NormPos stands between FormVersion and Flags.
        QVERIFY2(saved.startsWith("[form]\nFormVersion=0\nNormPos(1x1)=5,5,550,573\nFlags=0\n"), saved);
        // Version -1 kept the load from placing the window, so the layout position is what gets
        // saved for this screen.
        QVERIFY2(saved.contains(("NormPos(" + screenSize() + ")=224,106,").toUtf8()), saved);
    }

    void savesMinimizedAsShowCmdTwo()
    {
        showNewForm();
        form->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(form->isMinimized(), 5000);
        QVERIFY(form->close());
        // Only the front of the file is compared, as the fields follow the section. NormPos must
        // hold the normal position although the window is minimized.
        QCOMPARE(readAll(file).left(formSection(*form, 224, 106, 2, 0).size()), formSection(*form, 224, 106, 2, 0));
    }

    void savesAtDestructionOnlyWhenNotSavedBefore()
    {
        form = std::make_unique<TTcpSrvForm>();
        form.reset();
        QVERIFY2(!QFile::exists(file), "a window never shown keeps no placement");

        showNewForm();
        form->move(300, 250);
        // Worked out before the reset, since it measures the window. The whole file is compared
        // below, so a save at destruction writes the placement alone and none of the five fields.
        const QByteArray expected = formSection(*form, 300, 250, 1, 1);
        form.reset();
        QCOMPARE(readAll(file), expected);
    }

    void unwritableFileKeepsTheWindowOpen()
    {
        // Tests run as root, which writes read-only files; a file where the directory belongs
        // stops every user.
        QFile blocker(QFileInfo(file).absolutePath());
        // Only the parent folder is made; the blocker then takes the very path the settings folder
        // would have.
        QVERIFY(QDir().mkpath(QFileInfo(blocker.fileName()).absolutePath()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        showNewForm();
        // Port 0 lets the system pick a free port, so the number has to be asked for once the
        // server listens.
        form->txtPort->setText("0");
        form->chkListen->setChecked(true);
        const std::uint16_t port = form->WSocketServer1->ListeningPort();
        QVERIFY(port != 0);

        // One refused close reports the same text twice. The capture is cleared between the
        // attempts so that each is counted by itself.
        const std::vector<std::string> twoBoxes(2, "Unable to write to vornic.ini.");
        QVERIFY(!form->close());
        QCOMPARE(box->texts(), twoBoxes);
        QVERIFY(form->isVisible());
        box->clear();
        QVERIFY(!form->close());
        QCOMPARE(box->texts(), twoBoxes);
        QVERIFY(form->isVisible());

        // The server still takes clients.
        testsupport::LoopbackPeer peer;
        QVERIFY(peer.connectTo(port));
        QCOMPARE(peer.receiveUntil("\r\n"), std::string("Welcome to Vornic\r\n"));
    }

    void failedCloseShowsItsBoxesWithoutBlockingTheNextRequest()
    {
        // From here errors go through the sink of initTestCase to the real ErrorBox.
        box.reset();  // the real boxes this time
        QFile blocker(QFileInfo(file).absolutePath());
        QVERIFY(QDir().mkpath(QFileInfo(blocker.fileName()).absolutePath()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        showNewForm();
        // A modal box would keep the close waiting in its own loop.
        ModalBoxWatch watch;
        // Hidden message boxes are left out, so the count is of what the user sees at that moment.
        const auto shownBoxes = [] {
            QStringList texts;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMessageBox*>(w); m != nullptr && m->isVisible())
                    texts << m->text();
            return texts;
        };
        const QStringList twoBoxes(2, "Unable to write to vornic.ini.");
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!form->close());
            QVERIFY(!watch.waited);
            // The watch looks only every 500 ms; this also catches a modal box that is open
            // without a wait.
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            QVERIFY(form->isVisible());
            // The boxes of the first attempt are still open at the second: they come again,
            // and do not pile up.
            QCOMPARE(shownBoxes(), twoBoxes);
        }
        // Once the file can be written, the close goes through and takes the old boxes along.
        QVERIFY(QFile::remove(blocker.fileName()));
        // The settings folder does not exist at this point, so the save has to make it as well as
        // the file.
        QVERIFY(form->close());
        QCOMPARE(shownBoxes(), QStringList());
        QVERIFY(!watch.waited);
    }

    void aLogThatCannotResumeIsToldOverTheShownWindow()
    {
        box.reset();  // the real boxes this time
        // The folder "missing" is never made, so the log cannot be opened.
        const QString log = tmp->filePath("missing/server.log");
        writeFile("[logs]\nDisplayMemo=" + log.toUtf8() + "\n");
        ModalBoxWatch watch;
        showNewForm();
        QVERIFY(!watch.waited);
        QMessageBox* shown = nullptr;
        // The box may come only after the show has returned, so the test lets events run until it
        // is there. It is looked up as a child of the window.
        QTRY_VERIFY((shown = form->findChild<QMessageBox*>()) != nullptr && shown->isVisible());
#ifdef _WIN32
        // The system's own words, which wine's and Windows' differ in.
        QVERIFY2(shown->text().startsWith("Cannot log to " + testsupport::shownPath(log) + ": "), qPrintable(shown->text()));
#else
        QCOMPARE(shown->text(), "Cannot log to " + log + ": No such file or directory.");
#endif
        QVERIFY(form->isVisible());
        // A log that could not be resumed leaves the pane with none.
        QVERIFY(form->DisplayMemo->logFile().isEmpty());
        QVERIFY(!watch.waited);
    }

    void paneChoicesComeBackAndLogsResume()
    {
        showNewForm();
        const QString log = QFileInfo(file).absolutePath() + "/udp.log";
        // The log lies in the settings folder, which no save has made yet.
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        form->DisplayMemo->setHexView(true);
        form->mUDP->setTimeStamps(true);
        // A fixed clock makes the time stamps in the log predictable. It belongs to the pane
        // object, so the second window needs it set again.
        form->mUDP->setClock([] { return QTime(12, 0); });
        form->mUDP->startLog(log, false);
        form->mUDP->appendLine("before");
        QVERIFY(form->close());
        const QByteArray saved = readAll(file);
        QVERIFY(saved.contains("[logs]\nmUDP=" + log.toUtf8() + "\n"));
        QVERIFY(saved.contains("[views]\nDisplayMemo.hex=1\nmUDP.timestamps=1\n"));
        form.reset();

        showNewForm();
        QVERIFY(form->DisplayMemo->hexView());
        QVERIFY(!form->DisplayMemo->timeStamps());
        QVERIFY(form->mUDP->timeStamps());
        QCOMPARE(form->mUDP->logFile(), log);
        form->mUDP->setClock([] { return QTime(12, 0); });
        QVERIFY(form->mClient2->logFile().isEmpty());
        form->mUDP->appendLine("after");
        // Turned off, a choice is written back as off; the log is appended to, never replaced.
        form->DisplayMemo->setHexView(false);
        form->mUDP->stopLog();
        QVERIFY(form->close());
        const QByteArray again = readAll(file);
        // A stopped log keeps its key with an empty value.
        QVERIFY(again.contains("[logs]\nmUDP=\n"));
        QVERIFY(again.contains("DisplayMemo.hex=0\n"));
        const QList<QByteArray> lines = readAll(log).split('\n');
        // Four lines, each ended by CR LF, split at LF into four pieces that keep their CR and an
        // empty fifth.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].startsWith("=== log started "));
        QCOMPARE(lines[1], QByteArray("12:00:00.000 before\r"));
        QVERIFY(lines[2].startsWith("=== log resumed "));
        QCOMPARE(lines[3], QByteArray("12:00:00.000 after\r"));
    }

    void linesKeptComeBackAndGoBackToThePanesOwn()
    {
        // A text nobody's menu writes (edited by hand) leaves the pane as it was.
        writeFile("[views]\nmClient2.lines=5000\n");
        showNewForm();
        QCOMPARE(form->mClient2->linesKept(), panes::kAboutRows);
        form->mClient1->chooseLinesKept(panes::kMillionLines);
        // This pane's own number is 2000000, as the end of the test shows, so kAboutRows is a real
        // change here.
        form->mUDP->chooseLinesKept(panes::kAboutRows);
        QVERIFY(form->close());
        const QByteArray saved = readAll(file);
        QVERIFY2(saved.contains("mClient1.lines=1000000\n"), saved.constData());
        QVERIFY2(saved.contains("mUDP.lines=200\n"), saved.constData());
        QVERIFY2(!saved.contains("DisplayMemo.lines"), saved.constData());  // never chosen, never written
        form.reset();

        showNewForm();
        // The scroll bar goes with the choice: shown for a million lines, absent for kAboutRows.
        QVERIFY(form->mClient1->verticalScrollBar()->isVisible());
        QCOMPARE(form->mClient1->linesKept(), panes::kMillionLines);
        QVERIFY(!form->mUDP->verticalScrollBar()->isVisible());
        QCOMPARE(form->mUDP->linesKept(), panes::kAboutRows);
        // Back to what each pane keeps of its own: written over the stored choice, to take it back.
        form->mClient1->chooseLinesKept(panes::kAboutRows);
        // Choosing the pane's own number is still written out, or the stored 200 would come back
        // at the next start.
        form->mUDP->chooseLinesKept(form->mUDP->defaultLinesKept());
        QVERIFY(form->close());
        const QByteArray again = readAll(file);
        QVERIFY2(again.contains("mClient1.lines=200\n"), again.constData());
        QVERIFY2(again.contains("mUDP.lines=2000000\n"), again.constData());
    }

    void textChoicesComeBackAndOnlyThoseMadeAreWritten()
    {
        showNewForm();
        form->DisplayMemo->chooseTextAsUtf8(true);
        form->mClient1->chooseHideTerminalCodes(true);
        QVERIFY(form->close());
        const QByteArray saved = readAll(file);
        QVERIFY2(saved.contains("DisplayMemo.utf8=1\n"), saved.constData());
        QVERIFY2(saved.contains("mClient1.terminalcodes=1\n"), saved.constData());
        // A choice never made stays out of the file.
        QVERIFY2(!saved.contains("mUDP.utf8") && !saved.contains("mClient2.terminalcodes") &&
                     !saved.contains("DisplayMemo.terminalcodes") && !saved.contains("mClient1.utf8"),
                 saved.constData());
        form.reset();

        showNewForm();
        QVERIFY(form->DisplayMemo->textAsUtf8());
        QVERIFY(!form->DisplayMemo->hideTerminalCodes());
        QVERIFY(form->mClient1->hideTerminalCodes());
        QVERIFY(!form->mUDP->textAsUtf8());
        form->DisplayMemo->chooseTextAsUtf8(false);
        QVERIFY(form->close());
        QVERIFY(readAll(file).contains("DisplayMemo.utf8=0\n"));
    }

    void sessionEndSavesTheFieldsToo()
    {
        showNewForm();
        form->txtIPC1->setText("board-1");
        // Saves without closing the window, yet the file gets Visible=0 as at a close.
        form->SaveAtSessionEnd();
        const QByteArray expected = formSection(*form, 224, 106, 1, 0) +
                                    "[server]\nport=5000\n"
                                    "[client1]\nip=board-1\nport=5000\n"
                                    "[client2]\nip=localhost\nport=5000\n";
        QCOMPARE(readAll(file), expected);
        form.reset();
        // The save at session end counts as the save, so the destruction must not write again.
        QCOMPARE(readAll(file), expected);
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
