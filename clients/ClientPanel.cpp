#include "clients/ClientPanel.h"

#include "clients/ClientOptionsMenu.h"
#include "net/SocketError.h"
#include "net/TWSocket.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "text/FieldText.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QLineEdit>

namespace clients {

ClientPanel::ClientPanel(const Controls& controls, std::string name)
    : controls_(controls), name_(std::move(name)), reconnector_(*controls.timers, [this] { tryAgain(); }),
      counters_(*controls.counters, *controls.socket, *controls.timers, name_)
{
    makeClientOptionsMenu(*controls_.options,
                          {[this] { return reconnector_.interval(); }, [this](int seconds) { chooseReconnect(seconds); },
                           [this] { return controls_.socket->KeepAlive(); }, [this](bool on) { chooseKeepAlive(on); }});
}

void ClientPanel::boxChanged()
{
    TWSocket& socket = *controls_.socket;
    wanted_ = controls_.connectBox->isChecked();
    if (!wanted_) {
        reconnector_.stop();
        lookup_.cancel();
        closeOnceDelivered();
        return;
    }
    socket.SetProto("tcp");
    socket.SetAddr(text::fieldBytes(controls_.address));
    socket.SetPort(text::fieldBytes(controls_.port));
    socket.Connect();
}

void ClientPanel::keyPressed(char& key)
{
    if (key != '\r')
        return;
    // The field never receives the Return, whether anything is sent or not.
    key = 0;
    if (!controls_.connectBox->isChecked() || !controls_.sender->takesTypedText())
        return;
    // A client that connects again by itself keeps its socket for that: the text is not sent into
    // a connection that is not there, and the try going on is left alone.
    if (reconnector_.on() && controls_.socket->State() != wsConnected) {
        controls_.sender->showNote("Not sent: " + name_ + " is not connected");
        return;
    }
    // A text that does not read in the field's mode sends nothing; the field says where.
    const std::optional<std::string> bytes = controls_.sender->bytesToSend();
    if (!bytes)
        return;
    controls_.sender->sent();
    controls_.socket->SendStr(*bytes);
}

void ClientPanel::closeOnceDelivered()
{
    sending::SendField& sender = *controls_.sender;
    // Unticked again while the close waits: it is made now.
    if (sender.holdingClose()) {
        sender.closeNow();
        return;
    }
    // The close resets the connection, throwing away what the peer has not acknowledged: it
    // waits for that, with the box ticked meanwhile, so that unticking it again closes at once.
    QCheckBox* box = controls_.connectBox;
    TWSocket* socket = controls_.socket;
    const auto close = [box, socket] {
        if (box->isChecked())
            box->setChecked(false);  // whose handler closes, as an untick does
        else
            socket->Close();
    };
    if (sender.holdClose(close, name_, "untick Connect again")) {
        const QSignalBlocker quiet(box);
        box->setChecked(true);
        return;
    }
    socket->Close();
}

void ClientPanel::sessionConnected(std::uint16_t error)
{
    if (error == 0) {
        reconnector_.stop();
        lookup_.cancel();
        log(name_ + " connected");
        counters_.connected();
        return;
    }
    // The tries of a round fail in silence: the pane said once that they go on.
    if (!reconnector_.active())
        logFailure(net::socketErrorReason(error));
}

void ClientPanel::dataAvailable()
{
    // Read straight into the pane: a fast stream's bytes are copied once, by the system.
    TWSocket& socket = *controls_.socket;
    controls_.pane->appendReceived(socket.ReadableBytes(),
                                   [&socket](char* room, std::size_t size) { return socket.Receive(room, size); });
}

void ClientPanel::sessionClosed(std::uint16_t error)
{
    // The peer's end, by FIN or by reset, is no failure of the client: the window's own server
    // and many boards end every session with a reset. It shows as it always did. An end the
    // system made (a board whose keep-alive probes went unanswered) is one.
    if (net::isEndedBySystem(error))
        logFailure(net::socketErrorReason(error));
    // A repeat or a file send ends with the connection, saying so in the pane.
    controls_.sender->connectionEnded();
    counters_.closed();
    // The end a try makes of what was left before it connects again.
    if (trying_)
        return;
    // The box stays ticked: the user still wants the connection, and it is tried again.
    if (wanted_ && reconnector_.on()) {
        reconnectLater();
        return;
    }
    // A ticked box clears, and its click handler runs at once, nested, and closes the socket.
    controls_.connectBox->setChecked(false);
}

void ClientPanel::failed()
{
    if (reconnector_.active()) {
        tryFailed_ = trying_;
        return;
    }
    logFailure(controls_.socket->ErrorReason());
}

void ClientPanel::reconnectLater()
{
    if (reconnector_.tryLater())
        sayReconnecting();
}

void ClientPanel::sayReconnecting()
{
    // The ellipsis of the window's code page.
    log(name_ + " reconnecting every " + std::to_string(reconnector_.interval()) + " s\x85");
}

void ClientPanel::tryAgain()
{
    if (!wanted_)
        return;
    // A name is looked up away from the window: while a board is off, the resolver that should
    // answer for it may keep a lookup waiting for seconds, at every try.
    TWSocket& socket = *controls_.socket;
    const std::string name = socket.HostToLookUp();
    if (name.empty()) {
        connectAgain(nullptr);
        return;
    }
    if (!lookup_.start(socket.Lookups.host, name, [this](const net::HostLookup& found) { connectAgain(&found); }))
        reconnectLater();  // too many lookups still hang: the next try asks again
}

void ClientPanel::connectAgain(const net::HostLookup* found)
{
    if (!wanted_ || !reconnector_.active())
        return;
    TWSocket& socket = *controls_.socket;
    trying_ = true;
    tryFailed_ = false;
    // An attempt still unanswered is made anew: a board that was off answers the next one at
    // once, where the system would wait longer and longer before it asks again.
    if (socket.State() != wsClosed)
        socket.Close();
    if (found != nullptr)
        socket.Connect(*found);
    else
        socket.Connect();
    trying_ = false;
    // One that failed at once, or one that may never be answered: the next is due all the same.
    if (tryFailed_ || socket.State() == wsConnecting)
        reconnectLater();
}

settings::ConnectionChoices ClientPanel::choices() const
{
    return {reconnector_.interval(), controls_.socket->KeepAlive()};
}

void ClientPanel::choose(const settings::ConnectionChoices& choices)
{
    chooseReconnect(choices.reconnectSeconds);
    chooseKeepAlive(choices.keepAlive);
}

void ClientPanel::chooseReconnect(int seconds)
{
    const bool round = reconnector_.active();
    const bool changed = seconds != reconnector_.interval();
    reconnector_.setInterval(seconds);
    if (!round || !changed)
        return;
    // A round going on: without reconnecting it ends as any end does, or goes on at the new pace.
    if (seconds == 0) {
        controls_.connectBox->setChecked(false);
        return;
    }
    reconnector_.tryLater();
    sayReconnecting();
}

void ClientPanel::chooseKeepAlive(bool on)
{
    controls_.socket->SetKeepAlive(on);
}

void ClientPanel::logFailure(std::string_view reason)
{
    // The line "Client 1 error" is as it always was; why, on the entry's next line.
    std::string entry = name_ + " error";
    if (!reason.empty()) {
        entry += "\r\n";
        entry += reason;
    }
    log(entry);
}

void ClientPanel::dataTaken()
{
    controls_.sender->dataTaken();
}

void ClientPanel::log(std::string_view text)
{
    controls_.pane->appendBounded(text);
}

}  // namespace clients
