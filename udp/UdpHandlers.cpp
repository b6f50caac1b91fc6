// The handlers of the "UDP" page.
#include "app/TcpSrvForm.h"

#include "base/Exceptions.h"
#include "net/TNMUDP.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "text/FieldText.h"
#include "udp/DatagramLine.h"
#include "udp/UdpCounters.h"
#include "udp/UdpPortText.h"
#include "udp/UnboundPortMessage.h"

#include <QLineEdit>

void TTcpSrvForm::Button3Click()
{
    // The counts start again at every set-up, one that fails or raises too.
    struct ShowCounts {
        udp::UdpCounters& counters;
        ~ShowCounts() { counters.show(); }
    } showCounts{*udpCounters_};
    NMUDP->SetLocalPort(udp::udpPortValue(text::fieldBytes(txtUDPportC)));
    NMUDP->RemoteHost = text::fieldBytes(txtUDPIP);
    NMUDP->RemotePort = udp::udpPortValue(text::fieldBytes(txtUDPport));
    if (const int error = NMUDP->BindError())
        throw UDPSockError(udp::unboundPortMessage(udp::portOf(NMUDP->LocalPort()), error));
}

void TTcpSrvForm::btSendClick()
{
    // A text that does not read in the field's mode sends nothing; the field says where.
    const std::optional<std::string> bytes = udpSendField->bytesToSend();
    if (!bytes)
        return;
    udpSendField->sent();
    NMUDP->SendBuffer(bytes->data(), static_cast<int>(bytes->size()));
}

void TTcpSrvForm::NMUDPDataReceived(TNMUDP& sender, int, const std::string& FromIP, int Port)
{
    // Made at the first datagram, not at the start.
    if (udpReceiveBuffer.empty())
        udpReceiveBuffer.resize(TNMUDP::kMaxDatagram);
    int length = static_cast<int>(udpReceiveBuffer.size());
    sender.ReadBuffer(udpReceiveBuffer.data(), length);
    const std::string_view data(udpReceiveBuffer.data(), static_cast<std::size_t>(length));
    const std::string from = udp::datagramSender(FromIP, Port);
    mUDP->appendEntry(panes::PaneEntry{udp::datagramLine(from, data), true, from, data}, true);
}

void TTcpSrvForm::NMUDPDataDropped(TNMUDP&, std::uint64_t count)
{
    mUDP->appendBounded(udp::droppedDatagramsLine(count));
}

void TTcpSrvForm::NMUDPCounted(TNMUDP&)
{
    udpCounters_->changed();
}
