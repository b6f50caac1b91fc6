#pragma once
// Cuts what a session receives into CR LF lines, after the editing a person at a terminal
// expects: backspace deletes the byte before it, tab becomes spaces to the next multiple of 8.
// Pure: bytes in, lines out. Linear in the bytes fed, however they are split and edited.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class LineFramer {
public:
    // Far above any command line a person or a board sends; a peer that never ends a line
    // cannot make a session hold more than this.
    static constexpr std::size_t kDefaultLimit = std::size_t{1} << 20;

    explicit LineFramer(std::size_t limit = kDefaultLimit) : limit_(limit) {}
    // Its storage goes to the next framer of the thread (see the .cpp).
    ~LineFramer();
    LineFramer(const LineFramer&) = delete;
    LineFramer& operator=(const LineFramer&) = delete;

    void setLineEdit(bool on) { lineEdit_ = on; }
    std::size_t limit() const { return limit_; }

    // Appends one arrival, editing it byte by byte against the pending bytes. Returns false
    // when the bytes after the last line end pass the limit (looked at between edit bytes and
    // at the arrival's end, so a line may pass it by at most one arrival when its line end
    // comes in the same arrival): those bytes are then dropped and the rest of the arrival is
    // not taken; complete lines before them stay to be taken.
    bool feed(std::string_view arrival);

    // The next complete line, CR LF included, taken off the pending bytes. The overload that
    // fills a caller's string reuses its storage.
    bool nextLine(std::string& line);
    std::optional<std::string> nextLine();

    // Everything still pending, taken; empty when nothing is pending.
    std::string takeRest();

    std::size_t pendingSize() const { return pending_.size() - start_; }

private:
    bool feedEditing(std::string_view rest);
    void appendRun(const char* data, std::size_t size);
    void recordLineEnds(std::size_t from);
    void appendSpaces(std::size_t count);
    void eraseLastByte();
    bool partialWithinLimit() const { return pending_.size() - partialStart() <= limit_; }
    bool dropPartial();
    std::size_t partialStart() const { return next_ < lineEnds_.size() ? lineEnds_.back() : start_; }
    // Lets go of what has been delivered; done before new bytes go in, when little is left.
    void dropDelivered();

    std::string pending_;
    std::size_t start_ = 0;  // first byte not yet delivered
    // Offsets just past each CR LF in the pending bytes, in order; those from next_ on are not
    // delivered yet. Kept as the bytes go in, so a line end is never searched for twice and a
    // backspace that takes one back costs nothing.
    std::vector<std::size_t> lineEnds_;
    std::size_t next_ = 0;
    std::size_t limit_;
    bool lineEdit_ = false;
};

}  // namespace net
