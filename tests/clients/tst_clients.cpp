// "Client 1" and "Client 2" in the window, against raw loopback peers and against the window's
// own server: the box, the pane and the socket state after every event a client can meet.
#include "app/TcpSrvForm.h"
#include "support/LoopbackPeer.h"
#include "support/RawKeepAlive.h"
#include "support/RawListener.h"
#include "net/InetAddrText.h"
#include "net/TWSocket.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTime>

#include <cerrno>
#include <memory>

namespace {

using testsupport::LoopbackPeer;
using testsupport::RawListener;

// Milliseconds. The QTRY macros return as soon as their condition holds, so this bounds a failing
// wait and does not slow a passing one.
constexpr int kWait = 5000;

// What can happen to Client 1 once it is connected. connectedRows_data has a row for each value
// and the switch in connectedRows carries it out; a new value needs both, since a row without a
// case would only check that nothing happened.
enum class ConnectedEvent {
    BytesWhole,
    BytesInPieces,
    ZeroByte,
    Return,
    ReturnTwiceOnEmptyField,
    PeerClosesBytesUnread,
    PeerClosesNothingUnread,
    PeerResets,
    UserClears,
    WriteFindsReset,
};

// What can happen while Client 1's attempt is still under way. For UserClears and Return the
// attempt has to stay unanswered until the test has acted, which connectingRows arranges with a
// full listen queue.
enum class ConnectingEvent { Succeeds, Refused, UserClears, Return };

}  // namespace

// addColumn and QFETCH carry these types in a QVariant, which needs them declared as metatypes.
// The macro specialises a Qt template and so must stand at global scope: that is why the unnamed
// namespace closes above and opens again below.
Q_DECLARE_METATYPE(ConnectedEvent)
Q_DECLARE_METATYPE(ConnectingEvent)
Q_DECLARE_METATYPE(TSocketState)

namespace {

// Qt Test runs init() and cleanup() around each test function, and around each row of one with
// data, so every row gets a new window, empty panes and closed sockets. The _data slots run
// outside that pair and must not touch the members.
class Clients : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ErrorBoxCapture> errorBox;
    std::unique_ptr<TTcpSrvForm> form;
    // Stays null in tests that need no raw peer, or that keep a listener of their own as a local.
    std::unique_ptr<RawListener> listener;
    std::unique_ptr<LoopbackPeer> peer;
    // Names the clients' lookup hook was asked for, in order. An empty list shows that a host text
    // was settled without a resolver.
    QStringList hostLookups;

    QString pane1() { return form->mClient1->text(); }

    // The fields must be filled first, because ticking the box starts the attempt with what they
    // hold at that moment. The box has to be clear beforehand: setChecked on a ticked box changes
    // nothing and so signals nothing.
    void tick1(const QString& host, const QString& port)
    {
        form->txtIPC1->setText(host);
        form->txtPortC1->setText(port);
        form->chkC1->setChecked(true);
    }

    // Leaves Client 1 connected with exactly one line in its pane. The accept alone would not do:
    // the system completes a connection before the window has handled its own connect event, so
    // the wait for the pane text is what makes State() and the pane settled for the caller.
    void connect1ToPeer()
    {
        listener = std::make_unique<RawListener>();
        tick1("127.0.0.1", QString::number(listener->port()));
        peer = std::make_unique<LoopbackPeer>(listener->accept());
        QVERIFY(peer->valid());
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), QString("Client 1 connected\n"), kWait);
    }

    // Goes through a real key event on the field, not through a handler, so the tests also cover
    // that the window takes the key before the field does.
    void pressReturn1() { QTest::keyClick(form->txtSend1, Qt::Key_Return); }

private slots:
    void init()
    {
        // The capture must exist before the window does, so that a box raised while the window is
        // being built is caught as well.
        errorBox = std::make_unique<testsupport::ErrorBoxCapture>();
        form = std::make_unique<TTcpSrvForm>();
        // Only "localhost" is really looked up; any other name is unknown without asking
        // anyone, so no test ever reaches past this machine.
        hostLookups.clear();
        for (TWSocket* client : {form->sC1, form->sC2}) {
            // A copy, taken before the hook is replaced on the next line. The new function calls
            // it for "localhost"; reading the member again at that point would make it call
            // itself.
            auto systemLookup = client->Lookups.host;
            client->Lookups.host = [this, systemLookup](const std::string& name) {
                hostLookups << QString::fromStdString(name);
                // No addresses and error 11001, which the pane shows as "no address for this name
                // (11001)". The answer comes at once, so a test with an unknown host can compare
                // the pane without waiting.
                return name == "localhost" ? systemLookup(name) : net::HostLookup{{}, 11001};
            };
        }
    }

    void cleanup()
    {
        // The window goes first, while the far ends still exist, and the captured boxes are
        // compared after that, so a box raised by the window's destruction fails the test too.
        form.reset();
        peer.reset();
        listener.reset();
        // No failure of a client reaches the user as a box.
        QCOMPARE(errorBox->texts(), std::vector<std::string>{});
        errorBox.reset();
    }

    // The pane texts follow two rules. CR LF in the bytes shows as one line end, and an entry adds
    // a line end of its own: "OK\r\n" in one read gives "OK\n\n", while "O" and then "K\r\n" give
    // "O\n" and "K\n\n".
    void connectedRows_data()
    {
        QTest::addColumn<ConnectedEvent>("event");
        QTest::addColumn<QString>("paneAfter");  // below "Client 1 connected"
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("peerReceives");
        using E = ConnectedEvent;
        QTest::newRow("bytes arrive whole") << E::BytesWhole << "OK\n\n" << true << "";
        QTest::newRow("bytes arrive in pieces") << E::BytesInPieces << "O\nK\n\n" << true << "";
        // The zero byte drops "cd" and the entry's own line end with it, so the pane stands at
        // "ab" until the next entry, which begins on a new line.
        QTest::newRow("zero byte cuts the entry") << E::ZeroByte << "ab\nnext" << true << "";
        QTest::newRow("Return sends text and CR LF") << E::Return << "" << true << "time\r\n";
        QTest::newRow("Return twice, empty field") << E::ReturnTwiceOnEmptyField << "" << true << "\r\n\r\n";
        // The last bytes make the final entry and the close adds nothing to it. With nothing
        // unread, as in the next row, the close leaves one empty entry, a bare line end.
        QTest::newRow("peer closes, bytes unread") << E::PeerClosesBytesUnread << "bye\n\n" << false << "";
        QTest::newRow("peer closes, nothing unread") << E::PeerClosesNothingUnread << "\n" << false << "";
        // The peer's end, a reset too, is no failure of the client's.
        QTest::newRow("peer resets") << E::PeerResets << "\n" << false << "";
        // An end from the user's side leaves no empty entry, unlike the peer's close or reset
        // above.
        QTest::newRow("user clears the box") << E::UserClears << "" << false << "";
        QTest::newRow("write finds the connection reset") << E::WriteFindsReset << "" << false << "";
    }

    // Connects, brings the event about, then checks pane, box, socket state and what the peer got.
    // Cases made of two sends wait for the pane between them; the final checks are shared by all
    // rows.
    void connectedRows()
    {
        QFETCH(ConnectedEvent, event);
        QFETCH(QString, paneAfter);
        QFETCH(bool, ticked);
        QFETCH(QString, peerReceives);
        connect1ToPeer();
        switch (event) {
        case ConnectedEvent::BytesWhole:
            QVERIFY(peer->send("OK\r\n"));
            break;
        case ConnectedEvent::BytesInPieces:
            QVERIFY(peer->send("O"));
            // Without this wait TCP may hand over both pieces in one read, and the pane would show
            // "OK\n\n" as in the row for whole bytes.
            QTRY_COMPARE_WITH_TIMEOUT(pane1(), QString("Client 1 connected\nO\n"), kWait);
            QVERIFY(peer->send("K\r\n"));
            break;
        case ConnectedEvent::ZeroByte:
            // The length is given because a std::string made from the bare literal would stop at
            // the zero byte: five bytes go out, a, b, zero, c and d.
            QVERIFY(peer->send(std::string("ab\0cd", 5)));
            QTRY_COMPARE_WITH_TIMEOUT(pane1(), QString("Client 1 connected\nab"), kWait);
            QVERIFY(peer->send("next"));
            break;
        case ConnectedEvent::Return:
            QTest::keyClicks(form->txtSend1, "time");
            pressReturn1();
            // Sending leaves the text in the field, so a further Return would send it again.
            QCOMPARE(form->txtSend1->text(), QString("time"));
            break;
        case ConnectedEvent::ReturnTwiceOnEmptyField:
            pressReturn1();
            pressReturn1();
            break;
        case ConnectedEvent::PeerClosesBytesUnread:
            QVERIFY(peer->send("bye\r\n"));
            // Closed straight after the send, with no wait for the pane, so that the bytes are
            // still to be read when the end arrives.
            peer->closeNow();
            break;
        case ConnectedEvent::PeerClosesNothingUnread:
            peer->closeNow();
            break;
        case ConnectedEvent::PeerResets:
            peer->reset();
            break;
        case ConnectedEvent::UserClears:
            form->chkC1->setChecked(false);
            // Clearing the box drops the connection hard: the peer must see a reset, not an
            // orderly end of the stream.
            VORNIC_COMPARE_ENDING(peer->waitForEnding(), LoopbackPeer::Ending::Reset);
            break;
        case ConnectedEvent::WriteFindsReset:
            peer->reset();
            // Pressed directly after the reset, with no wait for the window to notice it, so that
            // it is the write that runs into the dead connection. The row expects no empty entry
            // and no error line, just the box clearing itself.
            pressReturn1();
            break;
        }
        // Pane and box may change in different turns of the event loop, so both are waited for.
        // The state is then compared once: for these events a ticked box goes with a connected
        // socket and a clear one with a closed socket.
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), "Client 1 connected\n" + paneAfter, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(form->chkC1->isChecked(), ticked, kWait);
        QCOMPARE(form->sC1->State(), ticked ? wsConnected : wsClosed);
        // Rows that expect no bytes skip the read; in several of them the peer has closed or reset
        // its connection above.
        if (!peerReceives.isEmpty())
            QCOMPARE(QString::fromStdString(peer->receive(peerReceives.size())), peerReceives);
        // Nothing more arrives afterwards.
        QCoreApplication::processEvents();
        // The wait above ends at the first match, so a surplus entry, such as a second empty one
        // for the same close, would slip past it. This second comparison catches that.
        QCOMPARE(pane1(), "Client 1 connected\n" + paneAfter);
    }

    void connectingRows_data()
    {
        QTest::addColumn<ConnectingEvent>("event");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<TSocketState>("state");
        using E = ConnectingEvent;
        QTest::newRow("attempt succeeds") << E::Succeeds << "Client 1 connected\n" << true << wsConnected;
        // A refusal that arrives during the attempt clears the box by itself. A start that fails
        // before any attempt leaves it ticked, as failedStartKeepsBoxTickedUntilCleared shows.
        QTest::newRow("attempt refused") << E::Refused << "Client 1 error\nconnection refused (10061)\n" << false << wsClosed;
        QTest::newRow("user clears the box") << E::UserClears << "" << false << wsClosed;
        // Return during the attempt gives it up: the socket ends closed, yet the box stays ticked
        // until the user clears it.
        QTest::newRow("Return") << E::Return << "Client 1 error\nsocket is not connected (10057)\n" << true << wsClosed;
    }

    // Acts on an attempt before the event loop can finish it. The two pending rows then go on to
    // prove that the abandoned attempt is really gone and that the same box can connect
    // afterwards.
    void connectingRows()
    {
        QFETCH(ConnectingEvent, event);
        QFETCH(QString, pane);
        QFETCH(bool, ticked);
        QFETCH(TSocketState, state);
        testsupport::RefusingPort refusing;
        // A backlog of 5 lets the attempt succeed. With 0 the queue holds next to nothing, so
        // fillQueue can block it for the pending rows; the refused row does not use this listener.
        listener = std::make_unique<RawListener>(event == ConnectingEvent::Succeeds ? 5 : 0);
        // A full listen queue leaves the attempt pending as long as the test needs.
        const bool pending = event == ConnectingEvent::UserClears || event == ConnectingEvent::Return;
        if (pending)
            listener->fillQueue();
        tick1("127.0.0.1", QString::number(event == ConnectingEvent::Refused ? refusing.port() : listener->port()));
        // Compared without waiting: connecting is asynchronous, so even a refusal on loopback is
        // not known to the window until the event loop turns.
        QCOMPARE(form->sC1->State(), wsConnecting);
        if (event == ConnectingEvent::UserClears)
            form->chkC1->setChecked(false);
        if (event == ConnectingEvent::Return)
            pressReturn1();
        // For the row where the user clears the box, the state and the empty pane may match at
        // once; the accepts further down are what show that nothing follows later.
        QTRY_COMPARE_WITH_TIMEOUT(form->sC1->State(), state, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), pane, kWait);
        QCOMPARE(form->chkC1->isChecked(), ticked);
        if (!pending)
            return;
        // The abandoned attempt never completes: with room in the queue, only our own filler
        // was there to accept, and no "connected" follows.
        QVERIFY(LoopbackPeer(listener->accept(0)).valid());
        // The accept above took the filler out of the queue and so made room. Had the abandoned
        // attempt still been alive, it could have got in here.
        QCOMPARE(listener->accept(0), testsupport::kNoRawSocket);
        QCoreApplication::processEvents();
        QCOMPARE(pane1(), pane);
        // Clearing and ticking again starts over and connects.
        form->chkC1->setChecked(false);
        QCOMPARE(pane1(), pane);
        // Host and port are still in their fields. The pane keeps its earlier text, so the new
        // line is expected below it, after the error line in the Return row.
        form->chkC1->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), pane + "Client 1 connected\n", kWait);
    }

    // How the connection ended, as its close code tells: the peer's ends stay as they always were;
    // one the system made says why.
    void closeCodesThatAreLogged_data()
    {
        // Winsock's numbers, on Linux too. 0, 10054 and 10053 are ends from the peer's side and
        // add no line; the other two are given as an error with text and number.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("paneAfter");  // below "Client 1 connected"
        QTest::newRow("FIN") << 0 << "";
        QTest::newRow("reset") << 10054 << "";
        QTest::newRow("reset after the peer's FIN") << 10053 << "";
        QTest::newRow("keep-alive probes unanswered") << 10060 << "Client 1 error\nconnection timed out (10060)\n";
        QTest::newRow("Winsock's keep-alive end") << 10052 << "Client 1 error\nnetwork dropped connection on reset (10052)\n";
    }

    // Calls the window's close handler directly on a live connection, so that codes a loopback
    // peer cannot readily bring about can be tried. The empty entry of a real close is missing
    // from the expected text, as no end of stream was read.
    void closeCodesThatAreLogged()
    {
        QFETCH(int, code);
        QFETCH(QString, paneAfter);
        connect1ToPeer();
        form->sC1SessionClosed(*form->sC1, static_cast<std::uint16_t>(code));
        QCOMPARE(pane1(), "Client 1 connected\n" + paneAfter);
        // The peer has not closed, so it is the handler itself that must clear the box and close
        // the socket, before it returns.
        QVERIFY(!form->chkC1->isChecked());
        QCOMPARE(form->sC1->State(), wsClosed);
    }

#ifndef _WIN32
    // A board whose power is pulled, as its socket that drops every segment stands for: the
    // probes go unanswered and the system ends the connection. Not under wine: the socket filter
    // is Linux's, and a Windows program cannot attach one.
    void aBoardThatStopsAnsweringIsLoggedWithTheReason()
    {
        // The times are set before the connection is made, and are short enough for the system to
        // give up within the 10 seconds allowed below.
        form->sC1->SetKeepAliveTimes({1, 1, 1});
        form->sC1->SetKeepAlive(true);
        connect1ToPeer();
        // The filter goes on once the connection stands; a peer that dropped every segment earlier
        // could not have finished the handshake.
        QVERIFY(testsupport::rawSilence(peer->fd()));
        QTRY_COMPARE_WITH_TIMEOUT(form->chkC1->isChecked(), false, 10000);
        // The empty entry of a connection that ended with nothing unread, then why.
        QCOMPARE(pane1(), QString("Client 1 connected\n\nClient 1 error\nconnection timed out (10060)\n"));
        QCOMPARE(form->sC1->State(), wsClosed);
    }
#endif

    void returnWithBoxClearIsConsumedAndDoesNothing()
    {
        // QLineEdit emits returnPressed from its own key handling. A count of 0 therefore means
        // that the window consumed the key before the field saw it.
        QSignalSpy fieldGotReturn(form->txtSend1, &QLineEdit::returnPressed);
        form->txtSend1->setText("text");
        pressReturn1();
        QCOMPARE(fieldGotReturn.count(), 0);
        QCOMPARE(form->txtSend1->text(), QString("text"));
        QCOMPARE(pane1(), QString());
        QCOMPARE(form->sC1->State(), wsClosed);
    }

    // The name fails in the lookup hook, so no attempt starts. The box stays ticked over a closed
    // socket, a state in which Return reports 10057 and clearing the box adds no line.
    void failedStartKeepsBoxTickedUntilCleared()
    {
        tick1("no.such.host", "5000");
        const QString failed = "Client 1 error\nno address for this name (11001)\n";
        const QString returned = "Client 1 error\nsocket is not connected (10057)\n";
        QCOMPARE(pane1(), failed);
        QVERIFY(form->chkC1->isChecked());
        QCOMPARE(form->sC1->State(), wsClosed);
        // Each Return gives the error line again, and the field still receives nothing.
        QSignalSpy fieldGotReturn(form->txtSend1, &QLineEdit::returnPressed);
        pressReturn1();
        pressReturn1();
        QCOMPARE(pane1(), failed + returned + returned);
        QCOMPARE(fieldGotReturn.count(), 0);
        form->chkC1->setChecked(false);
        QCOMPARE(pane1(), failed + returned + returned);
        QCOMPARE(form->sC1->State(), wsClosed);
    }

    // The port is judged before the host. Rows with a bad or blank port therefore expect one error
    // and an empty lookup list, even where the host is unusable too.
    void portAndHostRules_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");  // "PORT" stands for the listening port
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QStringList>("lookups");
        // The leading digits count and the rest is dropped: with the listener at 40123 the field
        // holds "40123abc" and the client connects to 40123.
        QTest::newRow("digits followed by letters")
            << "127.0.0.1" << "PORTabc" << "Client 1 connected\n" << QStringList{};
        // Blanks and tabs around both texts are cut before use; the recorded lookup is "localhost"
        // without them.
        QTest::newRow("blanks around localhost")
            << "  localhost\t " << " PORT " << "Client 1 connected\n" << QStringList{"localhost"};
        QTest::newRow("both empty: one error") << "" << "  " << "Client 1 error\nno port given\n" << QStringList{};
        QTest::newRow("bad port, unresolvable host: one error, no lookup")
            << "no.such.host" << "nosuchservicename"
            << "Client 1 error\nno service named 'nosuchservicename' (11004)\n" << QStringList{};
        // One above the largest port. Cut to 16 bits it would become 0, so it has to be refused as
        // text.
        QTest::newRow("number beyond the last port")
            << "127.0.0.1" << "65536" << "Client 1 error\nthe port '65536' is above 65535\n" << QStringList{};
    }

    void portAndHostRules()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, pane);
        QFETCH(QStringList, lookups);
        listener = std::make_unique<RawListener>();
        // Rows without "PORT" pass through unchanged. The listener is made for every row, as its
        // number is needed here.
        tick1(host, port.replace("PORT", QString::number(listener->port())));
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), pane, kWait);
        QCOMPARE(hostLookups, lookups);
    }

    // The same texts are run against both clients, with the client's number in the row name to
    // tell the rows apart.
    void textsThatCanBeNoNameAreRefusedAtOnce_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("reason");
        for (const int client : {1, 2}) {
            QTest::addRow("Client %d: '::' twice", client) << client << "1::2::3" << "not an IPv6 address: '::' more than once";
            QTest::addRow("Client %d: '[' alone", client) << client << "[::1" << "a '[' without its ']'";
            QTest::addRow("Client %d: ']' alone", client) << client << "::1]" << "a ']' without its '['";
            QTest::addRow("Client %d: zone too long", client)
                << client << "fe80::1%" + QString(300, 'z') << "no interface has a name of 300 characters";
            QTest::addRow("Client %d: five parts", client) << client << "1.2.3.4.5" << "not an IPv4 address: 5 parts, at most 4";
            QTest::addRow("Client %d: port in brackets", client) << client << "[::1]:6001" << "the port goes in the Port field";
            QTest::addRow("Client %d: port after a name", client)
                << client << "localhost:6001" << "the port goes in the Port field";
        }
        // The machine has no interface of that name (at most 15 characters, and none is named so).
        QTest::newRow("Client 2: unknown zone") << 2 << "fe80::1%nosuch" << "no interface named 'nosuch'";
    }

    // Picks the widgets of the client under test, ticks its box once and expects the refusal
    // before setChecked returns, hence plain comparisons without a wait.
    void textsThatCanBeNoNameAreRefusedAtOnce()
    {
        QFETCH(int, client);
        QFETCH(QString, host);
        QFETCH(QString, reason);
        // Something listens at the port the text names, and at the one in the Port field.
        RawListener inText(5, AF_INET6);
        listener = std::make_unique<RawListener>(5, AF_INET6);
        // The row's 6001 stands for the port of inText. A client that split the text and connected
        // there would be found by that listener's accept below, and one that ignored the port in
        // the text by the other's.
        host.replace("6001", QString::number(inText.port()));
        QLineEdit* address = client == 1 ? form->txtIPC1 : form->txtIPC2;
        QLineEdit* port = client == 1 ? form->txtPortC1 : form->txtPortC2;
        QCheckBox* box = client == 1 ? form->chkC1 : form->chkC2;
        panes::LogPane* pane = client == 1 ? form->mClient1 : form->mClient2;
        address->setText(host);
        port->setText(QString::number(listener->port()));
        box->setChecked(true);
        // At once, without asking the resolver, with the reason below the line there always was.
        const QString name = client == 1 ? "Client 1" : "Client 2";
        QCOMPARE(pane->text(), name + " error\n" + reason + "\n");
        QCOMPARE(hostLookups, QStringList{});
        QCOMPARE((client == 1 ? form->sC1 : form->sC2)->State(), wsClosed);
        QCOMPARE(inText.accept(0), testsupport::kNoRawSocket);
        QCOMPARE(listener->accept(0), testsupport::kNoRawSocket);
    }

    void anIpv6AddressOrANameOfBothFamiliesConnects_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("peerFamily");
        QTest::newRow("::1") << "::1" << AF_INET6;
        QTest::newRow("[::1]") << "[::1]" << AF_INET6;
        // localhost as Debian's hosts file gives it, ::1 first; the peer on either address.
        QTest::newRow("localhost, peer on ::1") << "localhost" << AF_INET6;
        // The first address, ::1, refuses here, so the client has to go on to the second one to
        // connect.
        QTest::newRow("localhost, peer on 127.0.0.1") << "localhost" << AF_INET;
    }

    void anIpv6AddressOrANameOfBothFamiliesConnects()
    {
        QFETCH(QString, host);
        QFETCH(int, peerFamily);
        // Nothing at the other address, at the same port: its attempt is refused.
        const int otherFamily = peerFamily == AF_INET6 ? AF_INET : AF_INET6;
        listener = std::make_unique<RawListener>(5, peerFamily);
        // The port must be free in the other family as well, or something else could answer there.
        // Up to 19 more listeners are tried; each new one is made before the old one goes, so the
        // old number is still taken meanwhile.
        for (int tries = 1; tries < 20 && !testsupport::loopbackPortFree(otherFamily, listener->port()); ++tries)
            listener = std::make_unique<RawListener>(5, peerFamily);
        const testsupport::RefusingPort other(otherFamily, listener->port());
        form->sC1->Lookups.host = [this](const std::string& name) {
            hostLookups << QString::fromStdString(name);
            return net::HostLookup{{*net::parseIpv6("::1"), net::IpAddress::ipv4(0x7F000001)}, 0};
        };
        tick1(host, QString::number(listener->port()));
        peer = std::make_unique<LoopbackPeer>(listener->accept());
        QVERIFY(peer->valid());
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), QString("Client 1 connected\n"), kWait);
        // Address texts, bracketed or not, must not reach the lookup; the name must reach it
        // exactly once, though it has two addresses to try.
        QCOMPARE(hostLookups, host == "localhost" ? QStringList{"localhost"} : QStringList{});
        QVERIFY(peer->send("OK\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), QString("Client 1 connected\nOK\n\n"), kWait);
    }

    // Both clients talk to the server in the same window, so one event loop serves both ends.
    // Client 2 asks first and Client 1 leaves afterwards, which lets each step show that the other
    // client is untouched.
    void bothClientsAgainstOwnServer()
    {
        // Port 0 lets the system choose a free one, and ListeningPort() tells which. It would
        // still be 0 had listening failed.
        form->txtPort->setText("0");
        form->chkListen->setChecked(true);
        const QString port = QString::number(form->WSocketServer1->ListeningPort());
        QVERIFY(port != "0");
        tick1("127.0.0.1", port);
        form->txtIPC2->setText("127.0.0.1");
        form->txtPortC2->setText(port);
        form->chkC2->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), QString("Client 1 connected\nWelcome to Vornic\n\n"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(form->mClient2->text(), QString("Client 2 connected\nWelcome to Vornic\n\n"), kWait);
        // Each reply reaches only the client that asked.
        QTest::keyClicks(form->txtSend2, "nonsense");
        QTest::keyClick(form->txtSend2, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(form->mClient2->text(),
                                  QString("Client 2 connected\nWelcome to Vornic\n\nUnknown command: 'nonsense'\n\n"),
                                  kWait);
        // "exit" ends Client 1's session only: one empty entry, and its box clears by itself.
        QTest::keyClicks(form->txtSend1, "exit");
        pressReturn1();
        QTRY_COMPARE_WITH_TIMEOUT(form->chkC1->isChecked(), false, kWait);
        // The last line end is the empty entry for the server's close; the two before it belong to
        // the welcome line.
        QCOMPARE(pane1(), QString("Client 1 connected\nWelcome to Vornic\n\n\n"));
        QCOMPARE(form->sC1->State(), wsClosed);
        QCOMPARE(form->sC2->State(), wsConnected);
        QVERIFY(form->chkC2->isChecked());
    }

    void logIsTheStreamTheClientReceived()
    {
        // However the bytes are cut into reads, the log holds them as sent, and nothing else:
        // not the client's own lines, not a line end per read, not the peer's close.
        QTemporaryDir dir;
        const QString log = dir.filePath("client1.log");
        // Started before the connection, so that "Client 1 connected" would be in the file if the
        // pane logged its own lines.
        form->mClient1->startLog(log, false);
        connect1ToPeer();
        std::string sent;
        for (int i = 0; i < 200; ++i)
            sent += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "");
        // One line of 1 MiB, far longer than a piece sent below, so it is bound to be spread over
        // several reads.
        sent += std::string(1 << 20, 'L') + "\r\n";
        // Nine bytes with the length given: "hello", CR, LF, a zero byte and 0xFF. The pane cuts
        // its text at a zero byte; the log must not.
        sent += std::string("hello\r\n\0\xff", 9);
        // Pieces of 4093 bytes fall anywhere in the lines, not at their ends.
        for (std::size_t at = 0; at < sent.size(); at += 4093)
            QVERIFY(peer->send(sent.substr(at, 4093)));
        peer->closeNow();
        // The box clears once the window has met the end of the stream, which comes after all the
        // bytes, so the log can be stopped then.
        QTRY_COMPARE_WITH_TIMEOUT(form->chkC1->isChecked(), false, kWait);
        form->mClient1->stopLog();
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A wrong length fails here with two plain numbers; the contents are compared with
        // QVERIFY, which does not print the arrays of over 1 MB.
        QCOMPARE(bytes.size(), qsizetype(sent.size()));
        QVERIFY(bytes == QByteArray::fromStdString(sent));
    }

    void readsShowInTheViewChosen_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<bool>("stamps");
        QTest::addColumn<QString>("shown");  // below "Client 1 connected"
        // Six bytes take 17 characters in hex, and 33 blanks bring the text column to position 50.
        // CR, LF and the zero byte show as dots there, and the zero does not cut the entry as it
        // does in the text view.
        QTest::newRow("hex view") << true << false << "4F 4B 0D 0A 00 78" + QString(33, ' ') + "OK...x\n";
        // Outside the hex view the zero byte cuts "x" and the entry's own line end, so the single
        // line end here is that of the CR LF.
        QTest::newRow("time stamps") << false << true << "09:15:00.250 OK\n";
        QTest::newRow("both") << true << true << "09:15:00.250 4F 4B 0D 0A 00 78" + QString(33, ' ') + "OK...x\n";
    }

    void readsShowInTheViewChosen()
    {
        QFETCH(bool, hex);
        QFETCH(bool, stamps);
        QFETCH(QString, shown);
        connect1ToPeer();
        // Clock and view are set after connecting, so the "Client 1 connected" line stays as it
        // was, without a stamp. The fixed time makes the stamp comparable.
        form->mClient1->setClock([] { return QTime(9, 15, 0, 250); });
        form->mClient1->setHexView(hex);
        form->mClient1->setTimeStamps(stamps);
        QVERIFY(peer->send(std::string("OK\r\n\0x", 6)));
        QTRY_COMPARE_WITH_TIMEOUT(pane1(), QString("Client 1 connected\n") + shown, kWait);
    }

    // Destroys the window with Client 1 connected and Client 2 still connecting. That it happens
    // without an error box is checked in cleanup(), whose own reset of the window then does
    // nothing.
    void destroyingTheWindowClosesQuietly()
    {
        connect1ToPeer();
        // A local, so it outlives the window destroyed below and keeps Client 2's attempt
        // unanswered up to that point.
        RawListener unanswered(0);
        unanswered.fillQueue();
        form->txtIPC2->setText("127.0.0.1");
        form->txtPortC2->setText(QString::number(unanswered.port()));
        form->chkC2->setChecked(true);
        QCOMPARE(form->sC2->State(), wsConnecting);
        // Nothing unread, which would make Linux reset the connection whatever the linger setting.
        form.reset();
        VORNIC_COMPARE_ENDING(peer->waitForEnding(), LoopbackPeer::Ending::Reset);
    }
};

}  // namespace

// Supplies main() with the application object the widgets need. The .moc include after it must
// stay below the class, as the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(Clients)
#include "tst_clients.moc"
