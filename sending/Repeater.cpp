/*
 * Drives a repeat from a single-shot timer: tick sends what the schedule has due, then arms the
 * timer for the next send. While the channel has bytes waiting, tick returns with the timer idle,
 * and dataTaken resumes it. Having a schedule is what makes the repeat active, and end clears it
 * before telling the owner.
 */
#include "sending/Repeater.h"

#include "sending/SendReport.h"

namespace sending {

Repeater::Repeater(SendChannel& channel, std::function<void(std::uint64_t sent)> onSent,
                   std::function<void(const std::string& line)> onEnded, QObject* parent)
    : QObject(parent), channel_(channel), onSent_(std::move(onSent)), onEnded_(std::move(onEnded))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void Repeater::start(std::string bytes, std::chrono::milliseconds interval, std::uint64_t count)
{
    timer_.stop();
    bytes_ = std::move(bytes);
    sent_ = 0;
    schedule_.emplace(interval, count, clock_());
    tick();
}

void Repeater::stop(const std::string& why)
{
    if (active())
        end(repeatStoppedLine(sent_, why));
}

void Repeater::dataTaken()
{
    if (active() && !timer_.isActive())
        tick();
}

void Repeater::tick()
{
    // Without the sending_ test, a tick from inside send() would see sent_ not yet raised and send
    // the same turn twice.
    if (!active() || sending_)
        return;
    const std::uint64_t due = schedule_->dueBy(clock_());
    while (sent_ < due) {
        // An earlier send still waits in the connection: the rest waits for it to be taken.
        if (channel_.waiting() > 0)
            return;
        std::string why;
        sending_ = true;
        const bool went = channel_.send(bytes_, why);
        sending_ = false;
        // A stop during the send has already reported the end, so this send is not counted and no
        // second line follows.
        if (!active())
            return;
        if (!went) {
            end(repeatStoppedLine(sent_, why));
            return;
        }
        ++sent_;
        if (onSent_)
            onSent_(sent_);
        if (!active())
            return;
    }
    if (schedule_->finished(sent_)) {
        end(repeatDoneLine(sent_));
        return;
    }
    // Rounded up so the timer is not set short of the due time: 99.2 ms becomes 100. When that
    // time passed during the loop the wait is negative, and 0 brings the next tick at once.
    const auto wait = schedule_->dueAt(sent_) - clock_();
    timer_.start(static_cast<int>(std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count())));
}

void Repeater::end(const std::string& line)
{
    timer_.stop();
    schedule_.reset();
    bytes_.clear();
    if (onEnded_)
        onEnded_(line);
}

}  // namespace sending
