// The main window against its layout: every control where it belongs, with its caption and
// hint; the tab order; keyboard behaviour; and the error box for what a handler lets escape.
#include "app/Application.h"
#include "app/ErrorBox.h"
#include "base/Exceptions.h"
#include "base/Guarded.h"
#include "app/TcpSrvForm.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/MenuClick.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QStyle>

namespace {

// One expected control. The geometry is relative to the parent named here. A nullptr text means
// the text is not checked, while "" demands an empty one; a nullptr hint demands that the control
// has no tool tip at all.
struct Control {
    const char* name;
    const char* parent;
    QRect geometry;
    const char* text;  // caption or initial text
    const char* hint;  // nullptr: none
};

// The layout as the program's users know it.
const Control kLayout[] = {
    {"ToolPanel", "TabSheet1", {0, 0, 537, 201}, nullptr, nullptr},
    {"GroupBox1", "TabSheet1", {0, 201, 537, 161}, "Client 1", nullptr},
    {"GroupBox2", "TabSheet1", {0, 362, 537, 161}, "Client 2", nullptr},
    {"Label1", "ToolPanel", {8, 16, 19, 13}, "Port", nullptr},
    {"txtPort", "ToolPanel", {40, 16, 121, 21}, "5000", "Enter PORT number of the server"},
    // "Listen" and "Connect" leave the room they never filled to their options and counters.
    {"chkListen", "ToolPanel", {176, 16, 64, 17}, "Listen", "Listen for clients"},
    {"btOptionsSrv", "ToolPanel", {242, 14, 24, 21}, "", "Keep-alives on the sessions"},
    {"DisplayMemo", "ToolPanel", {1, 48, 535, 152}, "", "This window shows the messages received from the clients"},
    {"Label2", "GroupBox1", {16, 24, 10, 13}, "IP", nullptr},
    {"Label3", "GroupBox1", {176, 24, 19, 13}, "Port", nullptr},
    {"Label4", "GroupBox1", {8, 56, 25, 13}, "Send", nullptr},
    {"txtIPC1", "GroupBox1", {40, 24, 121, 21}, "localhost", "Enter the IP address of the server you want to connect to"},
    {"txtPortC1", "GroupBox1", {216, 24, 65, 21}, "5000", "Enter the PORT number of the server you want to connect to"},
    {"txtSend1", "GroupBox1", {40, 48, 449, 21}, "", "Enter data and press return to send the data"},
    {"mClient1", "GroupBox1", {40, 72, 449, 81}, "", "This window shows the information received from the server"},
    {"chkC1", "GroupBox1", {312, 24, 70, 17}, "Connect", "Check to connect"},
    {"btOptionsC1", "GroupBox1", {384, 22, 24, 21}, "", "Reconnecting and keep-alives"},
    {"lblCountersC1", "GroupBox1", {412, 26, 121, 13}, "", nullptr},
    {"Label5", "GroupBox2", {16, 24, 10, 13}, "IP", nullptr},
    {"Label6", "GroupBox2", {176, 24, 19, 13}, "Port", nullptr},
    {"Label7", "GroupBox2", {8, 56, 25, 13}, "Send", nullptr},
    {"txtIPC2", "GroupBox2", {40, 24, 121, 21}, "localhost", "Enter the IP address of the server you want to connect to"},
    {"txtPortC2", "GroupBox2", {216, 24, 65, 21}, "5000", "Enter the PORT number of the server you want to connect to"},
    {"txtSend2", "GroupBox2", {40, 48, 449, 21}, "", "Enter data and press return to send the data"},
    {"mClient2", "GroupBox2", {40, 72, 449, 81}, "", "This window shows the information received from the server"},
    {"chkC2", "GroupBox2", {312, 24, 70, 17}, "Connect", "Check to connect"},
    {"btOptionsC2", "GroupBox2", {384, 22, 24, 21}, "", "Reconnecting and keep-alives"},
    {"lblCountersC2", "GroupBox2", {412, 26, 121, 13}, "", nullptr},
    {"Label8", "TabSheet2", {8, 24, 50, 13}, "Remote IP", nullptr},
    {"Label9", "TabSheet2", {248, 24, 59, 13}, "Remote Port", nullptr},
    {"Label11", "TabSheet2", {256, 64, 48, 13}, "Local Port", nullptr},
    {"txtUDPIP", "TabSheet2", {64, 24, 121, 21}, "192.168.0.3", "Enter the IP address of the board you want to connect to"},
    {"txtUDPport", "TabSheet2", {312, 24, 65, 21}, "5000", "Enter the PORT number of the board"},
    {"txtUDPportC", "TabSheet2", {312, 64, 65, 21}, "5000", "Enter the local PORT number you want to use"},
    {"Button3", "TabSheet2", {408, 24, 75, 57}, "Setup UDP", nullptr},
    {"udpsend", "TabSheet2", {24, 112, 169, 21}, "Hello", "Enter text to send via UDP"},
    {"btSend", "TabSheet2", {208, 112, 75, 25}, "Send", "Press to send text"},
    {"lblUdpCounters", "TabSheet2", {24, 142, 481, 13}, "Received 0 datagrams (0 bytes), sent 0 datagrams (0 bytes)", nullptr},
    {"mUDP", "TabSheet2", {24, 160, 481, 353}, "", "Received UDP data"},
};

// Finds the text a user would see by trying the widget kinds in turn. Check boxes and push buttons
// share the QAbstractButton branch. A widget of no listed kind gives a null string, which compares
// equal to "", so the row of a plain container such as ToolPanel carries nullptr and is not
// compared.
QString shownText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* p = dynamic_cast<panes::LogPane*>(w))
        return p->text();
    return {};
}

}  // namespace

class TestWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TTcpSrvForm> form;

    QWidget* find(const char* name) { return form->findChild<QWidget*>(QString::fromLatin1(name)); }

    // Shows the window and waits until it is the active one. Qt reports a focus widget only for an
    // active window, so the keyboard tests must call this before they send a key.
    void showActive()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // Names the widget that has the focus. The tab strip is a QTabBar inside the tab widget, so it
    // is reported under the name of the control that holds it. Having no focus gives a readable
    // word for the failure message instead of a null pointer to follow.
    QString focusName()
    {
        QWidget* w = QApplication::focusWidget();
        if (w == nullptr)
            return "<none>";
        if (qobject_cast<QTabBar*>(w))
            return "PageControl1";
        return w->objectName();
    }

private slots:
    // Runs once, before the first init, so the application is configured when the first form is
    // constructed.
    void initTestCase() { app::configureApplication(*qApp); }
    void init() { form = std::make_unique<TTcpSrvForm>(); }
    void cleanup() { form.reset(); }

    void windowSettings()
    {
        QCOMPARE(form->windowTitle(), QString("Vornic"));
        QCOMPARE(form->size(), QSize(545, 568));
        // The layout's size is the smallest; the window may grow from there.
        QCOMPARE(form->minimumSize(), QSize(545, 568));
        QVERIFY(form->maximumWidth() > 545 && form->maximumHeight() > 568);
        QCOMPARE(form->pos(), QPoint(224, 106));
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
        QCOMPARE(form->font().pixelSize(), 11);
        QCOMPARE(form->SettingsFileName, std::string("vornic.ini"));
        auto* pages = form->PageControl1;
        QCOMPARE(pages->geometry(), QRect(0, 0, 545, 568));
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(0), QString("TCP"));
        QCOMPARE(pages->tabText(1), QString("UDP"));
        QCOMPARE(pages->tabText(2), QString("Serial"));
        QCOMPARE(pages->currentIndex(), 0);
    }

    void everyControlAsLaidOut()
    {
        for (const Control& c : kLayout) {
            QWidget* w = find(c.name);
            QVERIFY2(w != nullptr, c.name);
            // findChild searches the whole tree, and a geometry counts from the parent's corner.
            // Without this check a control in the wrong container could still pass: txtIPC1 and
            // txtIPC2 have the same rectangle in their two group boxes.
            QCOMPARE(w->parentWidget()->objectName(), QString::fromLatin1(c.parent));
            if (qobject_cast<QLabel*>(w)) {
                // A label keeps its place and grows to its caption in the font in use.
                QCOMPARE(w->pos(), c.geometry.topLeft());
                // The listed width is a lower bound for labels, and their height is not compared.
                QVERIFY2(w->width() >= c.geometry.width(), c.name);
            } else {
                QCOMPARE(w->geometry(), c.geometry);
            }
            if (c.text != nullptr)
                QCOMPARE(shownText(w), QString::fromLatin1(c.text));
            // A row without a hint is compared too, so a tool tip that turns up where none belongs
            // fails the test.
            QCOMPARE(w->toolTip(), c.hint ? QString::fromLatin1(c.hint) : QString());
            if (auto* box = qobject_cast<QCheckBox*>(w))
                QVERIFY(!box->isChecked());
        }
    }

    void tabOrderStartsAtTheTabStrip()
    {
        showActive();
        QCOMPARE(focusName(), QString("PageControl1"));
        // The server's send row after the controls the layout always had ("Disconnect" is passed
        // over while there is no session to close).
        const QStringList tcp = {"DisplayMemo", "txtPort",   "chkListen", "btOptionsSrv", "txtIPC1",     "txtPortC1",
                                 "txtSend1",    "mClient1",  "chkC1",     "btOptionsC1",  "txtIPC2",     "txtPortC2",
                                 "txtSend2",    "mClient2",  "chkC2",     "btOptionsC2",  "cmbSessions", "txtSendSrv",
                                 "btAnswers",   "PageControl1"};
        for (const QString& expected : tcp) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusName(), expected);
        }
        form->PageControl1->setCurrentIndex(1);
        form->PageControl1->setFocus();
        const QStringList udp = {"txtUDPIP", "txtUDPport", "btSend", "udpsend", "mUDP", "txtUDPportC", "Button3"};
        for (const QString& expected : udp) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusName(), expected);
        }
    }

    // The focus has to arrive by the Tab key here: QLineEdit selects its text for a Tab focus, but
    // not for a plain setFocus call. Two presses lead from the tab strip over DisplayMemo to
    // txtPort, whose initial text is 5000.
    void keyboardFocusSelectsTheWholeEditText()
    {
        showActive();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // DisplayMemo
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // txtPort
        QCOMPARE(form->txtPort->selectedText(), QString("5000"));
    }

    // Sends one Return to each of the four edit fields on the UDP page. Both spies are connected
    // before the first key and read after the last, so a click caused by any of the fields shows
    // in the counts.
    void returnInAnEditFieldPressesNoButton()
    {
        showActive();
        form->PageControl1->setCurrentIndex(1);
        QSignalSpy sends(form->btSend, &QPushButton::clicked);
        QSignalSpy setups(form->Button3, &QPushButton::clicked);
        for (QLineEdit* edit : {form->udpsend, form->txtUDPIP, form->txtUDPport, form->txtUDPportC}) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QCOMPARE(sends.count(), 0);
        QCOMPARE(setups.count(), 0);
    }

    // The line is added while the window is still hidden, so an empty pane afterwards can only
    // come from the first show. FirstShowDone must be set by then.
    void firstShowClearsTheServerPane()
    {
        form->DisplayMemo->appendBounded("before the show");
        showActive();
        QVERIFY(form->FirstShowDone);
        QCOMPARE(form->DisplayMemo->text(), QString());
    }

    void hintsOnlyWhereTheyAreAndForAFixedTime()
    {
        showActive();
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        // Delivers the tool tip event straight to the widget, so the test depends neither on the
        // mouse position nor on the wake-up delay checked above.
        auto ask = [](QWidget* w) {
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(w, &help);
        };
        // Shown for two and a half seconds, whatever its length. Looked at 2 s on by a timer started
        // before the hint: however busy the machine, it comes due before the hint's own.
        QString at2s = "not reached before the hint went";
        // The timer must start before the hint is asked for. It then fires at 2000 ms against the
        // hint's 2500 ms, and at2s records what was visible at that moment. If it never fires, the
        // initial text stays and the last comparison fails with it.
        QTimer look;
        look.setSingleShot(true);
        look.setTimerType(Qt::PreciseTimer);
        QObject::connect(&look, &QTimer::timeout, [&at2s] { at2s = QToolTip::isVisible() ? "shown" : "gone"; });
        look.start(2000);
        ask(form->txtPort);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("Enter PORT number of the server"));
        // Only bounds the wait; the hint may go at any time within it. That it does not go too
        // early is proved by at2s.
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
        QCOMPARE(at2s, QString("shown"));
        form->PageControl1->setCurrentIndex(1);
        // The earlier hint has gone by now, so anything visible after this request would belong to
        // Button3, which has no hint. The same holds for Label8 below.
        ask(form->Button3);
        QVERIFY(!QToolTip::isVisible());
        ask(form->Label8);
        QVERIFY(!QToolTip::isVisible());
    }

    // Every pane's "Log to file..." and "Save as...", the dialog answered with a file and with a
    // cancel as the native one answers: each is asked only once the menu has returned, so that
    // the dialog's loop may delete the menu, and the window goes on with what was chosen.
    void paneMenusAskForFilesOnceTheMenuHasReturned_data()
    {
        // The page is the tab index that holds the pane. It has to be current before the menu is
        // used, since mUDP lies on the second page.
        QTest::addColumn<QString>("pane");
        QTest::addColumn<int>("page");
        QTest::newRow("server") << "DisplayMemo" << 0;
        QTest::newRow("client 1") << "mClient1" << 0;
        QTest::newRow("client 2") << "mClient2" << 0;
        QTest::newRow("UDP") << "mUDP" << 1;
    }
    void paneMenusAskForFilesOnceTheMenuHasReturned()
    {
        QFETCH(QString, pane);
        QFETCH(int, page);
        QTemporaryDir dir;
        showActive();
        form->PageControl1->setCurrentIndex(page);
        auto* logPane = form->findChild<panes::LogPane*>(pane);
        QVERIFY(logPane != nullptr);
        // A marker to look for in the saved file at the end.
        logPane->appendLine("kept");

        QString answer;
        QStringList asked;
        bool clicking = false;
        int askedInTheClick = 0;
        // Stands in for the file dialog: it notes the title, runs the helper in place of the
        // dialog's own loop, then hands back the prepared answer. An empty answer means the user
        // cancelled.
        logPane->setAskPath([&](const QString& title, const QString&, bool) {
            asked << title;
            // Counts the questions asked while the menu click is still on the stack. The total
            // must stay 0, as the question may come only from the event loop afterwards.
            askedInTheClick += clicking ? 1 : 0;
            testsupport::runLikeANativeDialog();
            return answer;
        });
        // Picks one menu entry with the dialog's answer set beforehand; an empty file name stands
        // for cancel. The clicking flag covers just the click itself and is down again before
        // processEvents runs the posted work.
        const auto choose = [&](const QString& entry, const QString& file) {
            answer = file.isEmpty() ? QString() : dir.filePath(file);
            clicking = true;
            const bool clicked = testsupport::clickMenuEntry(logPane, entry);
            clicking = false;
            // What the entry posted is done at the event loop's next turn.
            QCoreApplication::processEvents();
            return clicked;
        };

        QVERIFY(choose("Log to file...", {}));
        // A cancelled dialog must not start a log.
        QCOMPARE(logPane->logFile(), QString());
        QVERIFY(choose("Log to file...", "pane.log"));
        QCOMPARE(logPane->logFile(), dir.filePath("pane.log"));
        QVERIFY(choose("Log to file...", "unasked.log"));  // chosen again: stops, asks nothing
        QCOMPARE(logPane->logFile(), QString());
        // Cancels the save first. The pane has to survive that and offer the entry again for the
        // real save that follows.
        QVERIFY(choose("Save as...", {}));
        QVERIFY(choose("Save as...", "pane.txt"));
        QFile saved(dir.filePath("pane.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("kept"));
        // Five choices, four questions: the third "Log to file..." found a log running and stopped
        // it, so "unasked.log" was never used.
        QCOMPARE(asked, (QStringList{"Log to file", "Log to file", "Save as", "Save as"}));
        QCOMPARE(askedInTheClick, 0);
        QVERIFY(form->isVisible());
    }

    // The file dialogs start in the documents folder, or, in a home without one, in the home
    // folder itself, with the name proposed for the file (none for a file to send): never with
    // "Documents" as the name of a file in the home folder.
    void fileDialogsStartInAFolderThatIsThere_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("documents");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        for (bool documents : {false, true}) {
            const char* where = documents ? "documents" : "no documents";
            QTest::addRow("send file, %s", where) << "txtSend1" << "Send file..." << "" << documents;
            QTest::addRow("save as, %s", where) << "DisplayMemo" << "Save as..." << "server-" + today + ".txt" << documents;
            QTest::addRow("log to file, %s", where) << "mClient2" << "Log to file..." << "client2-" + today + ".log"
                                                    << documents;
        }
    }
    void fileDialogsStartInAFolderThatIsThere()
    {
#ifdef _WIN32
        QSKIP("Windows keeps the documents folder in its settings and shows its own file dialogs");
#endif
        QFETCH(QString, widget);
        QFETCH(QString, entry);
        QFETCH(QString, proposed);
        QFETCH(bool, documents);
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        if (documents)
            QVERIFY(QDir(home.path()).mkdir("Documents"));
        showActive();

        QString folder = "<no file dialog came up>";
        QString name;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            look.stop();
            folder = dialog->directory().absolutePath();
            const auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
            name = field != nullptr ? field->text() : "<no file name field>";
            dialog->reject();
        });
        look.start();
        const bool clicked = testsupport::clickMenuEntry(find(widget.toLatin1().constData()), entry);
        if (!QTest::qWaitFor([&] { return !look.isActive(); }, 5000))
            look.stop();
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QVERIFY(clicked);
        QCOMPARE(folder, documents ? home.filePath("Documents") : home.path());
        QCOMPARE(name, proposed);
    }

    // guardedConnect has to catch what the handler throws, since an exception must not travel
    // through Qt's signal delivery. The capture is set up first so that it is in place when the
    // handler throws.
    void escapedExceptionGoesToTheErrorBox()
    {
        testsupport::ErrorBoxCapture box;
        app::ErrorBox::setCaption("Vornic");
        QCheckBox trigger;
        base::guardedConnect(&trigger, &QCheckBox::toggled, &trigger,
                            [](bool) { throw Exception("Unable to write to vornic.ini"); });
        trigger.setChecked(true);
        QCOMPARE(box.shown().size(), std::size_t{1});
        QCOMPARE(box.shown()[0].caption, std::string("Vornic"));
        // The exception's text has no full stop; the box shows it with one added.
        QCOMPARE(box.shown()[0].text, std::string("Unable to write to vornic.ini."));
        // The program runs on: the next signal is handled again.
        trigger.setChecked(false);
        // The handler throws for either value of the box, and setChecked emits toggled only on a
        // change. Going to true and back to false therefore gives exactly two boxes.
        QCOMPARE(box.shown().size(), std::size_t{2});
    }
};

// QTEST_MAIN creates the application object itself and prepares no display scale, so the
// rectangles in kLayout are compared as plain, unscaled pixels.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
