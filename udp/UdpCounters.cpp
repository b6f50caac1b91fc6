#include "udp/UdpCounters.h"

#include "base/CountText.h"
#include "net/TNMUDP.h"
#include "text/FieldText.h"

#include <QLabel>

#include <string>

namespace udp {

UdpCounters::UdpCounters(QLabel& label, const TNMUDP& endpoint, base::Scheduler& timers)
    : label_(label), endpoint_(endpoint), paced_(timers, [this] { show(); })
{
    show();
}

void UdpCounters::show()
{
    const TNMUDP::Counts& c = endpoint_.Counted();
    const std::string text = "Received " + base::countOf(c.datagramsReceived, "datagram") + " (" +
                             base::countOf(c.bytesReceived, "byte") + "), sent " +
                             base::countOf(c.datagramsSent, "datagram") + " (" + base::countOf(c.bytesSent, "byte") + ")";
    label_.setText(text::fromBytes(text));
}

}  // namespace udp
