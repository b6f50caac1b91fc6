#pragma once
// Storage that containers of one kind let go of, kept on their thread for the next one that
// fills. A server's sessions each fill a send queue and a line framer with one read and empty
// them before the next session's turn: storage taken from the heap each time went back to the
// system (the allocator gives back a large block at the heap's top at once), came again as fresh
// pages to fault in and clear, and grew piece by piece, which cost the window more than the
// replies themselves. Every socket and framer is served on its own thread alone, so nothing is
// shared between threads. Bounded, so an idle program keeps little.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace net {

// How much a spare holds, for the bounds: found for other kinds of storage by argument lookup.
inline std::size_t capacityInBytes(const std::string& s) { return s.capacity(); }
template <typename T>
std::size_t capacityInBytes(const std::vector<T>& v)
{
    return v.capacity() * sizeof(T);
}

// At most kMostKept spares, none larger than kLargest bytes, kMostHeld bytes in all.
template <typename Storage, std::size_t kMostKept, std::size_t kLargest, std::size_t kMostHeld>
class ThreadSpares {
public:
    // The spare given back last, still in the processor's cache; empty storage when none is kept.
    static Storage take()
    {
        if (Kept::gone)
            return Storage{};
        Kept& kept = spares();
        if (kept.items.empty())
            return Storage{};
        Storage storage = std::move(kept.items.back());
        kept.items.pop_back();
        kept.held -= capacityInBytes(storage);
        return storage;
    }

    // Storage emptied by its owner; let go of when it is too small to be worth keeping (a
    // string's room within itself) or past the bounds.
    static void giveBack(Storage&& storage)
    {
        const std::size_t bytes = capacityInBytes(storage);
        if (Kept::gone || bytes < kLeastKept || bytes > kLargest)
            return;
        Kept& kept = spares();
        if (kept.items.size() == kMostKept || kept.held + bytes > kMostHeld)
            return;
        kept.held += bytes;
        kept.items.push_back(std::move(storage));
    }

private:
    static constexpr std::size_t kLeastKept = 64;
    struct Kept {
        // Storage let go of after its thread's spares went (at the program's end) is freed.
        ~Kept() { gone = true; }
        static inline thread_local bool gone = false;
        std::vector<Storage> items;
        std::size_t held = 0;
    };
    static Kept& spares()
    {
        thread_local Kept kept;
        return kept;
    }
};

}  // namespace net
