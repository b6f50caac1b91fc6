/*
 * Replaces the global operator new and delete with malloc and free and, while a watch is on, notes
 * the size of each block the watched thread takes in a table keyed by address. The replaced forms
 * of new end in allocate() and those of delete in release(), which share the one Watch with
 * ThreadHeapWatch. Its constructor empties the table, names the thread and then raises the flag;
 * held() adds up what is still noted; the destructor lowers the flag and drops the table. The
 * mutex guards the table because a block may be released on another thread than the one that took
 * it.
 */
#include "support/ThreadHeapWatch.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

namespace testsupport {
namespace {

// The watch's own records come from malloc, so recording a block takes no block through new.
template <typename T>
struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    template <typename U>
    MallocAllocator(const MallocAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (void* p = std::malloc(n * sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    friend bool operator==(const MallocAllocator&, const MallocAllocator&) { return true; }
};

using Blocks = std::unordered_map<void*, std::size_t, std::hash<void*>, std::equal_to<void*>,
                                  MallocAllocator<std::pair<void* const, std::size_t>>>;

struct Watch {
    std::atomic<bool> on{false};
    std::thread::id thread;  // written before on is set
    std::mutex mutex;
    Blocks blocks;
};

// Never destroyed: blocks are freed after static destructors have run.
Watch& watch()
{
    // Built in place on malloc's storage: a plain new would enter allocate(), which calls watch()
    // again while this static is still being set up.
    static Watch* const w = new (std::malloc(sizeof(Watch))) Watch;
    return *w;
}

void* allocate(std::size_t size)
{
    // malloc may answer null for 0 bytes, which new must not, so 1 is taken; the table still notes
    // the 0 asked for.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    Watch& w = watch();
    // The flag is read first: its acquire pairs with the constructor's release, which makes the
    // thread id written before it visible here.
    if (w.on.load(std::memory_order_acquire) && std::this_thread::get_id() == w.thread) {
        const std::lock_guard<std::mutex> lock(w.mutex);
        w.blocks.emplace(p, size);
    }
    return p;
}

void release(void* p) noexcept
{
    if (p == nullptr)
        return;
    Watch& w = watch();
    if (w.on.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(w.mutex);
        // Struck out before the free: afterwards malloc could hand the address to the watched
        // thread, whose new entry would then be erased. An address never noted, such as a block
        // from before the watch, changes nothing.
        w.blocks.erase(p);
    }
    std::free(p);
}

}  // namespace

ThreadHeapWatch::ThreadHeapWatch()
{
    Watch& w = watch();
    {
        const std::lock_guard<std::mutex> lock(w.mutex);
        w.blocks.clear();
    }
    w.thread = std::this_thread::get_id();
    w.on.store(true, std::memory_order_release);
}

ThreadHeapWatch::~ThreadHeapWatch()
{
    Watch& w = watch();
    w.on.store(false, std::memory_order_release);
    const std::lock_guard<std::mutex> lock(w.mutex);
    // Swapping with an empty table gives back the bucket storage too, which clear() may keep.
    Blocks().swap(w.blocks);
}

std::size_t ThreadHeapWatch::held() const
{
    Watch& w = watch();
    const std::lock_guard<std::mutex> lock(w.mutex);
    std::size_t bytes = 0;
    for (const auto& block : w.blocks)
        bytes += block.second;
    return bytes;
}

}  // namespace testsupport

// The replaceable forms the others fall back on; the aligned forms keep the library's own pair.
void* operator new(std::size_t size) { return testsupport::allocate(size); }
void* operator new[](std::size_t size) { return testsupport::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // This form is noexcept, so a bad_alloc let through would end the program; the caller gets
    // null instead.
    try {
        return testsupport::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { testsupport::release(p); }
void operator delete[](void* p) noexcept { testsupport::release(p); }
void operator delete(void* p, std::size_t) noexcept { testsupport::release(p); }
void operator delete[](void* p, std::size_t) noexcept { testsupport::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { testsupport::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { testsupport::release(p); }
