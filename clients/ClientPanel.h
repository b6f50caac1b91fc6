#pragma once
// One "Client N" group of the "TCP" page: its fields, check box, pane and socket, and what each
// of their events does. Client 1 and Client 2 are two of these over different controls, made
// with the window.
#include "clients/ClientCounters.h"
#include "clients/Reconnector.h"
#include "net/HostLookupLater.h"
#include "settings/ConnectionChoices.h"

#include <cstdint>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TWSocket;
namespace base {
class Scheduler;
}
namespace panes {
class LogPane;
}
namespace sending {
class SendField;
}

namespace clients {

class ClientPanel {
public:
    struct Controls {
        QLineEdit* address;
        QLineEdit* port;
        QLineEdit* sendField;
        panes::LogPane* pane;
        QCheckBox* connectBox;
        TWSocket* socket;
        sending::SendField* sender;  // what the send field sends, and how
        QPushButton* options;        // the menu of its reconnecting and keep-alives
        QLabel* counters;            // the bytes each way on the connection
        base::Scheduler* timers;     // the window's clock and timers
    };

    // name: "Client 1", the start of the pane's lines.
    ClientPanel(const Controls& controls, std::string name);

    void boxChanged();
    void keyPressed(char& key);
    void sessionConnected(std::uint16_t error);
    void dataAvailable();
    void sessionClosed(std::uint16_t error);
    void failed();
    void dataTaken();

    // The choices of its options menu, and of the settings file; keep-alives are the socket's.
    settings::ConnectionChoices choices() const;
    void choose(const settings::ConnectionChoices& choices);
    void chooseReconnect(int seconds);
    void chooseKeepAlive(bool on);

private:
    void closeOnceDelivered();
    void log(std::string_view text);
    // "Client 1 error", and the reason on the entry's next line.
    void logFailure(std::string_view reason);
    // The connection is gone while the user still wants it: a round of tries, told once.
    void reconnectLater();
    void tryAgain();
    // A try with the address's answer, where it is a name that was looked up (nullptr where not).
    void connectAgain(const net::HostLookup* found);
    void sayReconnecting();
    void refuseWhileNotConnected();

    Controls controls_;
    std::string name_;
    // The box's tick as the user left it: a close that waits for a delivery holds the box ticked
    // without the user wanting the connection any more.
    bool wanted_ = false;
    Reconnector reconnector_;
    net::HostLookupLater lookup_;
    // Inside a try: its failures and its clean-up are the round's, not the user's.
    bool trying_ = false;
    bool tryFailed_ = false;
    ClientCounters counters_;
};

}  // namespace clients
