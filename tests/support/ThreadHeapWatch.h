#pragma once
// What the calling thread takes through operator new from now on and has not given back, by the
// time it asks: the storage that code run on this thread kept. The whole process's heap figures
// say something else: they also count what other threads take meanwhile (the window's UDP
// reader takes its read buffer when its thread first runs, which on a busy machine can be at any
// moment) and what was there before and went. A block freed on another thread counts as given
// back. One watch at a time; a test program that uses one has its operator new replaced by this
// file's, which only looks at a flag while no watch is on.
#include <cstddef>

namespace testsupport {

class ThreadHeapWatch {
public:
    ThreadHeapWatch();
    ~ThreadHeapWatch();
    ThreadHeapWatch(const ThreadHeapWatch&) = delete;
    ThreadHeapWatch& operator=(const ThreadHeapWatch&) = delete;

    // Bytes asked for since the watch began, in blocks still held.
    std::size_t held() const;
};

}  // namespace testsupport
