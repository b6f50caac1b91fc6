#include "net/WriteBatch.h"

#include <algorithm>

namespace net {

WriteBatch::WriteBatch()
{
    ++depth_;
}

WriteBatch::~WriteBatch()
{
    if (depth_ > 1) {
        --depth_;
        return;
    }
    // Still open while writing: a writer that finds its connection gone closes it, and what
    // that close sends is queued and written in this same round.
    for (std::size_t i = 0; i < queued_.size(); ++i) {
        QueuedWriter* writer = queued_[i];
        if (writer != nullptr)
            writer->writeQueued();
    }
    queued_.clear();
    --depth_;
}

void WriteBatch::defer(QueuedWriter* writer)
{
    queued_.push_back(writer);
}

void WriteBatch::forget(QueuedWriter* writer)
{
    std::replace(queued_.begin(), queued_.end(), writer, static_cast<QueuedWriter*>(nullptr));
}

}  // namespace net
