// The counts above the UDP pane against a raw datagram peer that counts what it sent and got:
// datagrams and bytes each way since the last "Setup UDP", a datagram the system refused not
// among them, drawn a quarter second after a change at most, by a clock the test moves.
#include "app/TcpSrvForm.h"
#include "base/CountText.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/ManualScheduler.h"
#include "support/PaneLines.h"
#include "support/RawUdpPeer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr int kWait = 5000;

// What the label says of counts the test worked out from the peer's side.
QString countsLine(std::uint64_t datagramsIn, std::uint64_t bytesIn, std::uint64_t datagramsOut, std::uint64_t bytesOut)
{
    return QString::fromStdString("Received " + base::countOf(datagramsIn, "datagram") + " (" +
                                  base::countOf(bytesIn, "byte") + "), sent " + base::countOf(datagramsOut, "datagram") +
                                  " (" + base::countOf(bytesOut, "byte") + ")");
}

}  // namespace

class UdpCounters : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ErrorBoxCapture> errors;
    std::unique_ptr<TTcpSrvForm> form;
    std::shared_ptr<testsupport::ManualScheduler> clock;
    std::uint16_t local = 0;

    QString shown() const { return form->lblUdpCounters->text(); }

    void setUp(const QString& remoteHost, std::uint16_t remotePort)
    {
        form->txtUDPIP->setText(remoteHost);
        form->txtUDPport->setText(QString::number(remotePort));
        form->txtUDPportC->setText(QString::number(local));
        form->Button3->click();
    }

    void send(const QString& text)
    {
        form->udpsend->setText(text);
        form->btSend->click();
    }

private slots:
    void init()
    {
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
        form = std::make_unique<TTcpSrvForm>();
        clock = std::make_shared<testsupport::ManualScheduler>();
        form->Timers = clock;
        local = freeUdpPort();
    }
    void cleanup()
    {
        form.reset();
        QCOMPARE(errors->texts(), std::vector<std::string>{});
        errors.reset();
    }

    void countsBothWaysSinceTheLastSetupAtAQuarterSecondsPace()
    {
        QCOMPARE(shown(), countsLine(0, 0, 0, 0));
        RawUdpPeer peer;
        setUp("127.0.0.1", peer.port());
        QCOMPARE(shown(), countsLine(0, 0, 0, 0));

        const std::string incoming[] = {"hello", std::string(1000, 'x'), "!"};
        std::uint64_t bytesIn = 0;
        for (const std::string& datagram : incoming) {
            QVERIFY(peer.sendTo(local, datagram));
            bytesIn += datagram.size();
        }
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::paneLines(form->mUDP).size(), qsizetype{3}, kWait);
        std::uint64_t datagramsOut = 0;
        std::uint64_t bytesOut = 0;
        for (const QString& text : {QString("one"), QString("second one")}) {
            send(text);
            const auto got = peer.receive();
            QVERIFY(got);
            ++datagramsOut;
            bytesOut += got->bytes.size();
        }
        clock->advance(249ms);
        QCOMPARE(shown(), countsLine(0, 0, 0, 0));
        clock->advance(1ms);
        QCOMPARE(shown(), countsLine(3, bytesIn, datagramsOut, bytesOut));
        QCOMPARE(shown(), QString("Received 3 datagrams (1,006 bytes), sent 2 datagrams (13 bytes)"));

        // Set up again: from nothing, at once.
        form->Button3->click();
        QCOMPARE(shown(), countsLine(0, 0, 0, 0));
        QVERIFY(peer.sendTo(local, "again"));
        QTRY_COMPARE_WITH_TIMEOUT(testsupport::paneLines(form->mUDP).size(), qsizetype{4}, kWait);
        clock->advance(250ms);
        QCOMPARE(shown(), countsLine(1, 5, 0, 0));
    }

    void aDatagramTheSystemRefusedIsNotCounted()
    {
        RawUdpPeer peer;
        setUp("255.255.255.255", peer.port());
        send("Hello");
        QCOMPARE(errors->texts(), std::vector<std::string>{"Error 10013 in function SendTo\r\nPermission denied."});
        errors->clear();
        clock->advance(1000ms);
        QCOMPARE(shown(), countsLine(0, 0, 0, 0));
    }
};

QTEST_MAIN(UdpCounters)
#include "tst_udp_counters.moc"
