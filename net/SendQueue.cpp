#include "net/SendQueue.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

namespace net {
namespace {

struct Storage {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
};

// Storage of queues that emptied, for the next queues that fill. A server's sessions each fill a
// queue with a read's replies and empty it once per turn of the event loop: taken from the heap
// each time, the storage went back to the system at every turn (the allocator gives back a large
// block at the heap's top at once) and came again as fresh pages to fault in and clear, which
// cost the window more than the replies themselves. Bounded, so an idle program holds little.
class SpareStorage {
public:
    ~SpareStorage() { gone = true; }

    // A queue that outlives its thread's spares (one destroyed at the program's end) does
    // without them.
    static inline thread_local bool gone = false;

    // The most recently given back, still in the processor's cache; nothing when none is kept.
    Storage take()
    {
        if (spares_.empty())
            return {};
        Storage storage = std::move(spares_.back());
        spares_.pop_back();
        held_ -= storage.capacity;
        return storage;
    }

    void giveBack(Storage&& storage)
    {
        if (storage.capacity > kLargest || held_ + storage.capacity > kMostHeld || spares_.size() == kMostKept)
            return;
        held_ += storage.capacity;
        spares_.push_back(std::move(storage));
    }

private:
    static constexpr std::size_t kLargest = std::size_t{1} << 20;
    static constexpr std::size_t kMostHeld = std::size_t{4} << 20;
    static constexpr std::size_t kMostKept = 64;
    std::vector<Storage> spares_;
    std::size_t held_ = 0;
};

// Every socket of a thread is served on that thread alone.
thread_local SpareStorage spareStorage;

Storage takeSpare()
{
    return SpareStorage::gone ? Storage{} : spareStorage.take();
}

void giveSpareBack(Storage&& storage)
{
    if (!SpareStorage::gone)
        spareStorage.giveBack(std::move(storage));
}

}  // namespace

void SendQueue::appendGrowing(std::string_view bytes)
{
    const std::size_t waiting = size();
    const std::size_t needed = waiting + bytes.size();
    if (!storage_) {
        Storage spare = takeSpare();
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
    if (storage_)
        giveSpareBack(Storage{std::move(storage_), capacity_});
    storage_.reset();
    capacity_ = begin_ = end_ = 0;
}

}  // namespace net
