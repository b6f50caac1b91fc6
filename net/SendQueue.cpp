#include "net/SendQueue.h"

#include <algorithm>
#include <bit>

namespace net {

void SendQueue::append(std::string_view bytes)
{
    // Storage grows in powers of two: a queue that its owner keeps within a bound of that kind
    // (the server's 64 MiB) then never holds more than the bound, however its pieces came.
    // Moved to storage of its own, which leaves behind the bytes already written.
    const std::size_t needed = size() + bytes.size();
    if (bytes_.size() + bytes.size() > bytes_.capacity()) {
        std::string grown;
        grown.reserve(std::max(std::bit_ceil(needed), kLeastStorage));
        grown.append(pending());
        bytes_.swap(grown);
        written_ = 0;
    }
    bytes_.append(bytes);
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
    // A queue holds storage only while bytes wait: thousands of idle sessions hold none.
    std::string().swap(bytes_);
    written_ = 0;
}

}  // namespace net
