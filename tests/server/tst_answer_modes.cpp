// The ways of answering against what boards send that is not a short command line: an image of
// megabytes without a line end, lines a rule must tell apart by where its text stands, and bytes
// that come while a file is being sent to the session.
#include "ServerFixture.h"

#include "sending/SendField.h"
#include "support/PaneLines.h"
#include "support/TestFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

using namespace servertest;
using server::AnswerMode;
using server::LineMatch;
using sending::LineEnd;
using sending::SendMode;
using testsupport::LoopbackPeer;

Q_DECLARE_METATYPE(server::AnswerMode)

namespace {

constexpr int kWait = 5000;

// Bytes of every value but CR and LF, none repeating its neighbours' pattern for long.
std::string binaryWithoutLineEnds(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>((i * 131 + (i >> 9) * 7) & 0xFF);
        bytes[i] = static_cast<char>(b == '\r' || b == '\n' ? b + 1 : b);
    }
    return bytes;
}

// Sends everything while reading what comes back, as a board streaming an image does; what came
// back stays in the peer for receive().
bool sendWhileReading(LoopbackPeer& peer, std::string_view bytes)
{
    QDeadlineTimer deadline(20000);
    while (!bytes.empty() && !deadline.hasExpired()) {
        const long n = testsupport::rawSend(peer.fd(), bytes.data(), std::min<std::size_t>(bytes.size(), 65536));
        if (n > 0)
            bytes.remove_prefix(static_cast<std::size_t>(n));
        else if (testsupport::rawLastError() != testsupport::kRawWouldBlock)
            return false;
        peer.readAvailable();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return bytes.empty();
}

QString peerName(const LoopbackPeer& peer)
{
    return "127.0.0.1:" + QString::number(peer.localPort());
}

}  // namespace

class TestAnswerModes : public ServerTest {
    Q_OBJECT

    QTemporaryDir tmp;

private slots:
    void aLineOfMegabytesWithoutLineEnd_data()
    {
        QTest::addColumn<AnswerMode>("mode");
        QTest::addColumn<bool>("echoed");
        QTest::addColumn<bool>("sessionStays");
        QTest::newRow("echo: every byte back, the session stays") << AnswerMode::Echo << true << true;
        QTest::newRow("silent: nothing back, the session stays") << AnswerMode::Silent << false << true;
        // A line a rule would act on cannot be that long: the ceiling holds, as for the commands.
        QTest::newRow("rules: the session ends") << AnswerMode::Rules << false << false;
    }
    void aLineOfMegabytesWithoutLineEnd()
    {
        QFETCH(AnswerMode, mode);
        QFETCH(bool, echoed);
        QFETCH(bool, sessionStays);
        TTcpSrvForm& form = *server->form;
        QVERIFY(!form.Answers.rules.set({{LineMatch::Equals, "x", SendMode::Text, "y", SendMode::Text, LineEnd::CrLf}}));
        // One session connected before the choice, one after it: the choice holds for both.
        LoopbackPeer before;
        QVERIFY(server->connect(before));
        form.btAnswersModeClick(mode);
        LoopbackPeer peer;
        QVERIFY(peer.connectTo(server->port));
        QTRY_COMPARE_WITH_TIMEOUT(form.WSocketServer1->ClientCount(), 2, kWait);

        // An image of 2 MiB and a bit, its first 4 KiB letters so that the pane's text can be
        // read, then bytes of every value; no CR, no LF.
        std::string image(4096, ' ');
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<char>('A' + i % 26);
        image += binaryWithoutLineEnds((2u << 20) + 12345 - image.size());
        for (LoopbackPeer* board : {&before, &peer}) {
            // Where the session ends, the rest of the image may meet the reset.
            const bool sent = sendWhileReading(*board, image);
            QVERIFY(sent || !sessionStays);
            if (echoed) {
                const std::string back = board->receive(image.size(), kWait);
                QCOMPARE(back.size(), image.size());
                QVERIFY(back == image);
            }
            if (!sessionStays) {
                QTRY_VERIFY_WITH_TIMEOUT(form.WSocketServer1->ClientCount() < 2, kWait);
                continue;
            }
            // The line ends: the pane shows its start and how long it was.
            QVERIFY(board->send("\r\n"));
            if (echoed)
                QCOMPARE(board->receive(2, kWait), std::string("\r\n"));
            const QString shown = "Received from 127.0.0.1 (first 4096 of " + QString::number(image.size()) + " bytes): '" +
                                  QString::fromStdString(image.substr(0, 4096)) + "'";
            QTRY_COMPARE_WITH_TIMEOUT(server->pane().last(), shown, kWait);
        }
        if (!sessionStays) {
            const QString tooLong = "Client exception occured: ESocketException: Line too long: more than 1048576 "
                                    "bytes without CR LF; session aborted";
            QTRY_COMPARE_WITH_TIMEOUT(server->pane().count(tooLong), 2, kWait);
            QTRY_COMPARE_WITH_TIMEOUT(form.WSocketServer1->ClientCount(), 0, kWait);
            return;
        }
        // Each session goes on with the lines after it, as they are.
        QCOMPARE(form.WSocketServer1->ClientCount(), 2);
        QVERIFY(peer.send("ok\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(server->pane().last(), QString("Received from 127.0.0.1: 'ok'"), kWait);
        if (echoed)
            QCOMPARE(peer.receive(4, kWait), std::string("ok\r\n"));
        form.btAnswersModeClick(AnswerMode::Commands);
        QCOMPARE(probe(peer), kProbeReply);
        QCOMPARE(probe(before), kProbeReply);
    }

    void aStartsWithRuleAnswersItsTextAtTheStartOnly()
    {
        TTcpSrvForm& form = *server->form;
        QVERIFY(!form.Answers.rules.set({{LineMatch::StartsWith, "GET ", SendMode::Text, "200", SendMode::Text, LineEnd::CrLf}}));
        form.btAnswersModeClick(AnswerMode::Rules);
        LoopbackPeer peer;
        QVERIFY(peer.connectTo(server->port));
        // Its text in the middle, at the end, after a blank, cut short, in other letters: none
        // is answered. Then lines that start with it, the text alone among them.
        QVERIFY(peer.send("x GET /\r\nfetch GET \r\n GET /\r\nGET\r\nget /\r\nGET /index\r\nGET \r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(server->pane().last(), QString("Received from 127.0.0.1: 'GET '"), kWait);
        // Back to the commands: the probe's reply comes right after the two answers, so they
        // were all there was.
        form.btAnswersModeClick(AnswerMode::Commands);
        QCOMPARE(peer.receive(10, kWait), std::string("200\r\n200\r\n"));
        QCOMPARE(probe(peer), kProbeReply);
    }

    void echoWaitsWhileAFileIsSentToTheSession()
    {
        TTcpSrvForm& form = *server->form;
        form.btAnswersModeClick(AnswerMode::Echo);
        LoopbackPeer peer;
        QVERIFY(peer.connectTo(server->port));
        QTRY_COMPARE_WITH_TIMEOUT(form.cmbSessions->count(), 2, kWait);
        // More than the connection's buffers hold while the peer does not read: the file is
        // still on its way when the peer speaks, twice.
        const std::string file = binaryWithoutLineEnds(16u << 20);
        const QString path = testsupport::writeTestFile(tmp, "image.bin", QByteArrayView(file.data(), qsizetype(file.size())));
        QVERIFY(!path.isEmpty());
        form.serverSendField->sendFile(path);
        QVERIFY(peer.send("abc\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(server->pane().contains(received("abc")), kWait);
        QVERIFY(peer.send("xyz\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(server->pane().contains(received("xyz")), kWait);
        QVERIFY(form.serverSendField->sendingFile());
        const QString held = "No answers to " + peerName(peer) + " while a file is being sent to it";
        QCOMPARE(server->pane().count(held), 1);

        // The peer gets the file as it was, with nothing of its own inside it or after it.
        const std::string got = peer.receive(file.size(), 30000);
        QCOMPARE(got.size(), file.size());
        QVERIFY(got == file);
        QTRY_VERIFY_WITH_TIMEOUT(!form.serverSendField->sendingFile(), kWait);
        QVERIFY(peer.send("after"));
        QCOMPARE(peer.receive(5, kWait), std::string("after"));
        QCOMPARE(server->pane().count(held), 1);
    }
};

QTEST_MAIN(TestAnswerModes)
#include "tst_answer_modes.moc"
