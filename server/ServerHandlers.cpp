// The test server's handlers: start and stop, sessions coming and going, background failures,
// and the lines sessions deliver.
#include "app/TcpSrvForm.h"

#include "base/Exceptions.h"
#include "net/TWSocketServer.h"
#include "panes/EntryView.h"
#include "server/DateTimeText.h"
#include "server/LocalDateTime.h"
#include "server/SessionCommand.h"
#include "server/TTcpSrvClient.h"
#include "text/FieldText.h"

#include <QCheckBox>
#include <QLineEdit>

#include <chrono>
#include <memory>
#include <vector>

// The box's new state decides: checked sets the server up and starts listening, cleared closes the
// sessions and then the server.
void TTcpSrvForm::chkListenClick()
{
    if (chkListen->isChecked()) {
        WSocketServer1->SetProto("tcp");
        WSocketServer1->SetPort(text::fieldBytes(txtPort));
        WSocketServer1->SetAddr("0.0.0.0");
        // The handlers below cast their TWSocketClient to TTcpSrvClient without a check, which
        // holds only because this factory makes that type. It has to be in place before Listen.
        WSocketServer1->ClientClass = [] { return std::make_unique<TTcpSrvClient>(); };
        WSocketServer1->Listen();
        AppendPaneLine("Waiting for clients...", DisplayMemo);
        return;
    }
    // Counts down so that a session leaving the list as it closes does not shift those still to be
    // visited.
    for (int i = WSocketServer1->ClientCount() - 1; i >= 0; --i)
        WSocketServer1->Client(i)->Close();
    WSocketServer1->Close();
    AppendPaneLine("Server stopped", DisplayMemo);
}

// Prepares a new session before its first line is handled: line mode and editing on, and its
// events routed to this form. The lambdas hold a plain pointer to the form, so it must outlive
// their use.
void TTcpSrvForm::WSocketServer1ClientConnect(TWSocketServer&, TWSocketClient& client, int)
{
    auto& session = static_cast<TTcpSrvClient&>(client);
    AppendPaneLine("Client connecting: " + session.PeerAddr(), DisplayMemo);
    session.LineMode = true;
    session.LineEdit = true;
    session.OnDataAvailable = [this](TWSocketClient& sender, int error) { SessionDataAvailable(sender, error); };
    session.OnBgException = [this](TWSocketClient& sender, const Exception& e, bool& canClose) {
        SessionBgException(sender, e, canClose);
    };
    // Read again for the duration at disconnect and for the times that "who" lists.
    session.ConnectedAt = Clock();
}

void TTcpSrvForm::WSocketServer1ClientDisconnect(TWSocketServer&, TWSocketClient& client, int)
{
    auto& session = static_cast<TTcpSrvClient&>(client);
    const auto elapsed = Clock() - session.ConnectedAt;
    // Rounded here, but cut to seconds in durationText: 1999.6 ms becomes 2000 and shows as 2
    // seconds. If the clock was set back meanwhile the value is negative, and durationText takes
    // its absolute value.
    const auto ms = std::chrono::round<std::chrono::milliseconds>(elapsed).count();
    const std::string duration = server::durationText(ms, server::timeSeparator(server::userTimeFormats()));
    AppendPaneLine("Client disconnecting: " + session.PeerAddr() + "   Duration: " + duration, DisplayMemo);
}

// Logs the failure and answers canClose with false; SessionBgException answers true for a single
// session.
void TTcpSrvForm::WSocketServer1BgException(TWSocketServer&, const Exception& e, bool& canClose)
{
    AppendPaneLine(std::string("Server exception occured: ") + e.ClassName() + ": " + e.Message(), DisplayMemo);
    canClose = false;
}

void TTcpSrvForm::SessionBgException(TWSocketClient&, const Exception& e, bool& canClose)
{
    AppendPaneLine(std::string("Client exception occured: ") + e.ClassName() + ": " + e.Message(), DisplayMemo);
    canClose = true;
}

// Stores the line first, because both the log entry and the command are then taken from LastLine,
// without its line end.
void TTcpSrvForm::SessionDataAvailable(TWSocketClient& sender, int)
{
    auto& session = static_cast<TTcpSrvClient&>(sender);
    server::keepLastLine(session.LastLine, session.ReceiveView());
    // The pane's line and the sender's name that starts it, made in storage kept from line to line.
    const std::size_t from = server::writeReceivedLogLine(receivedLine_, session.PeerAddr(), session.LastLine);
    // Taken only after the line is written, since writing may move the string's buffer. The part
    // up to `from` is "Received from " and the address.
    const std::string_view logged = receivedLine_;
    AppendPaneLine(panes::PaneEntry{logged, true, logged.substr(0, from), session.LastLine}, DisplayMemo);
    ExecuteSessionCommand(session);
}

// Connects the command rules to this form and session. The context holds callbacks, so the clock
// is read and the sessions are listed only for a command that asks for them.
void TTcpSrvForm::ExecuteSessionCommand(TTcpSrvClient& client)
{
    server::CommandContext context;
    context.connected = client.State() == wsConnected;
    context.dateTimeNow = [this] { return server::localDateTimeText(Clock()); };
    context.sessionsOldestFirst = [this] {
        std::vector<server::PeerEntry> sessions;
        for (int i = 0; i < WSocketServer1->ClientCount(); ++i) {
            const auto& session = static_cast<const TTcpSrvClient&>(*WSocketServer1->Client(i));
            sessions.push_back({session.PeerAddr(), session.PeerPort(), server::localDateTimeText(session.ConnectedAt)});
        }
        return sessions;
    };
    // Replies go straight into the session's output, piece by piece.
    struct ToSession : server::SessionActions {
        TTcpSrvClient& client;
        explicit ToSession(TTcpSrvClient& c) : client(c) {}
        void send(std::string_view piece) override { client.SendStr(piece); }
        void closeAfterNotification() override { client.CloseDelayed(); }
        void postTestRequest() override { client.PostTestException(); }
    } actions{client};
    // LastLine is passed as a view and echoed in the reply to an unknown command, so it must not
    // change before this returns.
    server::interpretCommand(client.LastLine, context, actions);
}
