#pragma once
// The program's window with its server listening on a system-chosen loopback port, and raw
// POSIX peers connected to it: what a board or a terminal sees, and what the pane shows.
#include "app/TcpSrvForm.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/LocalTime.h"
#include "support/LoopbackPeer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <QStringList>

#include <chrono>
#include <memory>
#include <string>

namespace servertest {

inline const std::string kBanner = "Welcome to Vornic\r\n";

// The server's clock stands still at 2026-12-16 14:03:05 local time until a test moves it. On
// Linux the tests run under LC_ALL=C.UTF-8, whose date and time formats are %m/%d/%y and
// %H:%M:%S; under wine in the regional settings of English (United States), M/d/yyyy and
// h:mm:ss tt. The texts of that moment, of 23:59:59 that day and of midnight on 2027-01-02:
inline std::chrono::system_clock::time_point fixtureTime()
{
    return testsupport::localTime(2026, 12, 16, 14, 3, 5);
}
#ifdef _WIN32
inline const std::string kFixtureTimeText = "12/16/2026 2:03:05 PM";
inline const std::string kLastSecondText = "12/16/2026 11:59:59 PM";
inline const std::string kMidnightText = "1/2/2027";
#else
inline const std::string kFixtureTimeText = "12/16/26 14:03:05";
inline const std::string kLastSecondText = "12/16/26 23:59:59";
inline const std::string kMidnightText = "01/02/27";
#endif

struct ServerFixture {
    std::unique_ptr<testsupport::ErrorBoxCapture> box = std::make_unique<testsupport::ErrorBoxCapture>();
    std::unique_ptr<TTcpSrvForm> form = std::make_unique<TTcpSrvForm>();
    std::uint16_t port = 0;
    std::chrono::system_clock::time_point now = fixtureTime();

    ServerFixture() { form->Clock = [this] { return now; }; }

    // Ticks "Listen" on port 0 (or the port given) and forgets the pane's first line.
    bool listen(std::uint16_t on = 0)
    {
        form->txtPort->setText(QString::number(on));
        form->chkListen->setChecked(true);
        port = form->WSocketServer1->ListeningPort();
        form->DisplayMemo->clearPane();
        return port != 0;
    }

    // Connected and greeted: by then the session exists and its connect line is logged.
    bool connect(testsupport::LoopbackPeer& peer) { return peer.connectTo(port) && peer.receive(kBanner.size()) == kBanner; }

    // The session of the peer connected last.
    TWSocketClient* newestSession() const
    {
        return form->WSocketServer1->Client(form->WSocketServer1->ClientCount() - 1);
    }

    QStringList pane() const
    {
        QStringList lines = form->DisplayMemo->text().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

// Each test starts with a window whose server listens, and ends with no error box shown.
class ServerTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<ServerFixture> server;

private slots:
    void init()
    {
        server = std::make_unique<ServerFixture>();
        QVERIFY(server->listen());
    }
    void cleanup()
    {
        QVERIFY(server->box->shown().empty());
        server.reset();
    }
};

inline QString received(const QString& line)
{
    return "Received from 127.0.0.1: '" + line + "'";
}

inline QString disconnected()
{
    return "Client disconnecting: 127.0.0.1   Duration: 00:00:00";
}

inline const QString kConnected = "Client connecting: 127.0.0.1";

// A line sent now whose reply must be the very next bytes the peer receives: anything the
// server had sent unasked would come first.
inline const std::string kProbeReply = "Unknown command: 'probe'\r\n";
inline std::string probe(testsupport::LoopbackPeer& peer)
{
    if (!peer.send("probe\r\n"))
        return "<could not send>";
    return peer.receive(kProbeReply.size());
}

}  // namespace servertest
