// The test server's handlers: start and stop, sessions coming and going, background failures,
// and the lines sessions deliver.
#include "app/TcpSrvForm.h"

#include "base/Exceptions.h"
#include "net/SocketError.h"
#include "net/TWSocketServer.h"
#include "panes/EntryView.h"
#include "sending/SendField.h"
#include "server/DateTimeText.h"
#include "server/LocalDateTime.h"
#include "server/SessionChannel.h"
#include "server/SessionCommand.h"
#include "server/SessionPicker.h"
#include "server/TTcpSrvClient.h"
#include "text/FieldText.h"

#include <QCheckBox>
#include <QLineEdit>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Echo and silence do not act on lines: a line past the sessions' ceiling (a firmware image
// without a line end) is shown cut to this many of its first bytes instead of ending the session.
// The commands and the rules keep the ceiling, as a line they would act on cannot be that long.
constexpr std::size_t kLongLineShown = 4096;

void applyLongLines(TWSocketClient& session, server::AnswerMode mode)
{
    const bool actsOnLines = mode == server::AnswerMode::Commands || mode == server::AnswerMode::Rules;
    session.CutLongLinesTo = actsOnLines ? 0 : kLongLineShown;
}

}  // namespace

void TTcpSrvForm::chkListenClick()
{
    if (chkListen->isChecked()) {
        WSocketServer1->SetProto("tcp");
        WSocketServer1->SetPort(text::fieldBytes(txtPort));
        WSocketServer1->SetAddr("0.0.0.0");
        WSocketServer1->ClientClass = [] { return std::make_unique<TTcpSrvClient>(); };
        WSocketServer1->Listen();
        AppendPaneLine("Waiting for clients...", DisplayMemo);
        if (Answers.mode != server::AnswerMode::Commands)
            AppendPaneLine(server::answerModeLine(Answers.mode, Answers.rules.rules().size()), DisplayMemo);
        return;
    }
    for (int i = WSocketServer1->ClientCount() - 1; i >= 0; --i)
        WSocketServer1->Client(i)->Close();
    WSocketServer1->Close();
    AppendPaneLine("Server stopped", DisplayMemo);
}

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
    session.ConnectedAt = Clock();
    applyLongLines(session, Answers.mode);
    // The banner belongs to the command protocol.
    if (Answers.mode != server::AnswerMode::Commands)
        session.Banner.clear();
    sessionPicker_->added(session);
}

void TTcpSrvForm::WSocketServer1ClientDisconnect(TWSocketServer&, TWSocketClient& client, int error)
{
    auto& session = static_cast<TTcpSrvClient&>(client);
    const auto elapsed = Clock() - session.ConnectedAt;
    const auto ms = std::chrono::round<std::chrono::milliseconds>(elapsed).count();
    const std::string duration = server::durationText(ms, server::timeSeparator(server::userTimeFormats()));
    std::string entry = "Client disconnecting: " + session.PeerAddr() + "   Duration: " + duration;
    // An end the system made (keep-alive probes unanswered) says why on the entry's next line; the
    // peer's FIN or reset keeps the single line.
    if (net::isEndedBySystem(error))
        entry += "\r\n" + net::socketErrorReason(error);
    AppendPaneLine(entry, DisplayMemo);
    serverChannel_->sessionEnded(session);
    sessionPicker_->removed(session);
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

void TTcpSrvForm::SessionDataAvailable(TWSocketClient& sender, int)
{
    auto& session = static_cast<TTcpSrvClient&>(sender);
    server::keepLastLine(session.LastLine, session.ReceiveView());
    // The pane's line and the sender's name that starts it, made in storage kept from line to line.
    const std::size_t from =
        server::writeReceivedLogLine(receivedLine_, receivedFrom_.of(session.Peer().address), session.LastLine,
                                     session.ReceivedCutFrom());
    const std::string_view logged = receivedLine_;
    AppendPaneLine(panes::PaneEntry{logged, true, logged.substr(0, from), session.LastLine}, DisplayMemo);
    // Echo answered the bytes as they came; silence answers nothing.
    if (Answers.mode == server::AnswerMode::Commands)
        ExecuteSessionCommand(session);
    else if (Answers.mode == server::AnswerMode::Rules)
        AnswerByRules(session);
}

void TTcpSrvForm::AnswerByRules(TTcpSrvClient& session)
{
    const std::string* answer = Answers.rules.answerFor(session.LastLine);
    if (answer != nullptr && session.State() == wsConnected && !serverChannel_->holdsAnswersTo(session))
        session.SendStr(*answer);
}

void TTcpSrvForm::WSocketServer1ClientReceived(TWSocketServer&, TWSocketClient& client, std::string_view bytes)
{
    if (Answers.mode == server::AnswerMode::Echo && client.State() == wsConnected &&
        !serverChannel_->holdsAnswersTo(client))
        client.SendStr(bytes);
}

void TTcpSrvForm::WSocketServer1ClientDataSent(TWSocketServer&, TWSocketClient& client)
{
    serverChannel_->sessionDataSent(client);
}

void TTcpSrvForm::txtSendSrvKeyPress(char& key)
{
    if (key != '\r')
        return;
    // The field never receives the Return, whether anything is sent or not.
    key = 0;
    if (!serverSendField->takesTypedText())
        return;
    const std::optional<std::string> bytes = serverSendField->bytesToSend();
    if (!bytes)
        return;
    // The pane quotes what was typed, as it quotes what arrives: without the line end.
    const std::string_view end = sending::lineEndBytes(serverSendField->lineEnd());
    if (serverChannel_->sendTyped(*bytes, std::string_view(*bytes).substr(0, bytes->size() - end.size())))
        serverSendField->sent();
}

void TTcpSrvForm::btDisconnectClick()
{
    // Closed as "exit" closes a session, and logged as every end of one is.
    const server::Recipients chosen = sessionPicker_->chosen();
    if (chosen.session != nullptr) {
        chosen.session->CloseDelayed();
    } else if (chosen.all) {
        for (int i = WSocketServer1->ClientCount() - 1; i >= 0; --i)
            WSocketServer1->Client(i)->CloseDelayed();
    }
}

void TTcpSrvForm::btAnswersModeClick(server::AnswerMode mode)
{
    if (mode == Answers.mode)
        return;
    if (mode == server::AnswerMode::Rules && Answers.rules.rules().empty())
        btAnswersRulesClick();
    Answers.mode = mode;
    for (int i = 0; i < WSocketServer1->ClientCount(); ++i)
        applyLongLines(*WSocketServer1->Client(i), mode);
    // From each session's next line on; an echo from its next bytes.
    AppendPaneLine(server::answerModeLine(mode, Answers.rules.rules().size()), DisplayMemo);
}

void TTcpSrvForm::btAnswersRulesClick()
{
    const std::optional<std::vector<server::AnswerRule>> rules = AskRules(this, Answers.rules.rules());
    if (!rules)
        return;
    Answers.rules.set(*rules);
    if (Answers.mode == server::AnswerMode::Rules)
        AppendPaneLine(server::answerModeLine(Answers.mode, Answers.rules.rules().size()), DisplayMemo);
}

void TTcpSrvForm::prepareCommandContext()
{
    // Made once, not for every line.
    commandContext_.dateTimeNow = [this] { return server::localDateTimeText(Clock()); };
    commandContext_.sessionsOldestFirst = [this] {
        std::vector<server::PeerEntry> sessions;
        for (int i = 0; i < WSocketServer1->ClientCount(); ++i) {
            const auto& session = static_cast<const TTcpSrvClient&>(*WSocketServer1->Client(i));
            sessions.push_back({session.PeerAddr(), session.PeerPort(), server::localDateTimeText(session.ConnectedAt)});
        }
        return sessions;
    };
}

void TTcpSrvForm::ExecuteSessionCommand(TTcpSrvClient& client)
{
    commandContext_.connected = client.State() == wsConnected;
    // Replies go straight into the session's output, piece by piece.
    struct ToSession : server::SessionActions {
        TTcpSrvClient& client;
        TTcpSrvForm& form;
        // Asked at a reply's first piece, not for every piece: whether a file being sent holds it.
        std::optional<bool> held;
        ToSession(TTcpSrvClient& c, TTcpSrvForm& f) : client(c), form(f) {}
        void send(std::string_view piece) override
        {
            // Not inside a file being sent to the session.
            if (!held)
                held = form.serverChannel_->holdsAnswersTo(client);
            if (!*held)
                client.SendStr(piece);
        }
        void closeAfterNotification() override { client.CloseDelayed(); }
        void postTestRequest() override { client.PostTestException(); }
    } actions{client, *this};
    server::interpretCommand(client.LastLine, commandContext_, actions);
}

void TTcpSrvForm::btOptionsSrvKeepAliveClick(bool on)
{
    WSocketServer1->SetSessionKeepAlive(on);
}
