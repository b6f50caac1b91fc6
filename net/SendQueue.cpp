#include "net/SendQueue.h"

namespace net {
namespace {
constexpr std::size_t kKeptCapacity = 16 * 1024;
}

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
    // A large burst once queued holds no memory after it is written; the storage of everyday
    // replies is kept for the next.
    if (bytes_.capacity() > kKeptCapacity)
        std::string().swap(bytes_);
    else
        bytes_.clear();
    written_ = 0;
}

}  // namespace net
