#include "net/DatagramQueue.h"

#include <algorithm>

namespace net {

void DatagramQueue::Batch::add(std::string_view payload, const IpEndpoint& from)
{
    Entry e;
    e.offset = static_cast<std::uint32_t>(bytes.size());
    e.size = static_cast<std::uint32_t>(payload.size());
    e.from = from;
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    entries.push_back(e);
}

// Neighbouring losses merge: 3 and then 2 become one entry of 5.
void DatagramQueue::Batch::addDropped(std::uint64_t count)
{
    if (count == 0)
        return;
    if (!entries.empty() && entries.back().dropped != 0) {
        entries.back().dropped += count;
        return;
    }
    Entry e;
    e.offset = static_cast<std::uint32_t>(bytes.size());
    e.dropped = count;
    entries.push_back(e);
}

std::size_t DatagramQueue::Batch::cost() const
{
    return bytes.size() + entries.size() * sizeof(Entry);
}

bool DatagramQueue::push(Batch&& batch)
{
    std::lock_guard lock(mutex_);
    const bool wasEmpty = batches_.empty();
    // The usual case, a batch that fits whole with no loss to fold in, is queued as it stands:
    // the reader thread copies each datagram once.
    const bool hasLoss = std::any_of(batch.entries.begin(), batch.entries.end(),
                                     [](const Entry& e) { return e.dropped != 0; });
    if (!batch.entries.empty() && unreported_ == 0 && !hasLoss && cost_ + batch.cost() + sizeof(Entry) <= limit_) {
        cost_ += batch.cost();
        batches_.push_back(std::move(batch));
        return wasEmpty;
    }
    Batch kept;
    kept.bytes.reserve(batch.bytes.size());
    kept.entries.reserve(batch.entries.size() + 1);
    for (const Entry& e : batch.entries) {
        if (e.dropped != 0) {
            unreported_ += e.dropped;
            continue;
        }
        if (cost_ + kept.cost() + e.size + sizeof(Entry) * 2 > limit_) {
            ++unreported_;
            continue;
        }
        kept.addDropped(unreported_);
        unreported_ = 0;
        kept.add(batch.payload(e), e.from);
    }
    if (kept.entries.empty())
        return wasEmpty && unreported_ > 0;  // a loss is reported even if nothing follows it
    cost_ += kept.cost();
    batches_.push_back(std::move(kept));
    return wasEmpty;
}

bool DatagramQueue::take(Batch& out)
{
    std::lock_guard lock(mutex_);
    if (batches_.empty()) {
        // A pending loss is newer than every queued batch, so it is handed out only once they are
        // gone.
        if (unreported_ == 0)
            return false;
        out = Batch{};
        out.addDropped(unreported_);
        unreported_ = 0;
        return true;
    }
    out = std::move(batches_.front());
    batches_.pop_front();
    // Cost depends on sizes, which the move preserves, so this subtracts exactly what push added.
    cost_ -= out.cost();
    return true;
}

void DatagramQueue::clear()
{
    std::lock_guard lock(mutex_);
    batches_.clear();
    cost_ = 0;
    unreported_ = 0;
}

std::size_t DatagramQueue::queuedCost() const
{
    std::lock_guard lock(mutex_);
    return cost_;
}

}  // namespace net
