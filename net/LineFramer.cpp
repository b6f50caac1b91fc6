#include "net/LineFramer.h"

#include "net/ThreadSpares.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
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

// A session lets go of its framer as soon as it has delivered every line, and a framer lets go
// of its storage whenever it has delivered everything: the next framer of the thread takes it up
// (see ThreadSpares.h). Framers of one thread hold bytes at once only for a session's partial line.
using SpareBytes = ThreadSpares<std::string, 2, 256 * 1024, 512 * 1024>;
using SpareLineEnds = ThreadSpares<std::vector<std::size_t>, 2, 256 * 1024, 512 * 1024>;

// An empty container takes up the spare, where one is kept that holds more than its own.
template <typename Spares, typename Container>
void takeSpare(Container& container)
{
    if (!container.empty())
        return;
    Container spare = Spares::take();
    if (spare.capacity() > container.capacity())
        container.swap(spare);
    Spares::giveBack(std::move(spare));
}

// Leaves the container without storage of its own, as an idle session's framer holds none.
template <typename Spares, typename Container>
void giveBack(Container& container)
{
    container.clear();
    Spares::giveBack(std::exchange(container, Container{}));
}
}  // namespace

LineFramer::~LineFramer()
{
    giveBack<SpareBytes>(pending_);
    giveBack<SpareLineEnds>(lineEnds_);
}

void LineFramer::appendRun(const char* data, std::size_t size)
{
    const std::size_t from = pending_.size();
    pending_.append(data, size);
    recordLineEnds(from);
    countRun(from, size);
}

void LineFramer::countRun(std::size_t from, std::size_t size)
{
    // A run holds no edit byte: what follows its last line end came as it stands.
    if (!lineEnds_.empty() && lineEnds_.back() > from)
        cameSincePartial_ = pending_.size() - lineEnds_.back();
    else
        cameSincePartial_ += size;
}

void LineFramer::recordLineEnds(std::size_t from)
{
    takeSpare<SpareLineEnds>(lineEnds_);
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
    const bool lineEnd = next_ < lineEnds_.size() && lineEnds_.back() == pending_.size();
    if (lineEnd)
        lineEnds_.pop_back();  // the LF of a line not yet delivered
    pending_.pop_back();
    // The line before joins the partial one: it counts as it is shown, with the LF taken back.
    if (lineEnd)
        cameSincePartial_ += pending_.size() - partialStart() + 1;
}

bool LineFramer::dropPartial()
{
    pending_.resize(partialStart());
    cameSincePartial_ = 0;
    return false;
}

std::optional<std::string_view> LineFramer::overLimit(std::string_view rest)
{
    if (cutHead_ == 0) {
        dropPartial();
        return std::nullopt;
    }
    const std::size_t start = partialStart();
    cutLength_ = cameSincePartial_;
    cutEndsInCr_ = pending_.back() == '\r';
    pending_.resize(start + cutHead_);
    cutting_ = true;
    return rest;
}

std::string_view LineFramer::skipCutLine(std::string_view bytes)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* lf = find(begin, end, '\n'); lf != end; lf = find(lf + 1, end, '\n')) {
        if (!(lf > begin ? lf[-1] == '\r' : cutEndsInCr_))
            continue;
        // The CR before the LF ends the line; it is not one of its bytes.
        const auto before = static_cast<std::size_t>(lf - begin);
        cutLength_ += before;
        cutLength_ -= 1;
        pending_.append("\r\n");
        lineEnds_.push_back(pending_.size());
        cutLines_.push_back({pending_.size(), cutLength_});
        sealed_ = pending_.size();
        cutting_ = false;
        cameSincePartial_ = 0;
        return bytes.substr(before + 1);
    }
    cutLength_ += bytes.size();
    if (!bytes.empty())
        cutEndsInCr_ = bytes.back() == '\r';
    return {};
}

bool LineFramer::feed(std::string_view arrival)
{
    dropDelivered();
    takeSpare<SpareBytes>(pending_);
    // A cut line passes over its bytes to its line end; what follows is framed again, and may
    // be cut in its turn.
    for (;;) {
        if (cutting_)
            arrival = skipCutLine(arrival);
        if (arrival.empty())
            return true;
        const std::optional<std::string_view> rest = frame(arrival);
        if (!rest)
            return false;
        if (!cutting_)
            return true;
        arrival = *rest;
    }
}

std::optional<std::string_view> LineFramer::frame(std::string_view arrival)
{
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
    countRun(from, plain);
    if (!partialWithinLimit())
        return overLimit(arrival.substr(plain));
    if (plain == arrival.size())
        return std::string_view{};
    return feedEditing(arrival.substr(plain));
}

std::optional<std::string_view> LineFramer::feedEditing(std::string_view rest)
{
    const char* p = rest.data();
    const char* const end = p + rest.size();
    auto after = [&](const char* at) { return std::string_view(at, static_cast<std::size_t>(end - at)); };
    // Runs between edit bytes go in whole; each kind of edit byte is searched for once.
    const char* nextBackspace = find(p, end, kBackspace);
    const char* nextTab = find(p, end, kTab);
    while (p < end) {
        const char* edit = std::min(nextBackspace, nextTab);
        if (edit > p) {
            appendRun(p, static_cast<std::size_t>(edit - p));
            if (!partialWithinLimit())
                return overLimit(after(edit));
            p = edit;
            if (p == end)
                break;
        }
        ++p;
        ++cameSincePartial_;
        if (edit == nextBackspace) {
            // Not into a cut line: its kept bytes and its line end stand as they were given.
            if (pendingSize() > 0 && pending_.size() > sealed_)
                eraseLastByte();
            // A line end taken back joins a complete line to the partial one, which may then
            // pass the bound with no byte added.
            if (!partialWithinLimit())
                return overLimit(after(p));
            nextBackspace = find(p, end, kBackspace);
        } else {
            // Columns count from the first pending byte, as the terminal's user sees them when
            // the line before has been taken.
            appendSpaces(kTabWidth - pendingSize() % kTabWidth);
            if (!partialWithinLimit())
                return overLimit(after(p));
            nextTab = find(p, end, kTab);
        }
    }
    return std::string_view{};
}

bool LineFramer::nextLine(std::string& line)
{
    if (next_ == lineEnds_.size())
        return false;
    const std::size_t end = lineEnds_[next_++];
    line.assign(pending_, start_, end - start_);
    start_ = end;
    lastCutFrom_ = 0;
    if (!cutLines_.empty() && cutLines_.front().end == end) {
        lastCutFrom_ = cutLines_.front().length;
        cutLines_.erase(cutLines_.begin());
    }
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
    lastCutFrom_ = cutting_ ? cutLength_ : 0;
    cutting_ = false;
    cutLines_.clear();
    cameSincePartial_ = 0;
    dropDelivered();
    return rest;
}

void LineFramer::dropDelivered()
{
    if (next_ == lineEnds_.size()) {
        // An idle session holds no storage: thousands of them wait between lines.
        giveBack<SpareLineEnds>(lineEnds_);
        next_ = 0;
    }
    if (start_ == pending_.size()) {
        giveBack<SpareBytes>(pending_);
        start_ = 0;
        sealed_ = 0;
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
    for (CutLine& cut : cutLines_)
        cut.end -= start_;
    sealed_ = sealed_ > start_ ? sealed_ - start_ : 0;
    start_ = 0;
}

}  // namespace net
