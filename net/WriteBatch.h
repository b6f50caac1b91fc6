#pragma once
// What the handlers send while the event loop handles one notification is written together,
// once the notification has been handled: one system call per connection and wake-up rather
// than one per reply, bytes and order unchanged, never merged across connections. Outside a
// batch a send is written at once.
#include <vector>

namespace net {

// A connection with bytes queued for the end of the batch.
class QueuedWriter {
public:
    virtual void writeQueued() noexcept = 0;

protected:
    ~QueuedWriter() = default;
};

class WriteBatch {
public:
    // Opens a batch for as long as it lives; the outermost one writes what was queued in it.
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    static bool open() { return depth_ > 0; }
    // Asks for writer->writeQueued() when the outermost batch closes; the writer asks once per
    // batch (writeQueued() is its sign that it may ask again).
    static void defer(QueuedWriter* writer);
    // A writer that goes away is forgotten.
    static void forget(QueuedWriter* writer);

private:
    static inline int depth_ = 0;
    static inline std::vector<QueuedWriter*> queued_;
};

}  // namespace net
