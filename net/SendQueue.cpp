#include "net/SendQueue.h"

#include "net/ThreadSpares.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace net {
namespace {

struct Storage {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
};

std::size_t capacityInBytes(const Storage& storage) { return storage.capacity; }

// A session's queue empties once per turn of the event loop (see ThreadSpares.h).
using SpareQueues = ThreadSpares<Storage, 64, std::size_t{1} << 20, std::size_t{4} << 20>;

}  // namespace

void SendQueue::appendGrowing(std::string_view bytes)
{
    const std::size_t waiting = size();
    const std::size_t needed = waiting + bytes.size();
    if (!storage_) {
        Storage spare = SpareQueues::take();
        storage_ = std::move(spare.bytes);
        capacity_ = spare.capacity;
        begin_ = end_ = 0;
    }
    if (needed > capacity_) {
        // Storage grows in powers of two: a queue that its owner keeps within a bound of that
        // kind (the server's 64 MiB) then never holds more than the bound, however its pieces
        // came. Moved to storage of its own, which leaves behind the bytes already written.
        const std::size_t capacity = std::max(std::bit_ceil(needed), kLeastStorage);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (waiting > 0)
            std::memcpy(grown.get(), storage_.get() + begin_, waiting);
        clear();
        storage_ = std::move(grown);
        capacity_ = capacity;
        end_ = waiting;
    } else if (end_ + bytes.size() > capacity_) {
        // Room enough once the written bytes are dropped.
        std::memmove(storage_.get(), storage_.get() + begin_, waiting);
        begin_ = 0;
        end_ = waiting;
    }
    std::memcpy(storage_.get() + end_, bytes.data(), bytes.size());
    end_ += bytes.size();
}

void SendQueue::consume(std::size_t count)
{
    begin_ += std::min(count, size());
    if (empty()) {
        clear();
    } else if (begin_ > end_ - begin_) {
        // Written bytes are dropped once they outweigh the rest, so each byte moves at most
        // about once however long the queue stays busy.
        std::memmove(storage_.get(), storage_.get() + begin_, size());
        end_ -= begin_;
        begin_ = 0;
    }
}

void SendQueue::clear()
{
    // A queue holds storage only while bytes wait: thousands of idle sessions hold none.
    SpareQueues::giveBack(Storage{std::move(storage_), capacity_});
    capacity_ = begin_ = end_ = 0;
}

}  // namespace net
