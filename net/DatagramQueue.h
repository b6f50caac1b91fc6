#pragma once
// Datagrams taken off a socket by a reader thread and handed to the event loop's thread, in
// arrival order, within a bound of memory. What does not fit is not queued but counted, and the
// count takes its place in the order as a marker, so that a loss is reported where it happened.
#include "net/Endpoint.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

namespace net {

class DatagramQueue {
public:
    struct Entry {
        std::uint32_t offset = 0;   // into the batch's bytes
        std::uint32_t size = 0;
        IpEndpoint from;            // the sender
        std::uint64_t dropped = 0;  // not 0: no datagram, but this many lost before the next one
    };
    // Datagrams read together, their bytes one after another.
    struct Batch {
        std::vector<char> bytes;
        std::vector<Entry> entries;
        void add(std::string_view payload, const IpEndpoint& from);
        void addDropped(std::uint64_t count);
        std::string_view payload(const Entry& e) const { return {bytes.data() + e.offset, e.size}; }
        std::size_t cost() const;
    };

    explicit DatagramQueue(std::size_t limitBytes) : limit_(limitBytes) {}

    // The reader's side: what fits of the batch is queued, the rest counted as dropped. True when
    // the queue was empty before (and now holds something or a loss to report), so the other
    // side needs waking.
    bool push(Batch&& batch);
    // The other side: the oldest batch; with none left, a marker of what was dropped since.
    bool take(Batch& out);
    // Everything queued and counted goes (the socket it came from is gone).
    void clear();

    std::size_t queuedCost() const;

private:
    mutable std::mutex mutex_;
    std::deque<Batch> batches_;
    std::size_t cost_ = 0;
    std::size_t limit_;
    std::uint64_t unreported_ = 0;  // dropped since the last marker
};

}  // namespace net
