#include "net/LineFramer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace net {
namespace {
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr std::size_t kTabWidth = 8;

const char* find(const char* from, const char* end, char c)
{
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit ? static_cast<const char*>(hit) : end;
}

// The storage of the framer that last let go of its bytes, for the next one that takes some: a
// server's sessions each frame a read and deliver all of it in turn, and storage taken afresh
// for each read (and grown line end by line end) cost allocations by the dozen a read. One of
// each is kept, as framers of one thread never hold bytes at once but for a session's partial
// line; bounded, so an idle program keeps little.
// A session lets go of its framer as soon as it has delivered every line, so the framer gives its
// storage here as it goes too. A framer that outlives its thread's spares (one destroyed at the
// program's end) does without them.
struct SpareStorage {
    static constexpr std::size_t kMostBytes = 256 * 1024;
    static constexpr std::size_t kMostLineEnds = 32 * 1024;
    ~SpareStorage() { gone = true; }
    static inline thread_local bool gone = false;
    std::string bytes;
    std::vector<std::size_t> lineEnds;
};
thread_local SpareStorage spare;

void takeSpare(std::string& bytes)
{
    if (!SpareStorage::gone && bytes.capacity() < spare.bytes.capacity())
        bytes.swap(spare.bytes);
}

void takeSpare(std::vector<std::size_t>& lineEnds)
{
    if (!SpareStorage::gone && lineEnds.capacity() < spare.lineEnds.capacity())
        lineEnds.swap(spare.lineEnds);
}

// Leaves `bytes` without storage of its own, as an idle session's framer holds none.
void giveBack(std::string& bytes)
{
    bytes.clear();
    if (!SpareStorage::gone && bytes.capacity() > spare.bytes.capacity() && bytes.capacity() <= SpareStorage::kMostBytes)
        bytes.swap(spare.bytes);
    std::string().swap(bytes);
}

void giveBack(std::vector<std::size_t>& lineEnds)
{
    lineEnds.clear();
    if (!SpareStorage::gone && lineEnds.capacity() > spare.lineEnds.capacity() &&
        lineEnds.capacity() <= SpareStorage::kMostLineEnds)
        lineEnds.swap(spare.lineEnds);
    std::vector<std::size_t>().swap(lineEnds);
}
}  // namespace

LineFramer::~LineFramer()
{
    giveBack(pending_);
    giveBack(lineEnds_);
}

void LineFramer::appendRun(const char* data, std::size_t size)
{
    const std::size_t from = pending_.size();
    pending_.append(data, size);
    recordLineEnds(from);
}

void LineFramer::recordLineEnds(std::size_t from)
{
    if (lineEnds_.empty())
        takeSpare(lineEnds_);
    const char* base = pending_.data();
    const char* end = base + pending_.size();
    for (const char* lf = find(base + from, end, '\n'); lf != end; lf = find(lf + 1, end, '\n')) {
        const std::size_t at = static_cast<std::size_t>(lf - base);
        // The CR may be the last byte of an earlier arrival, but not one already delivered.
        if (at > start_ && base[at - 1] == '\r')
            lineEnds_.push_back(at + 1);
    }
}

void LineFramer::appendSpaces(std::size_t count)
{
    pending_.append(count, ' ');
}

void LineFramer::eraseLastByte()
{
    if (next_ < lineEnds_.size() && lineEnds_.back() == pending_.size())
        lineEnds_.pop_back();  // the LF of a line not yet delivered
    pending_.pop_back();
}

bool LineFramer::dropPartial()
{
    pending_.resize(partialStart());
    return false;
}

bool LineFramer::feed(std::string_view arrival)
{
    dropDelivered();
    if (pending_.empty())
        takeSpare(pending_);
    const std::size_t from = pending_.size();
    // Most arrivals hold no edit byte: they go in whole and are searched where they now lie,
    // hot in the cache, rather than once more where the caller keeps them.
    pending_.append(arrival);
    std::size_t plain = arrival.size();
    if (lineEdit_) {
        const char* base = pending_.data() + from;
        const char* end = base + arrival.size();
        plain = static_cast<std::size_t>(std::min(find(base, end, kBackspace), find(base, end, kTab)) - base);
        pending_.resize(from + plain);
    }
    recordLineEnds(from);
    if (!partialWithinLimit())
        return dropPartial();
    return plain == arrival.size() || feedEditing(arrival.substr(plain));
}

bool LineFramer::feedEditing(std::string_view rest)
{
    const char* p = rest.data();
    const char* const end = p + rest.size();
    // Runs between edit bytes go in whole; each kind of edit byte is searched for once.
    const char* nextBackspace = find(p, end, kBackspace);
    const char* nextTab = find(p, end, kTab);
    while (p < end) {
        const char* edit = std::min(nextBackspace, nextTab);
        if (edit > p) {
            appendRun(p, static_cast<std::size_t>(edit - p));
            if (!partialWithinLimit())
                return dropPartial();
            p = edit;
            if (p == end)
                break;
        }
        ++p;
        if (edit == nextBackspace) {
            if (pendingSize() > 0)
                eraseLastByte();
            // A line end taken back joins a complete line to the partial one, which may then
            // pass the bound with no byte added.
            if (!partialWithinLimit())
                return dropPartial();
            nextBackspace = find(p, end, kBackspace);
        } else {
            // Columns count from the first pending byte, as the terminal's user sees them when
            // the line before has been taken.
            appendSpaces(kTabWidth - pendingSize() % kTabWidth);
            if (!partialWithinLimit())
                return dropPartial();
            nextTab = find(p, end, kTab);
        }
    }
    return true;
}

bool LineFramer::nextLine(std::string& line)
{
    if (next_ == lineEnds_.size())
        return false;
    const std::size_t end = lineEnds_[next_++];
    line.assign(pending_, start_, end - start_);
    start_ = end;
    return true;
}

std::optional<std::string> LineFramer::nextLine()
{
    std::string line;
    if (!nextLine(line))
        return std::nullopt;
    return line;
}

std::string LineFramer::takeRest()
{
    std::string rest = pending_.substr(start_);
    start_ = pending_.size();
    next_ = lineEnds_.size();
    dropDelivered();
    return rest;
}

void LineFramer::dropDelivered()
{
    if (next_ == lineEnds_.size()) {
        // An idle session holds no storage: thousands of them wait between lines.
        giveBack(lineEnds_);
        next_ = 0;
    }
    if (start_ == pending_.size()) {
        giveBack(pending_);
        start_ = 0;
        return;
    }
    // Delivered bytes are moved out only once they are the larger part, so each byte is moved
    // a bounded number of times and the cost stays linear.
    if (start_ < 4096 || start_ < pending_.size() / 2)
        return;
    pending_.erase(0, start_);
    lineEnds_.erase(lineEnds_.begin(), lineEnds_.begin() + static_cast<std::ptrdiff_t>(next_));
    next_ = 0;
    for (std::size_t& e : lineEnds_)
        e -= start_;
    start_ = 0;
}

}  // namespace net
