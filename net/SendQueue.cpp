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
    // A queue holds storage only while bytes wait: thousands of idle sessions hold none.
    std::string().swap(bytes_);
    written_ = 0;
}

}  // namespace net
