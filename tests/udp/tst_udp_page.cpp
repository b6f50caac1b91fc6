// The "UDP" page of the window as a user drives it: "Setup UDP", "Send" and the pane of
// received datagrams, against a raw POSIX socket on loopback.
#include "app/TcpSrvForm.h"
#include "net/SocketError.h"
#include "net/TNMUDP.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/PaneLines.h"
#include "support/RawUdpPeer.h"
#include "text/FieldText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace std::string_literals;

using testsupport::paneLines;

namespace {

// The port is filled in first and the data last, so a percent sign in the data is not taken for a
// place marker.
QString lineFrom(const RawUdpPeer& peer, const QString& data)
{
    return QStringLiteral("127.0.0.1, Port %1[%2]").arg(peer.port()).arg(data);
}

}  // namespace

class TestUdpPage : public QObject {
    Q_OBJECT

    std::unique_ptr<TTcpSrvForm> form;
    std::unique_ptr<testsupport::ErrorBoxCapture> errors;

    // A helper the tests call themselves, not a hook of Qt Test: it fills the three fields and
    // presses the setup button.
    void setUp(const QString& remoteHost, const QString& remotePort, const QString& localPort)
    {
        form->txtUDPIP->setText(remoteHost);
        form->txtUDPport->setText(remotePort);
        form->txtUDPportC->setText(localPort);
        form->Button3->click();
    }
    // Holds every message since init(), so comparing the whole list also proves that no other box
    // appeared.
    std::vector<std::string> shown() const { return errors->texts(); }

private slots:
    void init()
    {
        // The capture exists before the form and outlives it in cleanup(), so a box raised while
        // the form is built or destroyed is caught too.
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
        form = std::make_unique<TTcpSrvForm>();
    }
    void cleanup()
    {
        form.reset();
        errors.reset();
    }

    void sendBeforeSetupHasNoRemoteAddress()
    {
        form->btSend->click();
        QCOMPARE(shown(), std::vector<std::string>{"Null Remote Address."});
    }

    void pointedAtItselfShowsItsOwnDatagram()
    {
        const QString port = QString::number(freeUdpPort());
        // Remote and local port are the same, so the form receives what it sends. "Hello" is the
        // text the form starts with.
        setUp("127.0.0.1", port, port);
        form->btSend->click();
        QTRY_COMPARE_WITH_TIMEOUT(paneLines(form->mUDP), QStringList{"127.0.0.1, Port " + port + "[Hello]"}, 5000);
        QCOMPARE(shown(), std::vector<std::string>{});
    }

    void pointedAtItselfOverIpv6ShowsItsOwnDatagram()
    {
        const QString port = QString::number(freeUdpPort());
        setUp("::1", port, port);
        form->btSend->click();
        QTRY_COMPARE_WITH_TIMEOUT(paneLines(form->mUDP), QStringList{"::1, Port " + port + "[Hello]"}, 5000);
        QCOMPARE(shown(), std::vector<std::string>{});
    }

    void setupTakesTheFieldsAndEditsWaitForTheNextSetup()
    {
        RawUdpPeer peer;
        const std::uint16_t local = freeUdpPort();
        // Uses the other accepted spellings: a short address, the port in hex ("$1388" for 5000)
        // and spaces around the local port.
        setUp("127.1", "$" + QString::number(peer.port(), 16), "  " + QString::number(local) + " ");

        // These edits are not followed by a setup, so the send must still use the earlier values.
        // The text is different: it is read at the moment of sending.
        form->txtUDPIP->setText("0.0.0.0");
        form->txtUDPport->setText("1");
        form->txtUDPportC->setText("1");
        form->udpsend->setText(QString::fromLatin1("caf\xe9 \x01"));
        form->btSend->click();
        const auto got = peer.receive();
        QVERIFY(got);
        QCOMPARE(got->bytes, "caf\xe9 \x01"s);
        QCOMPARE(got->fromPort, local);

        // Pressed again with the same local port: the socket is bound again and still receives.
        setUp("127.0.0.1", QString::number(peer.port()), QString::number(local));
        QVERIFY(peer.sendTo(local, "again"));
        QTRY_COMPARE_WITH_TIMEOUT(paneLines(form->mUDP), QStringList{lineFrom(peer, "again")}, 5000);
        QCOMPARE(shown(), std::vector<std::string>{});
    }

    void failedSendsShowWhy_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty text") << "127.0.0.1" << "" << "" << "Invalid buffer.";
        QTest::newRow("empty host") << "" << "" << "Hello" << "Null Remote Address.";
        QTest::newRow("0.0.0.0") << "0.0.0.0" << "" << "Hello" << "Null Remote Address.";
        QTest::newRow("no such name") << "no-such-host.invalid" << "" << "Hello"
                                      << "Host Lookup Canceled\r\nno address for this name (11001)";
        QTest::newRow("a port in the address") << "[::1]:6001" << "" << "Hello"
                                               << "Host Lookup Canceled\r\nthe port goes in the Remote Port field.";
        QTest::newRow("remote port abc") << "127.0.0.1" << "abc" << "Hello"
                                         << "Error 10022 in function SendTo\r\nInvalid argument.";
        QTest::newRow("broadcast") << "255.255.255.255" << "" << "Hello"
                                   << "Error 10013 in function SendTo\r\nPermission denied.";
    }
    void failedSendsShowWhy()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        RawUdpPeer peer;
        // No name is known, without asking the machine's resolver.
        form->NMUDP->SetHostResolver([](const std::string&) { return net::HostLookup{{}, net::kHostNotFound}; });
        setUp(host, port.isEmpty() ? QString::number(peer.port()) : port, "0");
        form->udpsend->setText(text);
        form->btSend->click();
        QCOMPARE(this->shown(), std::vector<std::string>{shown.toStdString()});
        QVERIFY(!peer.receive(100));
    }

    void aNameIsLookedUpAtEverySend()
    {
        RawUdpPeer peer;
        setUp("localhost", QString::number(peer.port()), "0");
        // One setup serves both sends, so the second must work from the stored name without
        // another press of the button.
        for (const char* text : {"one", "two"}) {
            form->udpsend->setText(text);
            form->btSend->click();
            QCOMPARE(peer.nextBytes(), std::string(text));
        }
        QCOMPARE(shown(), std::vector<std::string>{});
    }

    void eachDatagramIsOneLineWithItsBytesUnchanged()
    {
        RawUdpPeer peer;
        // No setup is made here: the form has a bound socket as soon as it is built.
        const std::uint16_t local = form->NMUDP->BoundPort();
        for (const std::string& data : {"Hello"s, ""s, "tab\there"s, "a\r\nb"s, "cut\0here"s, "next"s})
            QVERIFY(peer.sendTo(local, data));
        // The line break inside "a\r\nb" splits its entry into two pane lines. chopped(1) takes
        // off the closing bracket, which for "a" comes only after the "b" and for "cut" is lost
        // behind the zero byte.
        const QStringList expected = {lineFrom(peer, "Hello"), lineFrom(peer, ""), lineFrom(peer, "tab\there"),
                                      lineFrom(peer, "a").chopped(1), "b]",
                                      // a zero byte ends what the pane shows of its line
                                      lineFrom(peer, "cut").chopped(1), lineFrom(peer, "next")};
        QTRY_COMPARE_WITH_TIMEOUT(paneLines(form->mUDP), expected, 5000);
    }

    void everyDatagramStays()
    {
        RawUdpPeer peer;
        const std::uint16_t local = form->NMUDP->BoundPort();
        constexpr int kCount = 1000;
        for (int i = 0; i < kCount; ++i)
            QVERIFY(peer.sendTo(local, std::to_string(i)));
        // Waits for the count alone, then compares the lines once, so the indexing below stays
        // within the list.
        QTRY_COMPARE_WITH_TIMEOUT(paneLines(form->mUDP).size(), kCount, 10000);
        const QStringList lines = paneLines(form->mUDP);
        for (int i = 0; i < kCount; ++i)
            QCOMPARE(lines[i], lineFrom(peer, QString::number(i)));
    }

    void theLargestDatagramIsShownWhole()
    {
        RawUdpPeer peer;
        std::string data(TNMUDP::kMaxDatagram, ' ');
        // Letters only, so no line break divides the entry, and a missing piece would shift the
        // alphabet.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>('A' + i % 26);
        QVERIFY(peer.sendTo(form->NMUDP->BoundPort(), data));
        QTRY_COMPARE_WITH_TIMEOUT(paneLines(form->mUDP).size(), 1, 5000);
        QCOMPARE(paneLines(form->mUDP).join(""), lineFrom(peer, QString::fromLatin1(data)));
    }

    void aLocalPortHeldElsewhereIsReportedAfterTheRemoteIsSet()
    {
        RawUdpPeer holder;
        RawUdpPeer peer;
        setUp("127.0.0.1", QString::number(peer.port()), QString::number(holder.port()));
        QCOMPARE(shown(), std::vector<std::string>{"Local port " + std::to_string(holder.port()) +
                                                   " could not be bound. Error 10048 in function Bind\r\n"
                                                   "Address already in use."});
        // The failed bind does not undo the remote address, and the send still goes out, from a
        // port the system chooses.
        form->btSend->click();
        QCOMPARE(peer.nextBytes(), "Hello"s);
    }

    void theLongestTextGoesWholeAndALongerOneIsRefused()
    {
        RawUdpPeer peer;
        setUp("127.0.0.1", QString::number(peer.port()), "0");
        const QString longest(TNMUDP::kMaxDatagram, QChar('L'));
        form->udpsend->setText(longest);
        QCOMPARE(text::fieldText(form->udpsend).size(), longest.size());
        form->btSend->click();
        QCOMPARE(peer.nextBytes(), longest.toStdString());

        form->udpsend->setText(longest + "M");
        form->btSend->click();
        QCOMPARE(shown(), std::vector<std::string>{"Text too long to send: 65508 bytes, a datagram holds at most 65507."});
        QVERIFY(!peer.receive(100));
    }
};

// Unlike the component's tests these create widgets, which need a full QApplication.
QTEST_MAIN(TestUdpPage)
#include "tst_udp_page.moc"
