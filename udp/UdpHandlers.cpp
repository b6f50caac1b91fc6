// The handlers of the "UDP" page.
#include "base/Exceptions.h"
#include "app/TcpSrvForm.h"
#include "net/TNMUDP.h"
#include "panes/LogPane.h"
#include "udp/DatagramLine.h"
#include "udp/UdpPortText.h"
#include "udp/UnboundPortMessage.h"
#include "text/FieldText.h"

#include <QLineEdit>

#include <array>

namespace {

// mUDP is never trimmed like the other panes, but it cannot grow for ever either: it keeps
// this many of the newest datagrams, and no more bytes than this (a flood of the largest
// datagrams would otherwise take gigabytes).
constexpr std::size_t kUdpPaneLines = 2000000;
constexpr std::size_t kUdpPaneBytes = std::size_t{128} << 20;


}  // namespace

void TTcpSrvForm::Button3Click()
{
    NMUDP->SetLocalPort(udp::udpPortValue(text::fieldBytes(txtUDPportC)));
    NMUDP->RemoteHost = text::fieldBytes(txtUDPIP);
    NMUDP->RemotePort = udp::udpPortValue(text::fieldBytes(txtUDPport));
    if (const int error = NMUDP->BindError())
        throw UDPSockError(udp::unboundPortMessage(udp::portOf(NMUDP->LocalPort()), error));
}

void TTcpSrvForm::btSendClick()
{
    const std::string text = text::fieldBytes(udpsend);
    NMUDP->SendBuffer(text.data(), static_cast<int>(text.size()));
}

void TTcpSrvForm::NMUDPDataReceived(TNMUDP& sender, int, const std::string& FromIP, int Port)
{
    // Static: a datagram may be as large as 64 KiB, and this runs once per datagram.
    static std::array<char, TNMUDP::kMaxDatagram> buffer;
    int length = static_cast<int>(buffer.size());
    sender.ReadBuffer(buffer.data(), length);
    // Cheap when already set; set here because no line may arrive before it.
    mUDP->setCapacity(kUdpPaneLines, kUdpPaneBytes);
    const std::string_view data(buffer.data(), static_cast<std::size_t>(length));
    mUDP->appendEntry(
        panes::PaneEntry{udp::datagramLine(FromIP, Port, data), true, udp::datagramSender(FromIP, Port), data}, false);
}

void TTcpSrvForm::NMUDPDataDropped(TNMUDP&, std::uint64_t count)
{
    mUDP->appendLine(udp::droppedDatagramsLine(count));
}
