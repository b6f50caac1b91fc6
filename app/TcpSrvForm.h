#pragma once
// The main window: every control and component of the program, and the handlers that connect
// user actions and socket notifications to each subsystem. Construction, wiring and lifecycle
// live in TcpSrvForm.cpp; each subsystem defines its own handlers in its own folder.
#include "app/GrowingLayout.h"
#include "net/LastShownAddress.h"
#include "server/AnswerChoices.h"
#include "server/RulesDialog.h"
#include "server/SessionCommand.h"
#include "settings/PaneChoices.h"
#include "settings/TFormPlacement.h"

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TNMUDP;
class TTcpSrvClient;
class TWSocket;
class TWSocketClient;
class TWSocketServer;
class Exception;
class QKeyEvent;
namespace panes {
class LogPane;
struct PaneEntry;
}
namespace clients {
class ClientPanel;
}
namespace sending {
class SendChannel;
class SendField;
struct NamedSendField;
}
namespace server {
class SessionChannel;
class SessionPicker;
}
namespace udp {
class UdpChannel;
class UdpCounters;
}
namespace base {
class Scheduler;
}
namespace serial {
class SerialDevice;
class SerialPage;
struct PortLookup;
}

class TTcpSrvForm : public QWidget {
public:
    explicit TTcpSrvForm(QWidget* parent = nullptr);
    ~TTcpSrvForm() override;

    // Controls, under the names of the layout.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QFrame* ToolPanel = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* txtPort = nullptr;
    QCheckBox* chkListen = nullptr;
    // The choices of the server, and of each client, beside their boxes; each client's and the
    // UDP page's byte counts.
    QPushButton* btOptionsSrv = nullptr;
    QPushButton* btOptionsC1 = nullptr;
    QPushButton* btOptionsC2 = nullptr;
    QLabel* lblCountersC1 = nullptr;
    QLabel* lblCountersC2 = nullptr;
    QLabel* lblUdpCounters = nullptr;
    panes::LogPane* DisplayMemo = nullptr;
    // Whom the server's send field sends to, the field, dropping a session, and how it answers.
    QLabel* Label12 = nullptr;
    QComboBox* cmbSessions = nullptr;
    QPushButton* btDisconnect = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* txtSendSrv = nullptr;
    QPushButton* btAnswers = nullptr;
    QLineEdit* txtIPC1 = nullptr;
    QLineEdit* txtPortC1 = nullptr;
    QLineEdit* txtSend1 = nullptr;
    panes::LogPane* mClient1 = nullptr;
    QCheckBox* chkC1 = nullptr;
    QLineEdit* txtIPC2 = nullptr;
    QLineEdit* txtPortC2 = nullptr;
    QLineEdit* txtSend2 = nullptr;
    panes::LogPane* mClient2 = nullptr;
    QCheckBox* chkC2 = nullptr;
    QLineEdit* txtUDPIP = nullptr;
    QLineEdit* txtUDPport = nullptr;
    QLineEdit* txtUDPportC = nullptr;
    QPushButton* Button3 = nullptr;
    QLineEdit* udpsend = nullptr;
    QPushButton* btSend = nullptr;
    panes::LogPane* mUDP = nullptr;
    // The "Serial" page.
    QWidget* TabSheet3 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;
    QComboBox* cmbSerialPort = nullptr;
    QComboBox* cmbBaud = nullptr;
    QComboBox* cmbDataBits = nullptr;
    QComboBox* cmbParity = nullptr;
    QComboBox* cmbStopBits = nullptr;
    QComboBox* cmbFlow = nullptr;
    QCheckBox* chkOpen = nullptr;
    QCheckBox* chkReopen = nullptr;
    QCheckBox* chkDtr = nullptr;
    QCheckBox* chkRts = nullptr;
    QPushButton* btResetPulse = nullptr;
    QPushButton* btSendBreak = nullptr;
    QLabel* lblModemStatus = nullptr;
    QLabel* lblSerialCounters = nullptr;
    QLineEdit* txtSendSerial = nullptr;
    panes::LogPane* mSerial = nullptr;

    // Components.
    TWSocketServer* WSocketServer1 = nullptr;
    TWSocket* sC1 = nullptr;
    TWSocket* sC2 = nullptr;
    TNMUDP* NMUDP = nullptr;
    settings::TFormPlacement FormPlacement1{this, "vornic.ini", "form"};

    // What each send field's menu chose, its history, its repeat and file send, and what it sends
    // through.
    sending::SendField* sendField1 = nullptr;
    sending::SendField* sendField2 = nullptr;
    sending::SendField* udpSendField = nullptr;
    sending::SendField* serverSendField = nullptr;
    sending::SendField* serialSendField = nullptr;

    // What the "Serial" page opens its port with and where it finds ports: the system's, unless a
    // test sets its own before the page opens a port.
    std::function<std::unique_ptr<serial::SerialDevice>()> MakeSerialDevice;
    std::unique_ptr<serial::PortLookup> SerialPorts;
    // The clock and timers of whatever falls due later (a reconnect, a pulse's end, a counter's
    // refresh): the event loop's, unless a test puts its own in their place to move the time.
    std::shared_ptr<base::Scheduler> Timers;

    // How the server answers what its sessions send, and the rules it answers by; kept in the
    // settings file. What the window asks for new rules with (tests put their own in its place).
    server::AnswerChoices Answers;
    server::RulesAsker AskRules = server::rulesDialogAsker();

    std::string SettingsFileName;
    // The receive handler's buffer: room for the largest datagram, made at the first one.
    std::vector<char> udpReceiveBuffer;
    bool FirstShowDone = false;

    // The local clock behind the server's connect times, durations and "time" replies, so that a
    // session of hours can be checked without lasting hours.
    std::function<std::chrono::system_clock::time_point()> Clock = [] { return std::chrono::system_clock::now(); };

    // The bounded append of every pane but mUDP; the second form for an entry that carries a
    // peer's bytes, which a pane's hex view shows as such.
    void AppendPaneLine(std::string_view text, panes::LogPane* pane);
    void AppendPaneLine(const panes::PaneEntry& entry, panes::LogPane* pane);

    // Lifecycle (app/TcpSrvForm.cpp).
    void FormCreate();
    void FormShow();
    void FormClose();
    // The desktop session is ending, or a termination signal came: the window gets no close, so
    // what a close saves is saved now.
    void SaveAtSessionEnd();

    // The server (server/).
    void chkListenClick();
    void WSocketServer1ClientConnect(TWSocketServer& sender, TWSocketClient& client, int error);
    void WSocketServer1ClientDisconnect(TWSocketServer& sender, TWSocketClient& client, int error);
    void WSocketServer1BgException(TWSocketServer& sender, const Exception& e, bool& canClose);
    void SessionBgException(TWSocketClient& sender, const Exception& e, bool& canClose);
    void SessionDataAvailable(TWSocketClient& sender, int error);
    void ExecuteSessionCommand(TTcpSrvClient& client);
    void WSocketServer1ClientReceived(TWSocketServer& sender, TWSocketClient& client, std::string_view bytes);
    void WSocketServer1ClientDataSent(TWSocketServer& sender, TWSocketClient& client);
    void txtSendSrvKeyPress(char& key);
    void btDisconnectClick();
    void btAnswersModeClick(server::AnswerMode mode);
    void btAnswersRulesClick();
    void btOptionsSrvKeepAliveClick(bool on);
    // What the server's send field sends through.
    server::SessionChannel& ServerChannel() { return *serverChannel_; }

    // The clients (clients/).
    void chkC1Click();
    void txtSend1KeyPress(char& key);
    void sC1SessionConnected(TWSocket& sender, std::uint16_t error);
    void sC1DataAvailable(TWSocket& sender, std::uint16_t error);
    void sC1SessionClosed(TWSocket& sender, std::uint16_t error);
    void sC1Error(TWSocket& sender);
    void sC1DataSent(TWSocket& sender);
    void chkC2Click();
    void txtSend2KeyPress(char& key);
    void sC2SessionConnected(TWSocket& sender, std::uint16_t error);
    void sC2DataAvailable(TWSocket& sender, std::uint16_t error);
    void sC2SessionClosed(TWSocket& sender, std::uint16_t error);
    void sC2Error(TWSocket& sender);
    void sC2DataSent(TWSocket& sender);

    // The UDP endpoint (udp/).
    void Button3Click();
    void btSendClick();
    void NMUDPDataReceived(TNMUDP& sender, int NumberBytes, const std::string& FromIP, int Port);
    void NMUDPDataDropped(TNMUDP& sender, std::uint64_t count);
    void NMUDPCounted(TNMUDP& sender);

    // The serial port (serial/).
    void chkOpenClick();
    void cmbSerialPortSelect(int index);
    void SerialSettingChange(int setting);
    void chkDtrClick();
    void chkRtsClick();
    void btResetPulseClick();
    void btSendBreakClick();
    void txtSendSerialKeyPress(char& key);
    bool mSerialKeyPress(const QKeyEvent& key);
    bool mSerialPaste(const QString& text);
    void PageControl1Change(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void buildSerialPage();
    void prepareAnswersMenu();
    void prepareServerOptions();
    // What "time" and "who" ask of the window, looked up only when they ask.
    void prepareCommandContext();
    void AnswerByRules(TTcpSrvClient& session);
    void wireHandlers();
    void detachHandlers();
    void preparePanes();
    void prepareSendFields();
    // The two clients' panels (clients/ClientHandlers.cpp).
    void prepareClients();
    // The serial page's own set-up and wiring (serial/SerialHandlers.cpp).
    void prepareSerialPage();
    std::vector<settings::NamedPane> namedPanes() const;
    std::vector<sending::NamedSendField> namedSendFields() const;
    bool closeWaitsForDeliveries();

    // Whatever clock Timers holds at the moment, for the parts made with the window.
    std::unique_ptr<base::Scheduler> forwardingTimers_;
    std::unique_ptr<clients::ClientPanel> client1_;
    std::unique_ptr<clients::ClientPanel> client2_;
    std::unique_ptr<sending::SendChannel> client1Channel_;
    std::unique_ptr<sending::SendChannel> client2Channel_;
    std::unique_ptr<udp::UdpChannel> udpChannel_;
    std::unique_ptr<udp::UdpCounters> udpCounters_;
    std::unique_ptr<server::SessionChannel> serverChannel_;
    server::SessionPicker* sessionPicker_ = nullptr;
    std::unique_ptr<serial::SerialPage> serialPage_;
    // How the controls follow the window's size beyond the layout's.
    app::GrowingLayout growing_;
    bool closeHeld_ = false;
    // The pane line of the server's last received line, its storage used again for the next.
    std::string receivedLine_;
    net::LastShownAddress receivedFrom_;
    server::CommandContext commandContext_;
};
