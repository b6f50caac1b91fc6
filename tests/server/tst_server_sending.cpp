// The server's page talking to what connects, as foreign peers see it: a typed line to the session
// chosen or to all, a file to all that one session leaves midway and one never reads, dropping one
// session of three, and each way of answering against the same stream of bytes.
#include "ServerFixture.h"

#include "net/TWSocketClient.h"
#include "sending/FileSend.h"
#include "sending/SendField.h"
#include "server/SessionChannel.h"
#include "support/LoopbackPeer.h"
#include "support/ShownPath.h"
#include "support/TestFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace servertest;
using server::AnswerMode;
using server::AnswerRule;
using server::LineMatch;
using sending::LineEnd;
using sending::SendMode;
using testsupport::LoopbackPeer;
using Ending = LoopbackPeer::Ending;

Q_DECLARE_METATYPE(server::AnswerMode)

// How a session ends in the middle of a send: its peer closes with bytes unread (the system
// resets the connection), its peer shuts down its sending (a FIN), or the user disconnects it.
enum class SessionEnd { Close, Fin, Disconnect };
Q_DECLARE_METATYPE(SessionEnd)

namespace {

constexpr int kWait = 5000;

// A file's bytes, none of them repeating its neighbours' pattern for long.
std::string fileBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + (i >> 9) * 7) & 0xFF);
    return bytes;
}

QString peerName(const LoopbackPeer& peer)
{
    return "127.0.0.1:" + QString::number(peer.localPort());
}

bool paneHas(const QStringList& lines, const QString& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(start); });
}

QByteArray checksum(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex();
}

// A count as the pane gives it, worked out here: "1.3 MiB (1376256 bytes)", "2.5 KiB (2560 bytes)".
QString exactSize(std::uint64_t bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + " bytes";
    const bool mebibytes = bytes >= (1 << 20);
    const double value = static_cast<double>(bytes) / (mebibytes ? (1 << 20) : 1024);
    // One decimal as C's printf gives it: a size of exactly 4.25 MiB shows 4.2, not Qt's 4.3.
    char decimal[32];
    std::snprintf(decimal, sizeof decimal, "%.1f", value);
    return QString::fromLatin1(decimal) + (mebibytes ? " MiB (" : " KiB (") + QString::number(bytes) + " bytes)";
}

}  // namespace

class TestServerSending : public ServerTest {
    Q_OBJECT

    QTemporaryDir tmp;

    TWSocketClient* sessionOf(const LoopbackPeer& peer)
    {
        for (int i = 0; i < server->form->WSocketServer1->ClientCount(); ++i) {
            TWSocketClient* session = server->form->WSocketServer1->Client(i);
            if (session->PeerPort() == std::to_string(peer.localPort()))
                return session;
        }
        return nullptr;
    }
    // Connects the peers, greeted, and waits until the session list shows them all.
    bool connectAll(std::initializer_list<LoopbackPeer*> peers)
    {
        for (LoopbackPeer* peer : peers)
            if (!server->connect(*peer))
                return false;
        const int rows = 1 + server->form->WSocketServer1->ClientCount();
        if (!QTest::qWaitFor([&] { return server->form->cmbSessions->count() == rows; }, kWait))
            return false;
        acknowledgementsKnown = server->form->WSocketServer1->Client(0)->Delivered().acknowledged;
        return true;
    }
    // Whether the system tells what a session's peer acknowledged (Linux does; where it does not,
    // a file send's last line says what is known), and that last line's beginning.
    bool acknowledgementsKnown = true;
    QString sentLine(const QString& nameAndSize) const
    {
        return "Sent " + nameAndSize + (acknowledgementsKnown ? " in " : " handed to the connection in ");
    }
    // The same of a file that only some of the sessions had whole: "Sent f.bin to 2 of 3 sessions: 1.0 MiB in ".
    QString sentToSomeLine(const QString& name, const QString& some, const QString& size) const
    {
        return "Sent " + name + " to " + some + " sessions: " + size +
               (acknowledgementsKnown ? " in " : " handed to the connections in ");
    }
    // The user picks the row of the session list.
    void choose(int row)
    {
        server->form->cmbSessions->setCurrentIndex(row);
        emit server->form->cmbSessions->activated(row);
    }
    // The session list's entries, the peers without since when.
    QStringList listed() const
    {
        QStringList entries;
        for (int i = 0; i < server->form->cmbSessions->count(); ++i)
            entries << server->form->cmbSessions->itemText(i).section(", since ", 0, 0);
        return entries;
    }
    void type(const QString& text)
    {
        server->form->txtSendSrv->setText(text);
        QTest::keyClick(server->form->txtSendSrv, Qt::Key_Return);
    }
    // The clock of the server's sends stands still: a session is never found to have stopped
    // taking bytes, and the slowest paces the others until it takes more or ends.
    std::chrono::steady_clock::time_point sendClock = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    void stopTheSendClock()
    {
        server->form->ServerChannel().setClock([this] { return sendClock; });
    }
    // The readers take every byte handed to them while what waits for one of the sessions of
    // `holders` holds the file back: nothing more goes until one of those takes more, or leaves.
    bool readUntilHeld(const std::vector<LoopbackPeer*>& readers, const std::vector<LoopbackPeer*>& holders)
    {
        return testsupport::readTogether(readers, [&] {
            const bool held = std::any_of(holders.begin(), holders.end(), [&](LoopbackPeer* peer) {
                return sessionOf(*peer)->SendQueueBytes() >= sending::FileSend::kMostWaiting;
            });
            return held && std::all_of(readers.begin(), readers.end(), [&](LoopbackPeer* peer) {
                       return sessionOf(*peer)->SendQueueBytes() == 0 && peer->arrived() == sessionOf(*peer)->BytesHanded();
                   });
        });
    }
    // Each peer's system has acknowledged to the server every byte it took (loopback may delay
    // an acknowledgement a moment), so that the count a session's line gives is the peer's.
    bool acknowledgedAll(const std::vector<LoopbackPeer*>& peers)
    {
        if (!acknowledgementsKnown)
            return true;
        return QTest::qWaitFor([&] {
            return std::all_of(peers.begin(), peers.end(), [&](LoopbackPeer* peer) {
                return sessionOf(*peer)->Delivered().reached == peer->arrived();
            });
        }, kWait);
    }
    // What a session's peer has of the send: what it took, less the banner.
    static std::uint64_t hadOfTheSend(const LoopbackPeer& peer) { return peer.arrived() - kBanner.size(); }
    // A session's own line when it leaves a file send; where the system does not tell what the
    // peer acknowledged, only its beginning and end are known.
    void checkStopLine(const QStringList& pane, const QString& peer, std::uint64_t had, const QString& end)
    {
        const QString start = "Sending to " + peer + " stopped after ";
        const QStringList lines = pane.filter(start);
        QCOMPARE(lines.size(), 1);
        if (acknowledgementsKnown)
            QCOMPARE(lines.first(), start + exactSize(had) + end);
        else
            QVERIFY2(lines.first().endsWith(end), qPrintable(lines.first()));
    }
    QString writeFile(const char* name, const std::string& bytes) { return testsupport::writeTestFile(tmp, name, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size()))); }

private slots:
    void sendsToTheChosenSessionOrToAll()
    {
        LoopbackPeer a, b, c;
        QVERIFY(connectAll({&a, &b, &c}));
        QComboBox* list = server->form->cmbSessions;
        QCOMPARE(list->itemText(0), QString("All sessions"));
        QCOMPARE(list->itemText(2), peerName(b) + ", since " + QString::fromStdString(kFixtureTimeText));
        QCOMPARE(list->currentIndex(), 0);

        choose(2);
        server->form->serverSendField->setMode(SendMode::Hex);
        server->form->serverSendField->setLineEnd(LineEnd::Lf);
        type("72 65 62 6f 6f 74");
        QCOMPARE(b.receive(7), std::string("reboot\n"));
        QCOMPARE(server->pane().last(), "Sent to " + peerName(b) + ": 'reboot'");
        // What was sent is what the history keeps, and the field is ready for the next.
        QCOMPARE(server->form->txtSendSrv->text(), QString("72 65 62 6f 6f 74"));
        QCOMPARE(probe(a), kProbeReply);
        QCOMPARE(probe(c), kProbeReply);

        choose(0);
        server->form->serverSendField->setMode(SendMode::Text);
        server->form->serverSendField->setLineEnd(LineEnd::CrLf);
        type("first");
        type("second");
        for (LoopbackPeer* peer : {&a, &b, &c})
            QCOMPARE(peer->receive(15), std::string("first\r\nsecond\r\n"));
        QCOMPARE(server->pane().mid(server->pane().size() - 2),
                 (QStringList{"Sent to 3 sessions: 'first'", "Sent to 3 sessions: 'second'"}));
        for (LoopbackPeer* peer : {&a, &b, &c})
            QCOMPARE(probe(*peer), kProbeReply);
    }

    void nothingToSendToSaysSo()
    {
        type("hello");
        QCOMPARE(server->pane(), QStringList{"Not sent: no session is connected"});
        // The text stays, to be sent once someone is there.
        QCOMPARE(server->form->txtSendSrv->text(), QString("hello"));
        // Nor does a repeat or a file begin.
        server->form->serverSendField->startRepeat(std::chrono::milliseconds(5), 0);
        QVERIFY(!server->form->serverSendField->repeating());
        const QString path = writeFile("f.bin", fileBytes(1000));
        server->form->serverSendField->sendFile(path);
        QVERIFY(!server->form->serverSendField->sendingFile());
        QCOMPARE(server->pane().mid(1), (QStringList{"Repeat stopped after 0 sent: no session is connected",
                                                     "Sending " + testsupport::shownPath(path) +
                                                         " stopped after 0 bytes: no session is connected"}));
    }

    void dropsOneSessionOfThree()
    {
        LoopbackPeer a, b, c;
        QVERIFY(connectAll({&a, &b, &c}));
        QVERIFY(server->form->btDisconnect->isEnabled());
        choose(2);
        server->form->DisplayMemo->clearPane();
        server->form->btDisconnect->click();
        VORNIC_COMPARE_ENDING(b.waitForEnding(), Ending::Reset);
        QTRY_COMPARE_WITH_TIMEOUT(server->pane(), QStringList{disconnected()}, kWait);
        QCOMPARE(probe(a), kProbeReply);
        QCOMPARE(probe(c), kProbeReply);
        QCOMPARE(server->form->WSocketServer1->ClientCount(), 2);
        // Nothing meant for the one that went goes to anyone else, and the list says that nothing
        // is chosen, also when open, where the keyboard walks from the entry chosen.
        QComboBox* list = server->form->cmbSessions;
        const QStringList nothingChosen{"All sessions", peerName(a), peerName(c), "(no session chosen)"};
        QTRY_COMPARE_WITH_TIMEOUT(listed(), nothingChosen, kWait);
        QCOMPARE(list->currentText(), QString("(no session chosen)"));
        list->showPopup();
        QTRY_VERIFY_WITH_TIMEOUT(list->view()->isVisible(), kWait);
        QCOMPARE(list->view()->currentIndex().data().toString(), QString("(no session chosen)"));
        list->hidePopup();
        server->form->DisplayMemo->clearPane();
        type("for b only");
        QCOMPARE(server->pane(), QStringList{"Not sent: " + peerName(b) + " is no longer connected"});
        QCOMPARE(probe(a), kProbeReply);

        // Nothing stays chosen while another comes; choosing that row again chooses no one.
        LoopbackPeer d;
        QVERIFY(server->connect(d));
        QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{"All sessions", peerName(a), peerName(c), peerName(d), "(no session chosen)"}), kWait);
        QCOMPARE(list->currentIndex(), 4);
        choose(4);
        type("for no one");
        QCOMPARE(server->pane().last(), "Not sent: " + peerName(b) + " is no longer connected");
        // Choosing All takes the row away.
        choose(0);
        QCOMPARE(listed(), (QStringList{"All sessions", peerName(a), peerName(c), peerName(d)}));
        type("for all");
        QCOMPARE(server->pane().last(), QString("Sent to 3 sessions: 'for all'"));
    }

    void theSessionChosenStaysChosenWhileOthersCome()
    {
        LoopbackPeer a, b;
        QVERIFY(connectAll({&a, &b}));
        choose(2);
        LoopbackPeer c, d;
        QVERIFY(connectAll({&c, &d}));
        QComboBox* list = server->form->cmbSessions;
        QCOMPARE(list->currentIndex(), 2);
        QVERIFY2(list->currentText().startsWith(peerName(b) + ", since "), qPrintable(list->currentText()));
        type("for b");
        QCOMPARE(b.receive(7), std::string("for b\r\n"));
        for (LoopbackPeer* other : {&a, &c, &d})
            QCOMPARE(probe(*other), kProbeReply);
        // And while one before it goes.
        a.closeNow();
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 4, kWait);
        QCOMPARE(list->currentIndex(), 1);
        QVERIFY2(list->currentText().startsWith(peerName(b) + ", since "), qPrintable(list->currentText()));
    }

    void disconnectWithAllEndsEverySession()
    {
        LoopbackPeer a, b, c;
        QVERIFY(connectAll({&a, &b, &c}));
        choose(0);
        server->form->DisplayMemo->clearPane();
        server->form->btDisconnect->click();
        for (LoopbackPeer* peer : {&a, &b, &c})
            VORNIC_COMPARE_ENDING(peer->waitForEnding(), Ending::Reset);
        QTRY_COMPARE_WITH_TIMEOUT(server->pane(), (QStringList{disconnected(), disconnected(), disconnected()}), kWait);
        QCOMPARE(server->form->WSocketServer1->ClientCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList{"All sessions"}, kWait);
        QVERIFY(!server->form->btDisconnect->isEnabled());
    }

    void aSessionEndingDuringAFileToAllStopsOnlyItsPart()
    {
        LoopbackPeer a, b, c;
        QVERIFY(connectAll({&a, &b, &c}));
        const std::string bytes = fileBytes(32 << 20);
        const QString path = writeFile("firmware.bin", bytes);
        QVERIFY(!path.isEmpty());
        server->form->serverSendField->sendFile(path);
        // Nobody reads yet: the file waits in the connections, then b goes.
        QTRY_VERIFY_WITH_TIMEOUT(sessionOf(b)->SendQueueBytes() > 0 || sessionOf(a)->SendQueueBytes() > 0, kWait);
        const QString bName = peerName(b);
        b.reset();
        QVERIFY(testsupport::readTogether({&a, &c}, [&] { return a.readAvailable() >= bytes.size() &&
                                                                  c.readAvailable() >= bytes.size(); }, 30000));
        QCOMPARE(a.receive(bytes.size()) == bytes, true);
        QCOMPARE(c.receive(bytes.size()) == bytes, true);
        QTRY_VERIFY_WITH_TIMEOUT(paneHas(server->pane(), sentToSomeLine("firmware.bin", "2 of 3", "32.0 MiB")), kWait);
        const QStringList bLines = server->pane().filter("Sending to " + bName + " stopped after ");
        QCOMPARE(bLines.size(), 1);
        QVERIFY2(bLines.first().endsWith(": the session ended; the send goes on to 2 sessions"), qPrintable(bLines.first()));
        QCOMPARE(server->pane().filter("Sending a file to 3 sessions").size(), 1);
        QCOMPARE(probe(a), kProbeReply);
        QCOMPARE(probe(c), kProbeReply);
    }

    void theOthersGetTheWholeFileWhenTheSlowestSessionEnds_data()
    {
        QTest::addColumn<SessionEnd>("end");
        QTest::addColumn<int>("sessions");
        QTest::newRow("its peer closes, of three") << SessionEnd::Close << 3;
        QTest::newRow("its peer sends a FIN, of three") << SessionEnd::Fin << 3;
        QTest::newRow("Disconnect on it, of three") << SessionEnd::Disconnect << 3;
        QTest::newRow("its peer closes, of two") << SessionEnd::Close << 2;
    }
    void theOthersGetTheWholeFileWhenTheSlowestSessionEnds()
    {
        QFETCH(SessionEnd, end);
        QFETCH(int, sessions);
        LoopbackPeer a, slow, c;
        QVERIFY(sessions == 3 ? connectAll({&a, &slow, &c}) : connectAll({&a, &slow}));
        const std::vector<LoopbackPeer*> readers = sessions == 3 ? std::vector<LoopbackPeer*>{&a, &c} : std::vector<LoopbackPeer*>{&a};
        stopTheSendClock();
        const std::string bytes = fileBytes(32 << 20);
        server->form->serverSendField->sendFile(writeFile("image.bin", bytes));
        // The slowest reads 1 MiB and then no more, while the others take all they are given, and
        // wait for it.
        QVERIFY(testsupport::readTogether({&a, &slow, &c}, [&] { return hadOfTheSend(slow) >= (1 << 20); }));
        QVERIFY(readUntilHeld(readers, {&slow}));
        QVERIFY(hadOfTheSend(a) < bytes.size());
        QVERIFY(acknowledgedAll({&a, &slow}));
        const std::uint64_t slowHad = hadOfTheSend(slow);
        const QString slowName = peerName(slow);
        switch (end) {
        case SessionEnd::Close: slow.closeNow(); break;
        case SessionEnd::Fin: slow.finishSending(); break;
        case SessionEnd::Disconnect:
            choose(2);
            server->form->btDisconnect->click();
            break;
        }
        // The others get the rest, whole and unchanged, and then only what answers them.
        QVERIFY(testsupport::readTogether(readers, [&] {
            return std::all_of(readers.begin(), readers.end(), [&](LoopbackPeer* peer) { return hadOfTheSend(*peer) >= bytes.size(); });
        }, 10000));
        for (LoopbackPeer* peer : readers) {
            const std::string got = peer->receive(bytes.size());
            QCOMPARE(got.size(), bytes.size());
            QCOMPARE(checksum(got), checksum(bytes));
        }
        const QString others = QString::number(sessions - 1);
        QTRY_VERIFY_WITH_TIMEOUT(paneHas(server->pane(), sentToSomeLine("image.bin", others + " of " + QString::number(sessions), "32.0 MiB")), kWait);
        QVERIFY2(server->pane().last().startsWith("Sent image.bin"), qPrintable(server->pane().join('\n')));
        checkStopLine(server->pane(), slowName, slowHad,
                      ": the session ended; the send goes on to " + others + (sessions == 2 ? " session" : " sessions"));
        for (LoopbackPeer* peer : readers)
            QCOMPARE(probe(*peer), kProbeReply);
    }

    void sessionsEndingTogetherEachGetTheirLine()
    {
        LoopbackPeer fast, b, c, d;
        QVERIFY(connectAll({&fast, &b, &c, &d}));
        stopTheSendClock();
        const std::string bytes = fileBytes(16 << 20);
        const QString path = writeFile("f16.bin", bytes);
        server->form->serverSendField->sendFile(path);
        // One reads 2 MiB, the others nothing; then none reads, and what waits holds the file back.
        QVERIFY(testsupport::readTogether({&fast}, [&] { return hadOfTheSend(fast) >= (2 << 20); }));
        QVERIFY(readUntilHeld({}, {&fast, &b, &c, &d}));
        QVERIFY(acknowledgedAll({&fast, &b, &c, &d}));
        const std::uint64_t fastHad = hadOfTheSend(fast), bHad = hadOfTheSend(b), cHad = hadOfTheSend(c),
                            dHad = hadOfTheSend(d);
        const QString fastName = peerName(fast), bName = peerName(b), cName = peerName(c), dName = peerName(d);

        // Two end at the same moment: each has its line, and the send goes on to the two left.
        b.closeNow();
        c.closeNow();
        QTRY_COMPARE_WITH_TIMEOUT(server->pane().filter(" stopped after ").size(), 2, kWait);
        const QString goesOnToTwo = ": the session ended; the send goes on to 2 sessions";
        QStringList pane = server->pane();
        {
            // The peers' names as they were: their sockets are gone.
            const QStringList lines = pane.filter(" stopped after ");
            if (acknowledgementsKnown)
                QCOMPARE(lines, (QStringList{"Sending to " + bName + " stopped after " + exactSize(bHad) + goesOnToTwo,
                                             "Sending to " + cName + " stopped after " + exactSize(cHad) + goesOnToTwo}));
        }
        QVERIFY(server->form->serverSendField->sendingFile());

        // Then the other two: their lines, and the send's last line says what it did as a whole.
        fast.closeNow();
        d.closeNow();
        const QString last = "Sending " + testsupport::shownPath(path) + " stopped: every session ended; the most any had was " +
                             exactSize(fastHad);
        QTRY_VERIFY_WITH_TIMEOUT(server->pane().filter(" stopped").size() == 5, kWait);
        pane = server->pane();
        QVERIFY2(pane.filter(" stopped").last() == last || !acknowledgementsKnown, qPrintable(pane.join('\n')));
        QVERIFY(pane.filter(" stopped").last().startsWith("Sending " + testsupport::shownPath(path) + " stopped: every session ended; the most any had was "));
        if (acknowledgementsKnown)
            QCOMPARE(pane.filter(" stopped after ").mid(2),
                     (QStringList{"Sending to " + fastName + " stopped after " + exactSize(fastHad) + ": the session ended",
                                  "Sending to " + dName + " stopped after " + exactSize(dHad) + ": the session ended"}));
        QVERIFY(!server->form->serverSendField->sendingFile());
    }

    void disconnectOnAllDuringAFileGivesEachSessionItsLine()
    {
        LoopbackPeer a, b, c;
        QVERIFY(connectAll({&a, &b, &c}));
        stopTheSendClock();
        const std::string bytes = fileBytes(16 << 20);
        const QString path = writeFile("f16.bin", bytes);
        server->form->serverSendField->sendFile(path);
        // a reads 1 MiB, then none reads.
        QVERIFY(testsupport::readTogether({&a}, [&] { return hadOfTheSend(a) >= (1 << 20); }));
        QVERIFY(readUntilHeld({}, {&a, &b, &c}));
        QVERIFY(acknowledgedAll({&a, &b, &c}));
        const std::uint64_t aHad = hadOfTheSend(a), bHad = hadOfTheSend(b), cHad = hadOfTheSend(c);
        choose(0);
        server->form->btDisconnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(!server->form->serverSendField->sendingFile(), kWait);
        const QStringList pane = server->pane();
        checkStopLine(pane, peerName(a), aHad, ": the session ended");
        checkStopLine(pane, peerName(b), bHad, ": the session ended");
        checkStopLine(pane, peerName(c), cHad, ": the session ended");
        const QString last = "Sending " + testsupport::shownPath(path) + " stopped: every session ended; the most any had was ";
        QVERIFY2(pane.filter(" stopped").last().startsWith(last), qPrintable(pane.join('\n')));
        if (acknowledgementsKnown)
            QCOMPARE(pane.filter(" stopped").last(), last + exactSize(std::max({aHad, bHad, cHad})));
    }

    void theRepeatGoesOnToTheOthersWhenTheSessionHoldingItUpEnds()
    {
        LoopbackPeer reader, slow;
        QVERIFY(connectAll({&reader, &slow}));
        stopTheSendClock();
        server->form->serverSendField->setClock([this] { return sendClock; });
        const std::string line = std::string(1000, 'r');
        server->form->txtSendSrv->setText(QString::fromStdString(line));
        server->form->serverSendField->startRepeat(std::chrono::milliseconds(1), 0);
        // Far more sends fall due than the slow one takes: it holds the repeat up while the
        // reader takes all it is given.
        sendClock += std::chrono::hours(1);
        QVERIFY(testsupport::readTogether({&reader}, [&] {
            return sessionOf(slow)->SendQueueBytes() > 0 && sessionOf(reader)->SendQueueBytes() == 0 &&
                   reader.arrived() == sessionOf(reader)->BytesHanded();
        }));
        reader.receiveFor(0);
        const QString slowName = peerName(slow);
        slow.closeNow();
        QTRY_VERIFY_WITH_TIMEOUT(server->pane().contains("Repeating to " + slowName + " stopped: the session ended; the send goes on to 1 session"), kWait);
        // The reader gets whole repeats again.
        const std::string more = reader.receive(3 * (line.size() + 2), kWait);
        QCOMPARE(more, line + "\r\n" + line + "\r\n" + line + "\r\n");
        QVERIFY(server->form->serverSendField->repeating());
        const QString readerName = peerName(reader);
        reader.closeNow();
        QTRY_VERIFY_WITH_TIMEOUT(!server->form->serverSendField->repeating(), kWait);
        const QStringList pane = server->pane();
        QVERIFY2(pane.contains("Repeating to " + readerName + " stopped: the session ended"), qPrintable(pane.join('\n')));
        const QString last = pane.filter("Repeat").last();
        QVERIFY2(last.startsWith("Repeat stopped after ") && last.endsWith(" sent: every session ended"), qPrintable(last));
    }

    void peersThatCloseWithTheWholeFileDidNotStopShort()
    {
        LoopbackPeer a, b;
        QVERIFY(connectAll({&a, &b}));
        const std::string bytes = fileBytes(1 << 20);
        server->form->serverSendField->sendFile(writeFile("small.bin", bytes));
        QVERIFY(testsupport::readTogether({&a, &b}, [&] { return a.readAvailable() >= bytes.size() &&
                                                                  b.readAvailable() >= bytes.size(); }));
        a.closeNow();
        b.closeNow();
        QTRY_VERIFY_WITH_TIMEOUT(paneHas(server->pane(), sentLine("small.bin: 1.0 MiB")), kWait);
        QVERIFY2(!paneHas(server->pane(), "Sending to "), qPrintable(server->pane().join('\n')));
    }

    void aSessionEndingDuringARepeatToAllStopsOnlyItsPart()
    {
        LoopbackPeer a, b;
        QVERIFY(connectAll({&a, &b}));
        server->form->txtSendSrv->setText("tick");
        server->form->serverSendField->startRepeat(std::chrono::milliseconds(5), 0);
        QCOMPARE(a.receive(12), std::string("tick\r\ntick\r\n"));
        const QString aName = peerName(a);
        a.reset();
        QTRY_VERIFY_WITH_TIMEOUT(
            server->pane().contains("Repeating to " + aName + " stopped: the session ended; the send goes on to 1 session"),
            kWait);
        QVERIFY(server->form->serverSendField->repeating());
        // b goes on getting whole repeats.
        const std::string more = b.receive(600);
        QCOMPARE(more.size(), std::size_t{600});
        QVERIFY(more.find("tick\r\n") != std::string::npos);
        server->form->serverSendField->stopRepeat();
        QVERIFY(server->pane().last().startsWith("Repeat stopped after "));
    }

    void aSessionThatNeverReadsIsDroppedAtTheBoundWhileTheOthersFinish()
    {
        LoopbackPeer a, b, stalled;
        QVERIFY(connectAll({&a, &b, &stalled}));
        // The bound made small, so that the test moves little; the clock stands still until moved.
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        server::SessionChannel& channel = server->form->ServerChannel();
        channel.setClock([&now] { return now; });
        channel.setMostQueued(std::size_t{4} << 20);
        const std::string bytes = fileBytes(24 << 20);
        const QString path = writeFile("big.bin", bytes);
        QVERIFY(!path.isEmpty());
        server->form->serverSendField->sendFile(path);

        // The two that read take what they are given; the one that does not holds the send up.
        TWSocketClient* slow = sessionOf(stalled);
        QVERIFY(testsupport::readTogether({&a, &b}, [&] { return slow->SendQueueBytes() >= sending::FileSend::kMostWaiting; }));
        QVERIFY(a.readAvailable() < bytes.size());
        QVERIFY(slow->SendQueueBytes() <= sending::FileSend::kMostWaiting + sending::FileSend::kChunk);
        QVERIFY(!paneHas(server->pane(), "Dropped "));

        // From now on time passes, 20 ms a look at the readers: taking nothing for a while, the one
        // that never reads no longer counts, the others go on, and it is dropped once more than the
        // bound waits for it.
        const QString slowName = peerName(stalled);
        QVERIFY(testsupport::readTogether({&a, &b}, [&] {
            now += std::chrono::milliseconds(20);
            return a.readAvailable() >= bytes.size() && b.readAvailable() >= bytes.size();
        }, 30000));
        QCOMPARE(a.receive(bytes.size()) == bytes, true);
        QCOMPARE(b.receive(bytes.size()) == bytes, true);
        QVERIFY(server->pane().contains("Dropped " + slowName +
                                        ": more than 4.0 MiB would wait to be sent to it; the send goes on to 2 sessions"));
        VORNIC_COMPARE_ENDING(stalled.waitForEnding(), Ending::Reset);
        QTRY_VERIFY_WITH_TIMEOUT(paneHas(server->pane(), sentToSomeLine("big.bin", "2 of 3", "24.0 MiB")), kWait);
    }

    void theProgramsOwnBoundDropsASessionThatNeverReads()
    {
        LoopbackPeer reader, stalled;
        QVERIFY(connectAll({&reader, &stalled}));
        server->form->ServerChannel().setClock([this] { return sendClock; });
        QByteArray expected;
        QString path;
        {
            const std::string bytes = fileBytes(std::size_t{96} << 20);
            expected = checksum(bytes);
            path = writeFile("f96.bin", bytes);
        }
        QVERIFY(!path.isEmpty());
        const QString stalledName = peerName(stalled);
        server->form->serverSendField->sendFile(path);
        // Time passes while the reader reads, 20 ms a look: the one that never reads soon no
        // longer holds the file up, and once more than the bound would wait for it, it is dropped.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        std::uint64_t got = 0;
        QVERIFY(testsupport::readTogether({&reader}, [&] {
            sendClock += std::chrono::milliseconds(20);
            const std::string piece = reader.receiveFor(0);
            hash.addData(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
            got += piece.size();
            return got >= (std::uint64_t{96} << 20);
        }, 15000));
        QCOMPARE(got, std::uint64_t{96} << 20);
        QCOMPARE(hash.result().toHex(), expected);
        QVERIFY2(server->pane().contains("Dropped " + stalledName +
                                         ": more than 64.0 MiB would wait to be sent to it; the send goes on to 1 session"),
                 qPrintable(server->pane().join('\n')));
        VORNIC_COMPARE_ENDING(stalled.waitForEnding(), Ending::Reset);
        QTRY_VERIFY_WITH_TIMEOUT(paneHas(server->pane(), sentToSomeLine("f96.bin", "1 of 2", "96.0 MiB")), kWait);
        // The drop is the dropped session's one line: no stop line of its own follows it.
        QCOMPARE(server->pane().filter(QRegularExpression("^Sending to " + QRegularExpression::escape(stalledName))),
                 QStringList{});
    }

    void progressSaysHowManyHaveTheWholeFileAndNeverRepeatsItself()
    {
        LoopbackPeer reader, stalled;
        QVERIFY(connectAll({&reader, &stalled}));
        server->form->ServerChannel().setClock([this] { return sendClock; });
        server->form->serverSendField->setClock([this] { return sendClock; });
        const std::string bytes = fileBytes(8 << 20);
        server->form->serverSendField->sendFile(writeFile("image.bin", bytes));
        const QString stalledName = peerName(stalled);
        // Time passes while the reader reads: the other never reads, soon no longer holds the
        // file up, and all of it is queued to it.
        QVERIFY(testsupport::readTogether({&reader}, [&] {
            sendClock += std::chrono::milliseconds(20);
            return reader.readAvailable() >= bytes.size();
        }, 10000));
        QCOMPARE(checksum(reader.receive(bytes.size())), checksum(bytes));
        if (!acknowledgementsKnown)
            QSKIP("Where the system does not tell what a peer has, the connections took the whole file.");
        const QString handed = "Sending image.bin: 8.0 MiB handed to the connections, waiting for the peers";
        QTRY_VERIFY_WITH_TIMEOUT(server->pane().contains(handed), kWait);
        // Five seconds pass, a second for each few looks: the lines say who has all of it and how
        // far the other is, never the same twice in a row, and nothing reads as if the file were
        // being sent again.
        const auto until = sendClock + std::chrono::seconds(5);
        QVERIFY(QTest::qWaitFor([&] {
            sendClock += std::chrono::milliseconds(100);
            return sendClock >= until;
        }, kWait));
        QVERIFY(acknowledgedAll({&stalled}));
        const QStringList pane = server->pane();
        const QStringList after = pane.mid(pane.indexOf(handed) + 1);
        QVERIFY2(!after.isEmpty(), qPrintable(pane.join('\n')));
        const QString spread = "Sending image.bin: 1 of 2 sessions has all 8.0 MiB; " + stalledName + " has ";
        for (qsizetype i = 0; i < after.size(); ++i) {
            QVERIFY2(after[i].startsWith(spread), qPrintable(after[i]));
            QVERIFY2(i == 0 || after[i] != after[i - 1], qPrintable(after.join('\n')));
        }
        QCOMPARE(after.last(), spread + exactSize(hadOfTheSend(stalled)).section(" (", 0, 0));
        QCOMPARE(checksum(stalled.receive(bytes.size(), 10000)), checksum(bytes));
        QTRY_VERIFY_WITH_TIMEOUT(paneHas(server->pane(), sentLine("image.bin: 8.0 MiB")), kWait);
        // Said once, also when the connections have taken what they held meanwhile.
        QCOMPARE(server->pane().count(handed), 1);
    }

    void answersWaitWhileAFileIsSentToTheSession()
    {
        LoopbackPeer peer;
        QVERIFY(connectAll({&peer}));
        const std::string bytes = fileBytes(8 << 20);
        const QString path = writeFile("image.bin", bytes);
        server->form->serverSendField->sendFile(path);
        QVERIFY(peer.send("time\r\n"));
        QTRY_VERIFY_WITH_TIMEOUT(server->pane().contains(received("time")), kWait);
        // The answer would have landed inside the file.
        QVERIFY(server->pane().contains("No answers to " + peerName(peer) + " while a file is being sent to it"));
        QCOMPARE(peer.receive(bytes.size(), 30000) == bytes, true);
        QTRY_VERIFY_WITH_TIMEOUT(paneHas(server->pane(), sentLine("image.bin: 8.0 MiB")), kWait);
        QCOMPARE(probe(peer), kProbeReply);
    }

    void answersGoOnceTheWholeFileIsQueuedWhileAnotherSessionStillWaits()
    {
        LoopbackPeer reader, stalled;
        QVERIFY(connectAll({&reader, &stalled}));
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        server->form->ServerChannel().setClock([&now] { return now; });
        const std::string bytes = fileBytes(8 << 20);
        server->form->serverSendField->sendFile(writeFile("image.bin", bytes));
        // Time passes while the reader reads: the one that never reads soon no longer holds the
        // file up, and all of it is queued to it.
        QVERIFY(testsupport::readTogether({&reader}, [&] {
            now += std::chrono::milliseconds(20);
            return reader.readAvailable() >= bytes.size();
        }, 30000));
        QCOMPARE(reader.receive(bytes.size()) == bytes, true);
        // The send still waits for the other; the reader's lines are answered, after the file.
        QVERIFY(server->form->serverSendField->sendingFile());
        QCOMPARE(probe(reader), kProbeReply);
        QVERIFY(!paneHas(server->pane(), "No answers to " + peerName(reader)));
        QCOMPARE(stalled.receive(bytes.size(), 30000) == bytes, true);
        QTRY_VERIFY_WITH_TIMEOUT(paneHas(server->pane(), sentLine("image.bin: 8.0 MiB")), kWait);
    }

    void eachWayOfAnsweringTheSameStream_data()
    {
        QTest::addColumn<AnswerMode>("mode");
        QTest::addColumn<QByteArray>("answers");
        // A command, an unknown line edited by a tab and a backspace (the tab counted from the start of
        // what arrived together: one blank), and two lines rules match.
        const QByteArray stream("time\r\na\tb\bc\r\nGET /x\r\nab\x01\x02" "cd\r\n");
        const QByteArray timeReply = QByteArray::fromStdString(kFixtureTimeText) + "\r\n";
        QTest::newRow("commands") << AnswerMode::Commands
                                  << QByteArray::fromStdString(kBanner) + timeReply + "Unknown command: 'a c'\r\n" +
                                         "Unknown command: 'GET /x'\r\nUnknown command: 'ab\x01\x02" "cd'\r\n";
        QTest::newRow("echo: the bytes as they came") << AnswerMode::Echo << stream;
        QTest::newRow("silent") << AnswerMode::Silent << QByteArray();
        QTest::newRow("rules") << AnswerMode::Rules << QByteArray("It is time\r\nHTTP/1.0 200 OK\r\n\r\n\x06");
    }
    void eachWayOfAnsweringTheSameStream()
    {
        QFETCH(AnswerMode, mode);
        QFETCH(QByteArray, answers);
        TTcpSrvForm& form = *server->form;
        form.Answers.mode = mode;
        QVERIFY(!form.Answers.rules.set({
            {LineMatch::Equals, "time", SendMode::Text, "It is time", SendMode::Text, LineEnd::CrLf},
            {LineMatch::StartsWith, "GET ", SendMode::Text, "HTTP/1.0 200 OK\\r\\n", SendMode::Escapes, LineEnd::CrLf},
            {LineMatch::Contains, "01 02", SendMode::Hex, "06", SendMode::Hex, LineEnd::None},
        }));
        LoopbackPeer peer;
        QVERIFY(peer.connectTo(server->port));
        QVERIFY(peer.send("time\r\na\tb\bc\r\nGET /x\r\nab\x01\x02" "cd\r\n"));
        // The pane shows the two control bytes as their pictures.
        const QStringList lines = {kConnected, received("time"), received("a c"), received("GET /x"),
                                   received(QString::fromUtf8("ab\u2401\u2402cd"))};
        QTRY_COMPARE_WITH_TIMEOUT(server->pane(), lines, kWait);
        // Back to the commands: the probe's reply is the next thing the peer gets, so the answers
        // before it were all there was.
        form.Answers.mode = AnswerMode::Commands;
        QCOMPARE(peer.receive(static_cast<std::size_t>(answers.size())), answers.toStdString());
        QCOMPARE(probe(peer), kProbeReply);
    }

    void theChoiceOfAnswersIsSaidInThePane()
    {
        TTcpSrvForm& form = *server->form;
        QVERIFY(form.Answers.rules.set({{LineMatch::Equals, "a", SendMode::Text, "b", SendMode::Text, LineEnd::CrLf}}) ==
                std::nullopt);
        form.btAnswersModeClick(AnswerMode::Echo);
        form.btAnswersModeClick(AnswerMode::Rules);
        form.btAnswersModeClick(AnswerMode::Silent);
        form.btAnswersModeClick(AnswerMode::Commands);
        QCOMPARE(server->pane(), (QStringList{"Answers: every byte sent back as it came", "Answers: by 1 rule",
                                              "Answers: none, not even the banner",
                                              "Answers: the commands exit, time, who and exception"}));
        // Listening again in another way says which.
        form.btAnswersModeClick(AnswerMode::Silent);
        form.chkListen->setChecked(false);
        form.DisplayMemo->clearPane();
        form.chkListen->setChecked(true);
        QCOMPARE(server->pane(), (QStringList{"Waiting for clients...", "Answers: none, not even the banner"}));
    }
};

QTEST_MAIN(TestServerSending)
#include "tst_server_sending.moc"
