// What the send fields keep across a restart, as a user meets it: each field's send mode, and the
// texts sent from it, byte for byte, whatever they hold; files an earlier version wrote still read.
#include "app/TcpSrvForm.h"
#include "net/TWSocket.h"
#include "sending/SendField.h"
#include "support/ErrorBoxCapture.h"
#include "support/LoopbackPeer.h"
#include "support/RawListener.h"
#include "support/RawUdpPeer.h"
#include "support/SettingsFolder.h"
#include "text/FieldText.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::string_literals;
using sending::SendMode;
using testsupport::LoopbackPeer;

Q_DECLARE_METATYPE(sending::SendMode)

namespace {

constexpr int kWait = 5000;

// Every byte an edit field can hold: all but the five the code page leaves undefined.
std::string everyByteAFieldHolds()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            bytes += static_cast<char>(b);
    return bytes;
}

// The entry of the field's "Send as" menu that shows as chosen.
QString chosenSendAs(sending::SendField* field)
{
    const std::unique_ptr<QMenu> menu(field->createMenu(nullptr));
    for (QAction* action : menu->actions()) {
        if (action->menu() == nullptr || action->text().remove('&') != "Send as")
            continue;
        for (QAction* mode : action->menu()->actions())
            if (mode->isChecked())
                return mode->text().remove('&');
    }
    return "<none chosen>";
}

// Texts as lists of byte arrays, which a failed comparison shows entry by entry.
QList<QByteArray> shown(const std::vector<std::string>& texts)
{
    QList<QByteArray> list;
    for (const std::string& text : texts)
        list << QByteArray::fromStdString(text);
    return list;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestSendKept : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString file;
    std::unique_ptr<testsupport::ErrorBoxCapture> errors;
    std::unique_ptr<TTcpSrvForm> form;
    std::unique_ptr<testsupport::RawListener> listener;
    std::unique_ptr<LoopbackPeer> peer;

    void restart()
    {
        if (form) {
            QVERIFY(form->close());
            form.reset();
        }
        peer.reset();
        form = std::make_unique<TTcpSrvForm>();
        form->show();
    }
    // Client 1 or 2 connected to a peer of its own.
    void connectClient(bool first)
    {
        listener = std::make_unique<testsupport::RawListener>();
        (first ? form->txtIPC1 : form->txtIPC2)->setText("127.0.0.1");
        (first ? form->txtPortC1 : form->txtPortC2)->setText(QString::number(listener->port()));
        (first ? form->chkC1 : form->chkC2)->setChecked(true);
        peer = std::make_unique<LoopbackPeer>(listener->accept());
        QVERIFY(peer->valid());
        QTRY_COMPARE_WITH_TIMEOUT((first ? form->sC1 : form->sC2)->State(), wsConnected, kWait);
    }
    // Sends each text from client 1's field, as typed and sent with Return; the peer gets each.
    void sendFromClient1(const std::vector<std::string>& texts)
    {
        if (!peer)
            connectClient(true);
        for (const std::string& text : texts) {
            form->txtSend1->setText(text::fromBytes(text));
            QCOMPARE(text::fieldBytes(form->txtSend1), text);
            QTest::keyClick(form->txtSend1, Qt::Key_Return);
            QCOMPARE(peer->receive(text.size() + 2), text + "\r\n");
        }
    }
    // What Up brings into client 1's field, newest first, as far as it goes back.
    QList<QByteArray> walkBack()
    {
        QList<QByteArray> texts;
        for (;;) {
            const QString before = form->txtSend1->text();
            QTest::keyClick(form->txtSend1, Qt::Key_Up);
            if (texts.size() > 100 || (form->txtSend1->text() == before && !texts.empty()))
                return texts;
            texts.push_back(QByteArray::fromStdString(text::fieldBytes(form->txtSend1)));
        }
    }

private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        file = testsupport::useSettingsFolder(tmp->filePath("config"));
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
        restart();
    }
    void cleanup()
    {
        form.reset();
        peer.reset();
        listener.reset();
        QCOMPARE(errors->texts(), std::vector<std::string>{});
        errors.reset();
    }

    void sendModeIsBackAfterARestart_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<SendMode>("mode");
        QTest::addColumn<QString>("menuEntry");
        QTest::addColumn<QString>("text");
        for (const char* field : {"txtSend1", "txtSend2", "udpsend"}) {
            QTest::addRow("%s with escapes", field)
                << QString(field) << SendMode::Escapes << QString("Text with escapes") << QString("A\\x42\\t");
            QTest::addRow("%s as hex", field) << QString(field) << SendMode::Hex << QString("Hex") << QString("41 42 09");
        }
    }
    void sendModeIsBackAfterARestart()
    {
        QFETCH(QString, field);
        QFETCH(SendMode, mode);
        QFETCH(QString, menuEntry);
        QFETCH(QString, text);
        const auto sender = [&] {
            return field == "txtSend1" ? form->sendField1 : field == "txtSend2" ? form->sendField2 : form->udpSendField;
        };
        sender()->setMode(mode);
        restart();
        QCOMPARE(chosenSendAs(sender()), menuEntry);
        // And the field sends in it.
        if (field == "udpsend") {
            RawUdpPeer board;
            form->txtUDPIP->setText("127.0.0.1");
            form->txtUDPport->setText(QString::number(board.port()));
            form->txtUDPportC->setText("0");
            form->Button3->click();
            form->udpsend->setText(text);
            form->btSend->click();
            QCOMPARE(board.nextBytes(), "AB\t"s);
            return;
        }
        const bool first = field == "txtSend1";
        QLineEdit* const typed = first ? form->txtSend1 : form->txtSend2;
        connectClient(first);
        typed->setText(text);
        QTest::keyClick(typed, Qt::Key_Return);
        QCOMPARE(peer->receive(5), "AB\t\r\n"s);
    }

    void historyComesBackByteForByte()
    {
        const std::vector<std::string> texts = {
            "time",
            "line1\nline2\n",
            "nul\0byte"s,
            "\r",
            "AT\r\n",
            "\n",
            "\0"s,
            "  blanks around  ",
            "\"quoted\" 'too'",
            ";not a comment",
            "# nor this",
            "=",
            "a=b=c",
            "[history]",
            "txtSend1.1=planted",
            "C:\\temp\\x41\\n",
            "\\",
            "tab\there\t",
            "\x80\xe9\xff\x9f",
            everyByteAFieldHolds(),
            "",
            std::string(2047, 'a'),
            std::string(2045, 'b') + "\n",
        };
        sendFromClient1(texts);
        // Texts the file could give back only cut are not kept, in this run either: the history
        // holds the same before and after a restart.
        sendFromClient1({std::string(2048, 'c'), std::string(2046, 'd') + "\n", std::string(1024, '\0')});
        QCOMPARE(walkBack(), shown(std::vector<std::string>(texts.rbegin(), texts.rend())));
        restart();
        QCOMPARE(walkBack(), shown(std::vector<std::string>(texts.rbegin(), texts.rend())));
        // And the same after one more close and start, which reads what this one wrote.
        restart();
        QCOMPARE(walkBack(), shown(std::vector<std::string>(texts.rbegin(), texts.rend())));
    }

    void historyIsWrittenAsItStandsWhereTheFileHoldsIt()
    {
        sendFromClient1({"time", "a\nb", "C:\\x41", "\0"s});
        restart();
        const QByteArray saved = readAll(file);
        const QByteArray history = saved.mid(saved.indexOf("[history]"));
        QCOMPARE(history, QByteArray("[history]\ntxtSend1.1=time\ntxtSend1.2.escaped=a\\nb\ntxtSend1.3=C:\\x41\n"
                                     "txtSend1.4.escaped=\\0\n"));
    }

    void historyOfAnEarlierVersionReadsAndIsKeptAsItWas()
    {
        // As an earlier version wrote it, on Windows: CR LF lines, the texts as they stood.
        const QByteArray earlier = "[history]\r\ntxtSend1.1=time\r\ntxtSend1.2= two  blanks \r\n"
                                   "txtSend1.3=C:\\temp\\n\r\ntxtSend1.4=\xe9t\xe9 \"q\" ;x\r\ntxtSend1.5=\r\n"
                                   "udpsend.1=ping\r\n";
        form.reset();
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(earlier), earlier.size());
        f.close();
        restart();
        QCOMPARE(walkBack(), shown({"", "\xe9t\xe9 \"q\" ;x", "C:\\temp\\n", " two  blanks ", "time"}));
        form->udpsend->setFocus();
        QTest::keyClick(form->udpsend, Qt::Key_Up);
        QCOMPARE(form->udpsend->text(), QString("ping"));
        restart();
        QVERIFY2(readAll(file).startsWith(earlier), readAll(file).constData());
    }

    // This version kept entry 1 escaped; an earlier version, which knows only the plain keys, read
    // no history from that file, was sent "ping" and "time", and wrote them as entries 1 and 2,
    // leaving the escaped key beside its own. What the user sent last is the earlier version's.
    void historyEntryReplacedByAnEarlierVersionComesBackAsItsText_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("history");
        QTest::newRow("the plain key added after the escaped one")
            << QByteArray("[history]\ntxtSend1.1.escaped=a\\nb\ntxtSend1.1=ping\ntxtSend1.2=time\n")
            << QByteArray("[history]\ntxtSend1.1=ping\ntxtSend1.2=time\n");
        QTest::newRow("the plain key before the escaped one, CR LF lines")
            << QByteArray("[history]\r\ntxtSend1.1=ping\r\ntxtSend1.1.escaped=a\\nb\r\ntxtSend1.2=time\r\n")
            << QByteArray("[history]\r\ntxtSend1.1=ping\r\ntxtSend1.2=time\r\n");
    }
    void historyEntryReplacedByAnEarlierVersionComesBackAsItsText()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, history);
        form.reset();
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(written), written.size());
        f.close();
        restart();
        QCOMPARE(walkBack(), shown({"time", "ping"}));
        // The save keeps the one text of each entry, so the escaped text cannot come back later.
        restart();
        const QByteArray saved = readAll(file);
        const qsizetype start = saved.indexOf("[history]");
        const qsizetype next = saved.indexOf("\n[", start);
        QCOMPARE(saved.mid(start, next < 0 ? -1 : next + 1 - start), history);
        QCOMPARE(walkBack(), shown({"time", "ping"}));
    }

    void historyKeepsOneKeyPerEntryAsEntriesMove()
    {
        // A hundred texts, every other one held escaped; one more moves each to the key before.
        std::vector<std::string> texts;
        for (int i = 0; i < 100; ++i)
            texts.push_back(i % 2 == 0 ? "plain " + std::to_string(i) : "two\nlines " + std::to_string(i));
        sendFromClient1(texts);
        restart();
        sendFromClient1({"newest"});
        restart();
        texts.erase(texts.begin());
        texts.push_back("newest");
        QCOMPARE(walkBack(), shown(std::vector<std::string>(texts.rbegin(), texts.rend())));
        const QByteArray saved = readAll(file);
        QCOMPARE(saved.count("\ntxtSend1."), 100);
    }
};

QTEST_MAIN(TestSendKept)
#include "tst_send_kept.moc"
