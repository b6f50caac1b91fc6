// What the server's pane says the send field sent: all of it, control bytes written as Text with
// escapes reads them, so that nothing hides and the line's closing quote stays; and what a peer
// sent keeps its own rule.
#include "ServerFixture.h"

#include "sending/SendField.h"

#include <QComboBox>

using namespace servertest;
using sending::LineEnd;
using sending::SendMode;
using testsupport::LoopbackPeer;

Q_DECLARE_METATYPE(sending::SendMode)

class TestServerSentLines : public ServerTest {
    Q_OBJECT

    void type(const QString& text)
    {
        server->form->txtSendSrv->setText(text);
        QTest::keyClick(server->form->txtSendSrv, Qt::Key_Return);
    }

private slots:
    void theSentLineShowsEveryByte_data()
    {
        QTest::addColumn<SendMode>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a zero byte last") << SendMode::Hex << "41 42 43 44 45 00" << QByteArray("ABCDE\0", 6)
                                          << "ABCDE\\x00";
        QTest::newRow("a zero byte first") << SendMode::Hex << "00 41 42" << QByteArray("\0AB", 3) << "\\x00AB";
        QTest::newRow("line breaks and a tab inside") << SendMode::Hex << "41 0D 0A 42 09 43" << QByteArray("A\r\nB\tC")
                                                      << "A\\x0D\\x0AB\\x09C";
        QTest::newRow("escape, DEL, a backslash") << SendMode::Hex << "1B 5B 41 7F 5C" << QByteArray("\x1b[A\x7f\\")
                                                  << "\\x1B[A\\x7F\\\\";
        QTest::newRow("letters of the code page as they are") << SendMode::Hex << "E9 FC 80" << QByteArray("\xe9\xfc\x80")
                                                              << QString::fromUtf8("éü€");
        QTest::newRow("typed with escapes") << SendMode::Escapes << "\\x01\\\\n\\t" << QByteArray("\x01\\n\t")
                                            << "\\x01\\\\n\\x09";
    }
    void theSentLineShowsEveryByte()
    {
        QFETCH(SendMode, mode);
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QTRY_COMPARE_WITH_TIMEOUT(server->form->cmbSessions->count(), 2, 5000);
        sending::SendField& field = *server->form->serverSendField;
        field.setLineEnd(LineEnd::None);
        field.setMode(mode);
        type(typed);
        QCOMPARE(peer.receive(std::size_t(bytes.size())), bytes.toStdString());
        const QString start = "Sent to 1 session: '";
        QCOMPARE(server->pane().last(), start + shown + "'");

        // The text between the quotes, sent with escapes, is the same bytes again.
        field.setMode(SendMode::Escapes);
        type(shown);
        QCOMPARE(peer.receive(std::size_t(bytes.size())), bytes.toStdString());
        QCOMPARE(server->pane().last(), start + shown + "'");
        QCOMPARE(probe(peer), kProbeReply);
    }

    void whatWentIsKeptAndALineThatCouldNotGoIsNot()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        QTRY_COMPARE_WITH_TIMEOUT(server->form->cmbSessions->count(), 2, 5000);
        type("reboot");
        QCOMPARE(peer.receive(8), std::string("reboot\r\n"));
        QCOMPARE(server->pane().last(), QString("Sent to 1 session: 'reboot'"));
        server->form->txtSendSrv->setText("x");
        QTest::keyClick(server->form->txtSendSrv, Qt::Key_Up);
        QCOMPARE(server->form->txtSendSrv->text(), QString("reboot"));

        // The peer resets, and a line is typed before the server has heard of it: the connection
        // refuses it, and the line says that nothing went, nor does the history keep it. Return
        // goes straight to the field's handler, as a key click would let the loop run first.
        server->form->txtSendSrv->clear();
        QTest::keyClicks(server->form->txtSendSrv, "late");
        peer.reset();
        char key = '\r';
        server->form->txtSendSrvKeyPress(key);
        QCOMPARE(server->pane().last(), QString("Not sent: no session is connected"));
        QTest::keyClick(server->form->txtSendSrv, Qt::Key_Up);
        QCOMPARE(server->form->txtSendSrv->text(), QString("reboot"));
    }

    void whatAPeerSentKeepsItsOwnRule()
    {
        LoopbackPeer peer;
        QVERIFY(server->connect(peer));
        // Not written as escapes: a control byte shows as its picture, and a zero byte ends what
        // the pane shows of the line, as always.
        QVERIFY(peer.send(std::string("a\\b\x01" "c\r\nde\0f\r\n", 13)));
        QTRY_COMPARE_WITH_TIMEOUT(server->pane().size(), 3, 5000);
        QCOMPARE(server->pane().mid(1), (QStringList{received(QString::fromUtf8("a\\b\u2401c")), "Received from 127.0.0.1: 'de"}));
    }
};

QTEST_MAIN(TestServerSentLines)
#include "tst_server_sent_lines.moc"
