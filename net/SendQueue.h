#pragma once
// Bytes waiting to be written to a connection, in the order they were given, without limit;
// storage only while some wait.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace net {

class SendQueue {
public:
    SendQueue() = default;
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;
    ~SendQueue() { clear(); }

    // A server's reply comes in several small pieces, each appended here: while they fit, a
    // piece costs a copy and nothing more.
    void append(std::string_view bytes)
    {
        if (bytes.empty())
            return;
        if (bytes.size() > capacity_ - end_) {
            appendGrowing(bytes);
            return;
        }
        std::memcpy(storage_.get() + end_, bytes.data(), bytes.size());
        end_ += bytes.size();
    }
    // The oldest bytes not yet written, as one run.
    std::string_view pending() const { return {storage_.get() + begin_, end_ - begin_}; }
    // The first count bytes of pending() were written.
    void consume(std::size_t count);
    bool empty() const { return begin_ == end_; }
    std::size_t size() const { return end_ - begin_; }
    void clear();

private:
    void appendGrowing(std::string_view bytes);

    static constexpr std::size_t kLeastStorage = 64;
    std::unique_ptr<char[]> storage_;
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;  // the first byte not yet written
    std::size_t end_ = 0;
};

}  // namespace net
