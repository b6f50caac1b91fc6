// The send fields as a user drives them: each mode and line end as bytes a foreign peer receives,
// a text that does not read, the history across a restart, repeats and file sends and how they
// end, broadcasting, and the fields' own menus.
#include "app/TcpSrvForm.h"
#include "net/TNMUDP.h"
#include "net/TWSocket.h"
#include "panes/LogPane.h"
#include "sending/FileSend.h"
#include "sending/SendField.h"
#include "support/ErrorBoxCapture.h"
#include "support/HeldResolver.h"
#include "support/LoopbackPeer.h"
#include "support/MenuClick.h"
#include "support/PaneLines.h"
#include "support/RawListener.h"
#include "support/RawUdpPeer.h"
#include "support/SettingsFolder.h"
#include "support/TestFile.h"
#include "text/FieldText.h"
#include "text/LongLineEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

using sending::LineEnd;
using sending::SendMode;
using testsupport::LoopbackPeer;

// Lets the data tables carry the two enums as columns and QFETCH read them back. It has to stand
// at global scope, outside any namespace.
Q_DECLARE_METATYPE(sending::SendMode)
Q_DECLARE_METATYPE(sending::LineEnd)

using testsupport::paneLines;

namespace {

// Milliseconds, and only an upper bound: the polling checks return as soon as their condition
// holds.
constexpr int kWait = 5000;

// The entries of a menu and its submenus, without the '&' of their mnemonics.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString text = action->text().remove('&');
        texts << text;
        // A submenu gives its own title and then its entries with the title in front, such as
        // "Send as" and "Send as/Hex", the same paths that trigger takes.
        if (action->menu() != nullptr)
            for (const QString& inner : entries(action->menu()))
                texts << text + "/" + inner;
    }
    return texts;
}

// Triggers the entry at a path such as "Line end/None", one menu level for each call. The first
// entry whose text matches is taken, compared without its '&'.
void trigger(QMenu* menu, const QString& path)
{
    const QStringList parts = path.split('/');
    for (QAction* action : menu->actions()) {
        if (action->text().remove('&') != parts.first())
            continue;
        if (parts.size() == 1)
            action->trigger();
        else
            trigger(action->menu(), parts.mid(1).join('/'));
        return;
    }
    // QFAIL marks the test as failed but returns only from this helper, so the caller goes on to
    // its next check.
    QFAIL(qPrintable("no menu entry " + path));
}

}  // namespace

// Each test drives a whole form against real loopback sockets. init gives it an empty settings
// folder and a form of its own, and cleanup takes the form down before the things it talks to. The
// helpers act through the form's widgets as a user would, and results are read from the bytes a
// peer receives, the log panes and the captured error boxes.
class TestSendFields : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // Collects the texts of error boxes; tests compare the list with what they expect, often with
    // an empty one.
    std::unique_ptr<testsupport::ErrorBoxCapture> errors;
    std::unique_ptr<TTcpSrvForm> form;
    // Only set in tests that call connectClient1; the UDP tests make their own RawUdpPeer.
    std::unique_ptr<testsupport::RawListener> listener;
    std::unique_ptr<LoopbackPeer> peer;

    // Connects the first client to a fresh listener and leaves the accepted end in peer. The
    // listener comes first because its port goes into the form, and both fields are filled before
    // the box is ticked, which starts the connection.
    void connectClient1()
    {
        listener = std::make_unique<testsupport::RawListener>();
        form->txtIPC1->setText("127.0.0.1");
        form->txtPortC1->setText(QString::number(listener->port()));
        form->chkC1->setChecked(true);
        peer = std::make_unique<LoopbackPeer>(listener->accept());
        QVERIFY(peer->valid());
        // The accepted end can exist before the form's socket has noticed, so its state is polled
        // while events run. Sending earlier could find it not yet connected.
        QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), wsConnected, kWait);
    }
    // Points the UDP side at a port on the loopback address. The click on Button3 sets the socket
    // up from the fields, so they are filled first. It may be called again to aim at another port.
    void setUpUdp(std::uint16_t remotePort)
    {
        form->txtUDPIP->setText("127.0.0.1");
        form->txtUDPport->setText(QString::number(remotePort));
        form->txtUDPportC->setText("0");
        form->Button3->click();
    }
    // Sends by key press, so the field's own key handling is part of what is tested.
    void pressReturn1() { QTest::keyClick(form->txtSend1, Qt::Key_Return); }
    // Also serves as the restart. The new form is constructed before the assignment destroys the
    // old one, so a test that wants settings carried over must close the old form first.
    void showNewForm()
    {
        form = std::make_unique<TTcpSrvForm>();
        form->show();
    }
    QString writeFile(const char* name, const QByteArray& bytes) { return testsupport::writeTestFile(*tmp, name, bytes); }

private slots:
    // Order matters: the settings folder and the error capture have to be in place before the form
    // is made, so that it starts from an empty folder and its error boxes are caught from the
    // beginning.
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        testsupport::useSettingsFolder(tmp->filePath("config"));
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
        showNewForm();
    }
    // The form goes first, while its peer, its listener and the error capture still exist. The
    // temporary folder stays until the next init replaces it.
    void cleanup()
    {
        form.reset();
        peer.reset();
        listener.reset();
        errors.reset();
    }

    void clientSendsTheBytesOfEachModeAndLineEnd_data()
    {
        // The column names have to match the variable names in the QFETCH lines of the test below.
        QTest::addColumn<SendMode>("mode");
        QTest::addColumn<LineEnd>("end");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("as always: text and CR LF") << SendMode::Text << LineEnd::CrLf << "time" << QByteArray("time\r\n");
        QTest::newRow("text, LF") << SendMode::Text << LineEnd::Lf << "AT" << QByteArray("AT\n");
        QTest::newRow("text, CR") << SendMode::Text << LineEnd::Cr << "AT" << QByteArray("AT\r");
        QTest::newRow("text, none") << SendMode::Text << LineEnd::None << "AT" << QByteArray("AT");
        // The length is given because the zero byte would end the literal: a, 00, FF, backslash,
        // CR and LF make 6 bytes.
        QTest::newRow("escapes") << SendMode::Escapes << LineEnd::None << "a\\0\\xff\\\\\\r\\n"
                                 << QByteArray("a\0\xff\\\r\n", 6);
        QTest::newRow("hex, CR LF") << SendMode::Hex << LineEnd::CrLf << "0x01,0x02 ff" << QByteArray("\x01\x02\xff\r\n");
        QTest::newRow("8-bit text") << SendMode::Text << LineEnd::None << QString::fromLatin1("\xe9\xfc") << QByteArray("\xe9\xfc");
    }
    void clientSendsTheBytesOfEachModeAndLineEnd()
    {
        QFETCH(SendMode, mode);
        QFETCH(LineEnd, end);
        QFETCH(QString, typed);
        QFETCH(QByteArray, received);
        connectClient1();
        form->sendField1->setMode(mode);
        form->sendField1->setLineEnd(end);
        form->txtSend1->setText(typed);
        pressReturn1();
        // The peer is told how many bytes to wait for, and they are compared as a QByteArray,
        // which keeps zero bytes.
        QCOMPARE(QByteArray::fromStdString(peer->receive(static_cast<std::size_t>(received.size()))), received);
    }

    void udpSendsTheBytesOfEachMode()
    {
        RawUdpPeer board;
        setUpUdp(board.port());
        // Each row is paired by index with the entry in expected; 48 69 is "Hi" in hex.
        const std::pair<SendMode, const char*> rows[] = {{SendMode::Text, "Hello"}, {SendMode::Hex, "48 69"},
                                                         {SendMode::Escapes, "Hi\\r\\n"}};
        const char* expected[] = {"Hello", "Hi", "Hi\r\n"};
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            form->udpSendField->setMode(rows[i].first);
            form->udpsend->setText(rows[i].second);
            form->btSend->click();
            // The datagram is taken before the next click, so each one is matched with the row
            // that sent it.
            QCOMPARE(board.nextBytes(), std::string(expected[i]));
        }
        // As before, no line end unless one is chosen.
        form->udpSendField->setMode(SendMode::Text);
        form->udpSendField->setLineEnd(LineEnd::CrLf);
        form->udpsend->setText("x");
        form->btSend->click();
        QCOMPARE(board.nextBytes(), std::string("x\r\n"));
        QCOMPARE(errors->texts(), std::vector<std::string>{});
    }

    void aTextThatDoesNotReadSendsNothingAndSaysWhere()
    {
        connectClient1();
        form->show();
        form->sendField1->setMode(SendMode::Hex);
        form->txtSend1->setText("01 02 0g 03");
        pressReturn1();
        QCOMPARE(form->txtSend1->text(), QString("01 02 0g 03"));
        // The cursor counts from 0 and the message from 1, hence 7 here and 8 below.
        QCOMPARE(form->txtSend1->cursorPosition(), 7);  // before the 'g', column 8
        QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QString("Not hex at column 8: 'g'"), kWait);
        // Nothing went: the next send is the next thing the peer sees.
        form->sendField1->setMode(SendMode::Text);
        form->txtSend1->setText("probe");
        pressReturn1();
        QCOMPARE(peer->receive(7), std::string("probe\r\n"));
    }

    // The message shows the character as it was typed, at the column the user counts (an emoji is
    // one), and the caret goes onto it, also far into a long text.
    void aBadCharacterIsNamedAsTypedWithTheCaretOnIt_data()
    {
        QTest::addColumn<SendMode>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qsizetype>("caret");  // in the field's text, in UTF-16 units
        QTest::newRow("a full-width digit") << SendMode::Hex << QString::fromUtf16(u"\uFF11")
                                            << QString::fromUtf8("Not hex at column 1: '１'") << qsizetype{0};
        // The emoji takes units 0 and 1, the blank 2, the backslash 3 and the q 4. The caret is
        // therefore 4, and so is the column: the emoji counts once, but columns start at 1.
        QTest::newRow("an emoji before a bad escape") << SendMode::Escapes << QString::fromUtf16(u"\U0001F600 \\q")
                                                      << QString("Unknown escape at column 4: '\\q'") << qsizetype{4};
        QTest::newRow("a code-page character") << SendMode::Hex << QString::fromUtf16(u"01 \u20AC")
                                               << QString::fromUtf8("Not hex at column 4: '€'") << qsizetype{3};
        // 349525 times 3 is 1048575 characters, so the 0 is at offset 1048575 and the g at
        // 1048576, just past a full mebibyte. The column, counted from 1, is 1048577.
        const QString pairs = QString("01 ").repeated(349525);
        QTest::newRow("at the end of a megabyte") << SendMode::Hex << pairs + "0g"
                                                  << QString("Not hex at column %1: 'g'").arg(pairs.size() + 2)
                                                  << pairs.size() + 1;
    }
    void aBadCharacterIsNamedAsTypedWithTheCaretOnIt()
    {
        QFETCH(SendMode, mode);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(qsizetype, caret);
        connectClient1();
        form->sendField1->setMode(mode);
        // Set through the text helper, as the field may hold more than the line edit shows at
        // once; fieldText below reads the whole back.
        text::setFieldText(form->txtSend1, typed);
        pressReturn1();
        QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), message, kWait);
        // Asks for the position in the whole text, since the line edit's own cursor position could
        // refer to the shown part only.
        QCOMPARE(dynamic_cast<text::LongLineEdit*>(form->txtSend1)->wholeCursorPosition(), caret);
        QVERIFY(text::fieldText(form->txtSend1) == typed);
        // The field still holds the text, and nothing of it may have reached the peer.
        QCOMPARE(peer->receiveFor(100), std::string());
    }

    // What a field holds beyond what it shows at once goes, byte for byte, also after an edit.
    void returnSendsTheWholeOfALongText()
    {
        connectClient1();
        // 16 times 65536 gives 1048576 characters. With the three typed in the middle and CR LF,
        // the peer has to get 1048581 bytes.
        QString typed = QString("0123456789abcdef").repeated(65536);
        text::setFieldText(form->txtSend1, typed);
        text::setFieldCursor(form->txtSend1, typed.size() / 2);
        QTest::keyClicks(form->txtSend1, "MID");
        // Mirrors the edit in the expected text. Both places are worked out from the length before
        // the insertion, so caret and insertion fall at 524288.
        typed.insert(typed.size() / 2, "MID");
        pressReturn1();
        const std::string expected = typed.toStdString() + "\r\n";
        // A longer limit than usual, as more than a megabyte has to pass through the form's event
        // loop.
        const std::string received = peer->receive(expected.size(), 20000);
        // Comparing sizes first tells a cut-off text from one with wrong content.
        QCOMPARE(received.size(), expected.size());
        QVERIFY(received == expected);
    }

    // A long text being typed is what Down brings back after a walk through the history.
    void theHistoryBringsBackALongTextBeingTyped()
    {
        connectClient1();
        form->txtSend1->setText("who");
        pressReturn1();
        QCOMPARE(peer->receive(5), std::string("who\r\n"));
        // This text has not been sent, so it is in no history entry; only what the field remembers
        // of the draft can bring it back.
        const QString typed = QString("0123456789abcdef").repeated(65536);
        text::setFieldText(form->txtSend1, typed);
        QTest::keyClick(form->txtSend1, Qt::Key_Up);
        QCOMPARE(text::fieldText(form->txtSend1), QString("who"));
        QTest::keyClick(form->txtSend1, Qt::Key_Down);
        QVERIFY(text::fieldText(form->txtSend1) == typed);
        // Sending it afterwards shows that the restored field holds the whole text and not only
        // the part on view.
        pressReturn1();
        const std::string expected = typed.toStdString() + "\r\n";
        QVERIFY(peer->receive(expected.size(), 20000) == expected);
    }

    void historyWalksAndSurvivesARestart()
    {
        connectClient1();
        // "who" is sent twice in a row but takes one step in the walk: after the restart, three
        // presses of Up go over "exit" and "who" to "time". Were both kept, the third press would
        // still show "who".
        for (const char* text : {"time", "who", "who", "exit"}) {
            form->txtSend1->setText(text);
            pressReturn1();
        }
        form->txtSend1->setText("half");
        QTest::keyClick(form->txtSend1, Qt::Key_Up);
        QCOMPARE(form->txtSend1->text(), QString("exit"));
        QTest::keyClick(form->txtSend1, Qt::Key_Up);
        QCOMPARE(form->txtSend1->text(), QString("who"));
        // The first Down returns to "exit", the second goes past the newest entry to the unsent
        // "half".
        QTest::keyClick(form->txtSend1, Qt::Key_Down);
        QTest::keyClick(form->txtSend1, Qt::Key_Down);
        QCOMPARE(form->txtSend1->text(), QString("half"));
        // Changed on the second client's field only, so that the checks after the restart show
        // each field keeping its own line end.
        form->sendField2->setLineEnd(LineEnd::Lf);
        // Closing has to come before the new form is made, since that form reads what the closing
        // one saved.
        QVERIFY(form->close());
        showNewForm();
        QTest::keyClick(form->txtSend1, Qt::Key_Up);
        QTest::keyClick(form->txtSend1, Qt::Key_Up);
        QTest::keyClick(form->txtSend1, Qt::Key_Up);
        QCOMPARE(form->txtSend1->text(), QString("time"));
        QCOMPARE(form->sendField2->lineEnd(), LineEnd::Lf);
        QCOMPARE(form->sendField1->lineEnd(), LineEnd::CrLf);
    }

    void theHistoryWalkStartsOverAfterASend()
    {
        connectClient1();
        for (const char* text : {"one", "two"}) {
            form->txtSend1->setText(text);
            pressReturn1();
        }
        QTest::keyClick(form->txtSend1, Qt::Key_Up);
        QCOMPARE(form->txtSend1->text(), QString("two"));
        // Sends while the walk stands on "two". The walk must then begin at the newest entry
        // again, so Up shows "two"; had it gone on from where it stood, Up would show "one".
        pressReturn1();  // the newest again
        QTest::keyClick(form->txtSend1, Qt::Key_Up);
        QCOMPARE(form->txtSend1->text(), QString("two"));
        QTest::keyClick(form->txtSend1, Qt::Key_Up);
        QCOMPARE(form->txtSend1->text(), QString("one"));
        // Three lines of 5 bytes each: the text recalled from the history went out like a typed
        // one.
        QCOMPARE(peer->receive(15), std::string("one\r\ntwo\r\ntwo\r\n"));
    }

    void choicesNeverMadeAreNeverWritten()
    {
        QVERIFY(form->close());
        // Called again for the same folder just to get the settings file's path.
        QFile file(testsupport::useSettingsFolder(tmp->filePath("config")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        // The section names are looked for in the raw file, so even an empty section would count
        // as written.
        QVERIFY2(!saved.contains("[send]") && !saved.contains("[history]"), saved.constData());
    }

    void repeatEndsWithTheConnectionAndSaysSo()
    {
        connectClient1();
        form->txtSend1->setText("ping");
        // A count of 0 sets no end of its own: the repeat runs on until the connection ends.
        form->sendField1->startRepeat(std::chrono::milliseconds(1), 0);
        QVERIFY(form->sendField1->repeating());
        // The label with the count is a child of the field while a repeat runs and has to be gone
        // once it has ended.
        QVERIFY(form->txtSend1->findChild<QLabel*>("repeatCount") != nullptr);
        QCOMPARE(peer->receive(18), std::string("ping\r\nping\r\nping\r\n"));
        // The arrow calls the peer's own reset, which ends the connection. This is not
        // peer.reset() as in cleanup, which destroys the object.
        peer->reset();
        QTRY_VERIFY_WITH_TIMEOUT(!form->sendField1->repeating(), kWait);
        const QStringList lines = paneLines(form->mClient1);
        // How many were sent before the end was noticed depends on timing, so only the text around
        // the number is checked.
        QVERIFY2(lines.last().startsWith("Repeat stopped after ") && lines.last().endsWith(" sent: the connection ended"),
                 qPrintable(lines.last()));
        QCOMPARE(form->txtSend1->findChild<QLabel*>("repeatCount"), nullptr);
    }

    void repeatCountsAndStopsByItself()
    {
        RawUdpPeer board;
        setUpUdp(board.port());
        form->udpsend->setText("tick");
        form->udpSendField->startRepeat(std::chrono::milliseconds(1), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(board.nextBytes(), std::string("tick"));
        // The fifth datagram can arrive before the field has finished the repeat and written its
        // line.
        QTRY_VERIFY_WITH_TIMEOUT(!form->udpSendField->repeating(), kWait);
        QCOMPARE(paneLines(form->mUDP).last(), QString("Repeat done: 5 sent"));
        // Waits a short while for a sixth datagram; the marker text stands for none having come.
        QCOMPARE(board.nextBytes(100), std::string("<nothing arrived>"));
    }

    void fileGoesWholeOverAConnection()
    {
        // The 17 bytes beyond 3 MiB make the end of the file a short piece, so a lost tail would
        // show.
        QByteArray content(3 * 1024 * 1024 + 17, '\0');
        // Byte i is i * 7 modulo 256: 0, 7, 14 and so on, repeating after 256 bytes. Bytes moved
        // or lost within that stretch make the comparison fail.
        for (int i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 7);
        const QString path = writeFile("firmware.bin", content);
        connectClient1();
        form->sendField1->sendFile(path);
        QCOMPARE(QByteArray::fromStdString(peer->receive(static_cast<std::size_t>(content.size()), 20000)), content);
        // The peer can hold the last byte before the form knows that the send is over, and the
        // closing line is read only after that.
        QTRY_VERIFY_WITH_TIMEOUT(!form->sendField1->sendingFile(), kWait);
        const QString last = paneLines(form->mClient1).last();
        // Where the system does not tell what the peer acknowledged, the line says what is known.
        const QString sent = form->sC1->Delivered().acknowledged ? "Sent firmware.bin: 3.0 MiB in "
                                                                 : "Sent firmware.bin: 3.0 MiB handed to the connection in ";
        QVERIFY2(last.startsWith(sent), qPrintable(last));
        QCOMPARE(form->sC1->State(), wsConnected);  // the connection goes on
    }

    void fileSendStopsWhenThePeerEndsOrTheFileShrinks()
    {
        const QString path = writeFile("big.bin", QByteArray(16 * 1024 * 1024, 'b'));
        connectClient1();
        form->sendField1->sendFile(path);
        // The peer takes nothing: the send waits with a bounded amount handed over.
        QTRY_VERIFY_WITH_TIMEOUT(form->sC1->SendQueueBytes() > 0, kWait);
        // The send may hand over one more chunk while the waiting amount is still within
        // kMostWaiting, so the bound is the sum of the two.
        QVERIFY(form->sC1->SendQueueBytes() <= sending::FileSend::kMostWaiting + sending::FileSend::kChunk);
        // Shrunk while the send is held up. Once the peer takes bytes again, the send reads on and
        // comes to the new end of the file too early.
        QVERIFY(QFile::resize(path, 1024 * 1024));
        (void)peer->receiveFor(300);
        QTRY_VERIFY_WITH_TIMEOUT(!form->sendField1->sendingFile(), 10000);
        QString last = paneLines(form->mClient1).last();
        QVERIFY2(last.startsWith("Sending " + QDir::toNativeSeparators(path) + " stopped after ") &&
                     last.endsWith(": the file shrank to 1.0 MiB"),
                 qPrintable(last));

        // Goes over the same connection, which a file that shrank must leave usable.
        const QString second = writeFile("second.bin", QByteArray(16 * 1024 * 1024, 's'));
        form->sendField1->sendFile(second);
        QTRY_VERIFY_WITH_TIMEOUT(form->sC1->SendQueueBytes() > 0, kWait);
        // Ends the connection while the second file is still under way.
        peer->reset();
        QTRY_VERIFY_WITH_TIMEOUT(!form->sendField1->sendingFile(), kWait);
        last = paneLines(form->mClient1).last();
        QVERIFY2(last.startsWith("Sending " + QDir::toNativeSeparators(second) + " stopped after ") &&
                     last.endsWith(": the connection ended"),
                 qPrintable(last));
    }

    void fileGoesAsDatagramsTheLastOneShorter()
    {
        // 37 bytes: in datagrams of 16 they go as 16, 16 and 5, so the last one holds just
        // "wxyz!".
        const QString path = writeFile("table.bin", QByteArray("0123456789abcdefghijklmnopqrstuvwxyz!"));
        RawUdpPeer board;
        setUpUdp(board.port());
        form->udpSendField->sendFile(path, sending::DatagramRequest{16, 0});
        QCOMPARE(board.nextBytes(), std::string("0123456789abcdef"));
        QCOMPARE(board.nextBytes(), std::string("ghijklmnopqrstuv"));
        QCOMPARE(board.nextBytes(), std::string("wxyz!"));
        QTRY_VERIFY_WITH_TIMEOUT(!form->udpSendField->sendingFile(), kWait);
        const QString last = paneLines(form->mUDP).last();
        QVERIFY2(last.startsWith("Sent table.bin: 37 bytes (3 datagrams) in "), qPrintable(last));
    }

    // "Send file..." and "Repeat..." from the UDP field's menu, clicked as a user clicks them and
    // answered as the native dialogs answer: a file sent to a port nobody listens on, then to one
    // that a board listens on, and a repeat; each asked once the menu has returned.
    void menuSendsAFileToAClosedPortThenToAnOpenOneAndRepeats()
    {
        const QString path = writeFile("table.bin", QByteArray("0123456789abcdefghijklmnopqrstuvwxyz!"));
        // True only while clickMenuEntry runs. An asker that is called in that time raises the
        // counter, which has to be 0 at the end: the questions may come only after the menu has
        // returned.
        bool clicking = false;
        int askedInTheClick = 0;
        // Stand in for the dialogs. Each returns a fixed answer, and the file and repeat askers
        // first behave as a native dialog would while it is open.
        sending::SendAskers askers;
        askers.file = [&](QWidget*) {
            askedInTheClick += clicking ? 1 : 0;
            testsupport::runLikeANativeDialog();
            return path;
        };
        askers.datagrams = [](QWidget*) { return std::optional(sending::DatagramRequest{16, 0}); };
        askers.repeat = [&](QWidget*) {
            askedInTheClick += clicking ? 1 : 0;
            testsupport::runLikeANativeDialog();
            return std::optional(sending::RepeatRequest{std::chrono::milliseconds(1), 3});
        };
        form->udpSendField->setAskers(askers);
        // Brings the page with the UDP field to the front, so that its menu can be clicked.
        form->PageControl1->setCurrentIndex(1);
        const auto choose = [&](const QString& entry) {
            clicking = true;
            const bool clicked = testsupport::clickMenuEntry(form->udpsend, entry);
            clicking = false;
            return clicked;
        };

        std::uint16_t closedPort = 0;
        {
            // The inner scope ends this peer's life, which leaves a port number that was just in
            // use and now has no listener.
            RawUdpPeer gone;
            closedPort = gone.port();
        }
        setUpUdp(closedPort);
        QVERIFY(choose("Send file..."));
        // The send begins only after the click has returned, so sendingFile could still be false
        // because nothing has started. Waiting for a line about the file first rules that out.
        QTRY_VERIFY_WITH_TIMEOUT(paneLines(form->mUDP).join('\n').contains("table.bin"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!form->udpSendField->sendingFile(), kWait);
        QString last = paneLines(form->mUDP).last();
        // UDP gets no confirmation, so the send counts its 3 datagrams as sent even though nobody
        // listens.
        QVERIFY2(last.startsWith("Sent table.bin: 37 bytes (3 datagrams) in "), qPrintable(last));

        RawUdpPeer board;
        setUpUdp(board.port());
        QVERIFY(choose("Send file..."));
        QCOMPARE(board.nextBytes(), std::string("0123456789abcdef"));
        QCOMPARE(board.nextBytes(), std::string("ghijklmnopqrstuv"));
        QCOMPARE(board.nextBytes(), std::string("wxyz!"));
        QTRY_VERIFY_WITH_TIMEOUT(!form->udpSendField->sendingFile(), kWait);
        last = paneLines(form->mUDP).last();
        QVERIFY2(last.startsWith("Sent table.bin: 37 bytes (3 datagrams) in "), qPrintable(last));

        form->udpsend->setText("tick");
        QVERIFY(choose("Repeat..."));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(board.nextBytes(), std::string("tick"));
        // Polled, because the third datagram can arrive before the closing line is written.
        QTRY_COMPARE_WITH_TIMEOUT(paneLines(form->mUDP).last(), QString("Repeat done: 3 sent"), kWait);
        QCOMPARE(askedInTheClick, 0);
    }

    // A datagram file send canceled while the remote host's name is looked up ends there with one
    // line, whether the send is let go meanwhile and the name then found, or the lookup then
    // given up; nothing goes out.
    void fileSendCanceledDuringItsLookupEndsThere_data()
    {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("let go, then the name found") << true;
        QTest::newRow("the lookup then given up") << false;
    }
    void fileSendCanceledDuringItsLookupEndsThere()
    {
        QFETCH(bool, letGo);
        const QString path = writeFile("table.bin", QByteArray("0123456789"));
        RawUdpPeer board;
        // Answers a lookup only when released, which keeps the send inside the lookup for as long
        // as the test wants.
        testsupport::HeldResolver held;
        form->NMUDP->SetHostResolver(held.resolver());
        // With the send let go, the limit is long enough for the release to come first; otherwise
        // nothing releases the lookup and it is given up after 200 ms.
        form->NMUDP->SetLookupTimeLimit(std::chrono::milliseconds(letGo ? 10000 : 200));
        setUpUdp(board.port());
        // Set after setUpUdp, which filled in a numeric address. A name is what makes the send
        // start a lookup.
        form->NMUDP->RemoteHost = "board.example";
        // Queued before sendFile, which does not return until the lookup is over; the timer
        // therefore fires from the events that run during it, and the cancel lands in the middle.
        QTimer::singleShot(0, form.get(), [&] {
            form->udpSendField->cancelFile();
            if (letGo) {
                QCoreApplication::processEvents();  // what the end posted runs inside the lookup
                held.release();
            }
        });
        form->udpSendField->sendFile(path, sending::DatagramRequest{4, 0});  // returns once the lookup has
        QVERIFY(!form->udpSendField->sendingFile());
        // Takes each line that names the file, so a second closing line, say one from the lookup's
        // own end, would fail the comparison.
        const QStringList lines = paneLines(form->mUDP).filter("table.bin");
        QCOMPARE(lines, QStringList{"Sending " + QDir::toNativeSeparators(path) + " stopped after 0 bytes: canceled by the user"});
        QCOMPARE(board.nextBytes(100), std::string("<nothing arrived>"));
    }

    void fileThatIsNotThereSaysSo()
    {
        connectClient1();
        form->sendField1->sendFile(tmp->filePath("missing.bin"));
        // Checked without waiting: a file that can't be opened ends the send before sendFile
        // returns.
        QVERIFY(!form->sendField1->sendingFile());
        // Named by the whole path the user chose.
        QVERIFY2(paneLines(form->mClient1).last().startsWith(
                     "Sending " + QDir::toNativeSeparators(tmp->filePath("missing.bin")) + " stopped after 0 bytes: "),
                 qPrintable(paneLines(form->mClient1).last()));
    }

    void broadcastIsRefusedUntilAllowed()
    {
        // The broadcast address of the loopback network, so the datagram stays on this machine.
        form->txtUDPIP->setText("127.255.255.255");
        form->txtUDPport->setText("9");
        form->txtUDPportC->setText("0");
        form->Button3->click();
        form->btSend->click();
        // 10013 is the Winsock code for a refused permission, which a socket gives for a broadcast
        // address until broadcasting is switched on.
        QCOMPARE(errors->texts(), std::vector<std::string>{"Error 10013 in function SendTo\r\nPermission denied."});
        // Emptied so that the next comparison sees only boxes raised after the setting changed.
        errors->clear();
        // Made without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<QMenu> menu(form->udpSendField->createMenu(nullptr));
        trigger(menu.get(), "Allow broadcast");
        QVERIFY(form->NMUDP->Broadcast());
        form->btSend->click();
        QCOMPARE(errors->texts(), std::vector<std::string>{});
        // Kept for the next start, and set again on a socket set up anew.
        QVERIFY(form->close());
        showNewForm();
        QVERIFY(form->NMUDP->Broadcast());
        form->Button3->click();
        form->btSend->click();
        QCOMPARE(errors->texts(), std::vector<std::string>{});
    }

    void keyboardOpensTheFieldsMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void keyboardOpensTheFieldsMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // A widget gets the keyboard focus only in an active window, so the window is activated
        // and waited for before the field is focused.
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->PageControl1->setCurrentIndex(1);
        form->udpsend->setFocus();
        QTRY_VERIFY(form->udpsend->hasFocus());
        QTest::keyClick(form->udpsend, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = nullptr;
        // Looked up afresh at each poll, as the menu may not exist yet right after the key press.
        // It must be a child of the field to be found.
        QTRY_VERIFY((menu = form->udpsend->findChild<QMenu*>()) != nullptr && menu->isVisible());
        QVERIFY(entries(menu).contains("Allow broadcast"));
        menu->close();
    }

    void menusOfferTheFieldsEntriesWithMnemonicsOfTheirOwn()
    {
        std::unique_ptr<QMenu> client(form->sendField1->createMenu(nullptr));
        const QStringList texts = entries(client.get());
        for (const char* entry : {"Send as/Text", "Send as/Text with escapes", "Send as/Hex", "Line end/CR LF",
                                  "Line end/LF", "Line end/CR", "Line end/None", "Repeat...", "Send file..."})
            QVERIFY2(texts.contains(entry), entry);
        // Beside the standard edit entries.
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("Copy"); }));
        // Broadcasting belongs to the UDP field alone; its menu is checked for the entry below.
        QVERIFY(!texts.contains("Allow broadcast"));
        trigger(client.get(), "Send as/Hex");
        trigger(client.get(), "Line end/None");
        QCOMPARE(form->sendField1->mode(), SendMode::Hex);
        QCOMPARE(form->sendField1->lineEnd(), LineEnd::None);
        std::unique_ptr<QMenu> udp(form->udpSendField->createMenu(nullptr));
        QVERIFY(entries(udp.get()).contains("Allow broadcast"));
        // Gathers the letter after the first '&' of each top-level entry, in lower case because
        // mnemonics ignore case. If removing duplicates leaves the count as it was, no two entries
        // share a key.
        QStringList keys;
        for (QAction* action : udp->actions())
            if (const qsizetype amp = action->text().indexOf('&'); amp >= 0)
                keys << action->text().mid(amp + 1, 1).toLower();
        const qsizetype count = keys.size();
        keys.removeDuplicates();
        QCOMPARE(keys.size(), count);
    }
};

// Supplies main with a QApplication, which the widgets need. The .moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSendFields)
#include "tst_send_fields.moc"
