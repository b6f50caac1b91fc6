#pragma once
// Cuts what a session receives into CR LF lines, after the editing a person at a terminal
// expects: backspace deletes the byte before it, tab becomes spaces to the next multiple of 8.
// Pure: bytes in, lines out. Linear in the bytes fed, however they are split and edited.
#include <cstddef>
#include <cstdint>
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
    // A line that passes the limit is cut instead of refused: its first `head` bytes (at most the
    // limit) are kept and it is delivered as a line when its CR LF comes, with the length it had
    // (lastLineCutFrom). 0, as at the start, refuses it. A line already being cut stays cut.
    void setCutLongLines(std::size_t head) { cutHead_ = head < limit_ ? head : limit_; }
    std::size_t limit() const { return limit_; }

    // Appends one arrival, editing it byte by byte against the pending bytes. Returns false
    // when the bytes after the last line end pass the limit (looked at between edit bytes and
    // at the arrival's end, so a line may pass it by at most one arrival when its line end
    // comes in the same arrival) and long lines are not cut: those bytes are then dropped and
    // the rest of the arrival is not taken; complete lines before them stay to be taken.
    // A line being cut is not edited past its kept bytes, and its line end cannot be taken back.
    bool feed(std::string_view arrival);

    // The next complete line, CR LF included, taken off the pending bytes. The overload that
    // fills a caller's string reuses its storage.
    bool nextLine(std::string& line);
    std::optional<std::string> nextLine();

    // Everything still pending, taken; empty when nothing is pending.
    std::string takeRest();

    // The length, line end left out, of the line (or rest) taken last when only its first bytes
    // were kept; 0 when it was taken whole. Counted as the bytes came, edit bytes among them (a
    // line before it joined to it by a backspace counts as it was shown).
    std::uint64_t lastLineCutFrom() const { return lastCutFrom_; }

    std::size_t pendingSize() const { return pending_.size() - start_; }

private:
    // Frames an arrival as far as it goes; nothing when the limit refuses it, else the part not
    // taken because a cut began there.
    std::optional<std::string_view> frame(std::string_view arrival);
    std::optional<std::string_view> feedEditing(std::string_view rest);
    // The partial line passed the limit: refused (nothing), or cut and the arrival's `rest` left
    // to be passed over.
    std::optional<std::string_view> overLimit(std::string_view rest);
    // Passes over the bytes of a line being cut up to its line end; returns what follows it.
    std::string_view skipCutLine(std::string_view bytes);
    void appendRun(const char* data, std::size_t size);
    // Counts a run appended at `from` among the bytes that came since the partial line began.
    void countRun(std::size_t from, std::size_t size);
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
    std::size_t cutHead_ = 0;
    // Bytes that came, edit bytes among them, since the partial line began: the length a cut
    // line is told with.
    std::uint64_t cameSincePartial_ = 0;
    // The line being cut: its bytes so far, and whether the last of them was a CR.
    bool cutting_ = false;
    std::uint64_t cutLength_ = 0;
    bool cutEndsInCr_ = false;
    // Cut lines not yet delivered, by where their line end ends in the pending bytes; nothing
    // before the last one's end can be taken back.
    struct CutLine {
        std::size_t end;
        std::uint64_t length;
    };
    std::vector<CutLine> cutLines_;
    std::size_t sealed_ = 0;
    std::uint64_t lastCutFrom_ = 0;
};

}  // namespace net
