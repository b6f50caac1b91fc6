/*
 * Keeps a label in step with a socket's byte counts. Connecting and closing draw at once, while
 * the paced refresh between them draws only on a change; all three go through show, which records
 * what was drawn for the next comparison.
 */
#include "clients/ClientCounters.h"

#include "base/CountText.h"
#include "net/TWSocket.h"
#include "text/FieldText.h"

#include <QLabel>

#include <utility>

namespace clients {

ClientCounters::ClientCounters(QLabel& label, const TWSocket& socket, base::Scheduler& timers, std::string name)
    : label_(label), socket_(socket), name_(std::move(name)), paced_(timers, [this] { refresh(); })
{
}

void ClientCounters::connected()
{
    open_ = true;
    // Drawn without comparing: a new connection at 0 and 0 can equal the remembered counts, and
    // refresh would then leave the label as it was.
    show(socket_.BytesReceived(), socket_.BytesSent(), true);
    paced_.keepLooking(true);
}

void ClientCounters::closed()
{
    // Also told after a connect that failed, which had no connection to count.
    if (!open_)
        return;
    open_ = false;
    paced_.keepLooking(false);
    // Drawn even if the counts stand still, because the tool tip's wording changes from "since" to
    // "last connection".
    show(socket_.BytesReceived(), socket_.BytesSent(), false);
}

void ClientCounters::refresh()
{
    if (!open_)
        return;
    const std::uint64_t received = socket_.BytesReceived();
    const std::uint64_t sent = socket_.BytesSent();
    if (received != shownReceived_ || sent != shownSent_)
        show(received, sent, true);
}

void ClientCounters::show(std::uint64_t received, std::uint64_t sent, bool open)
{
    shownReceived_ = received;
    shownSent_ = sent;
    label_.setText(text::fromBytes(base::shortInOutText(received, sent)));
    label_.setToolTip(text::fromBytes(base::receivedAndSentText(received, sent) +
                             (open ? " since " + name_ + " connected" : " on " + name_ + "'s last connection")));
}

}  // namespace clients
