#pragma once
// Bytes waiting to be written to a connection, in the order they were given, without limit;
// storage only while some wait.
#include <cstddef>
#include <string>
#include <string_view>

namespace net {

class SendQueue {
public:
    void append(std::string_view bytes);
    // The oldest bytes not yet written, as one run.
    std::string_view pending() const { return std::string_view(bytes_).substr(written_); }
    // The first count bytes of pending() were written.
    void consume(std::size_t count);
    bool empty() const { return written_ == bytes_.size(); }
    std::size_t size() const { return bytes_.size() - written_; }
    void clear();

private:
    static constexpr std::size_t kLeastStorage = 64;
    std::string bytes_;
    std::size_t written_ = 0;
};

}  // namespace net
