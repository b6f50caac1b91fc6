#include "net/SendQueue.h"

namespace net {

void SendQueue::consume(std::size_t count)
{
    written_ += count;
    if (empty()) {
        clear();
    } else if (written_ > bytes_.size() / 2) {
        // Written bytes are dropped once they outweigh the rest, so each byte moves at most
        // about once however long the queue stays busy.
        bytes_.erase(0, written_);
        written_ = 0;
    }
}

void SendQueue::clear()
{
    // The storage goes too: a large burst once queued holds no memory after it is written.
    std::string().swap(bytes_);
    written_ = 0;
}

}  // namespace net
