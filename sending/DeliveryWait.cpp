/*
 * Keeps close callbacks in a list while a 20 ms timer polls the channel's delivery state; the list
 * being non-empty is what marks a wait as running. holdClose starts the wait, and look, closeNow
 * and connectionEnded are its ways out, through release, which runs the held callbacks in the
 * order they came.
 */
#include "sending/DeliveryWait.h"

#include "sending/SendReport.h"

namespace sending {
namespace {

// The system tells nothing when the peer acknowledges bytes: how often it is asked meanwhile.
constexpr int kLookMs = 20;

}  // namespace

DeliveryWait::DeliveryWait(SendChannel& channel, Clock clock, QObject* parent)
    : QObject(parent), channel_(channel), clock_(std::move(clock))
{
    timer_.setInterval(kLookMs);
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
}

bool DeliveryWait::holdClose(std::function<void()> close, std::string_view who, std::string_view again)
{
    // The close this wait is making now must go through.
    if (releasing_)
        return false;
    // A later close joins the running wait: it adds no line to the pane, keeps the first who_ and
    // does not push the deadline back.
    if (holding()) {
        closers_.push_back(std::move(close));
        return true;
    }
    const net::Delivery delivery = channel_.delivery();
    if (delivery.onTheirWay() == 0)
        return false;
    who_ = std::string(who);
    closers_.push_back(std::move(close));
    deadline_ = clock_() + kLongest;
    channel_.report(closeWaitsLine(who, delivery.onTheirWay(), static_cast<int>(kLongest.count()), again));
    timer_.start();
    return true;
}

void DeliveryWait::closeNow()
{
    if (!holding())
        return;
    // Asked afresh, since the bytes may have arrived after the last look; then the empty string
    // makes release report nothing.
    const net::Delivery delivery = channel_.delivery();
    release(delivery.onTheirWay() == 0 ? std::string()
                                       : closedBeforeDeliveryLine(who_, "at once", delivery.onTheirWay(),
                                                                  delivery.acknowledged));
}

void DeliveryWait::connectionEnded()
{
    if (holding())
        release({});
}

void DeliveryWait::look()
{
    const net::Delivery delivery = channel_.delivery();
    // Checked before the deadline, so bytes that arrive by the last look still end the wait
    // without a line.
    if (delivery.onTheirWay() == 0) {
        release({});
        return;
    }
    if (clock_() >= deadline_)
        release(closedBeforeDeliveryLine(who_, "after " + std::to_string(kLongest.count()) + " s",
                                         delivery.onTheirWay(), delivery.acknowledged));
}

void DeliveryWait::release(const std::string& line)
{
    timer_.stop();
    if (!line.empty())
        channel_.report(line);
    // Swapped out before any callback runs: holding() is then false, so a callback that leads back
    // to closeNow or connectionEnded releases nothing twice.
    std::vector<std::function<void()>> closers;
    closers.swap(closers_);
    // Set for the length of the loop, so a callback that asks holdClose again gets false and
    // closes; the destructor clears it even when a callback throws.
    struct Releasing {
        bool& flag;
        explicit Releasing(bool& f) : flag(f) { flag = true; }
        ~Releasing() { flag = false; }
    } releasing(releasing_);
    for (const auto& close : closers)
        close();
}

}  // namespace sending
