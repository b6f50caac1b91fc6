#include "clients/ClientPanel.h"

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
    : controls_(controls), name_(std::move(name))
{
}

void ClientPanel::boxChanged()
{
    TWSocket& socket = *controls_.socket;
    if (!controls_.connectBox->isChecked()) {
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
    if (error == 0)
        log(name_ + " connected");
    else
        logFailure(net::socketErrorReason(error));
}

void ClientPanel::dataAvailable()
{
    // Read straight into the pane: a fast stream's bytes are copied once, by the system.
    TWSocket& socket = *controls_.socket;
    controls_.pane->appendReceived(socket.ReadableBytes(),
                                   [&socket](char* room, std::size_t size) { return socket.Receive(room, size); });
}

void ClientPanel::sessionClosed()
{
    // The peer's end, by FIN or by reset, is no failure of the client: the window's own server
    // and many boards end every session with a reset. It shows as it always did.
    // A repeat or a file send ends with the connection, saying so in the pane.
    controls_.sender->connectionEnded();
    // A ticked box clears, and its click handler runs at once, nested, and closes the socket.
    controls_.connectBox->setChecked(false);
}

void ClientPanel::failed()
{
    logFailure(controls_.socket->ErrorReason());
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
