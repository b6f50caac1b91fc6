#pragma once
// Cuts what a session receives into CR LF lines, after the editing a person at a terminal
// expects: backspace deletes the byte before it, tab becomes spaces to the next multiple of 8.
// Pure: bytes in, lines out. Linear in the bytes fed, however they are split.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class LineFramer {
public:
    // Far above any command line a person or a board sends; a peer that never ends a line
    // cannot make a session hold more than this.
    static constexpr std::size_t kDefaultLimit = std::size_t{1} << 20;

    explicit LineFramer(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    void setLineEdit(bool on) { lineEdit_ = on; }
    std::size_t limit() const { return limit_; }

    // Appends one arrival, editing it byte by byte against the pending bytes. Returns false
    // when the bytes after the last line end would pass the limit; the arrival is then kept
    // only up to that point.
    bool feed(std::string_view arrival);

    // The next complete line, CR LF included, taken off the pending bytes.
    std::optional<std::string> nextLine();

    // Everything still pending (the final partial line), taken; empty when nothing is pending.
    std::string takeRest();

    std::size_t pendingSize() const { return pending_.size() - start_; }

private:
    void appendByte(char c);
    void eraseLastByte();
    void compact();

    std::string pending_;
    std::size_t start_ = 0;        // first byte not yet delivered
    std::size_t searchFrom_ = 0;   // no line ends before this (besides at most one CR just before it)
    std::size_t partialFrom_ = 0;  // first byte after the last CR LF in the pending bytes
    std::size_t limit_;
    bool lineEdit_ = false;
};

}  // namespace server
