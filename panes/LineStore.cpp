#include "panes/LineStore.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace panes {
namespace {
// Large enough that a block holds a good thousand datagram lines, small enough that a block
// kept alive by one edited line wastes little.
constexpr std::uint32_t kBlockSize = 64 * 1024;
// The largest block kept aside for reuse.
constexpr std::uint32_t kLargestSpare = 4u << 20;
}  // namespace

LineStore::LineStore()
{
    lines_.push_back(Line{});
}

std::string_view LineStore::line(std::size_t index) const
{
    const Line& l = lines_[index];
    if (l.length == 0)
        return {};
    return std::string_view(block(l.block).data.get() + l.offset, l.length);
}

LineStore::Block& LineStore::reserve(std::uint32_t length)
{
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < length) {
        Block fresh;
        // Sizes in powers of two, so that a block given back fits entries of about its size.
        fresh.capacity = std::max(kBlockSize, length > (1u << 31) ? length : std::bit_ceil(length));
        if (spare_ && spareCapacity_ >= fresh.capacity) {
            fresh.capacity = spareCapacity_;
            fresh.data = std::move(spare_);
            spareCapacity_ = 0;
        } else {
            // The spare stays for a later entry it fits: a stream's reads vary in size.
            fresh.data.reset(new char[fresh.capacity]);
        }
        blocks_.push_back(std::move(fresh));
    }
    return blocks_.back();
}

LineStore::Line LineStore::place(std::string_view text)
{
    Line line;
    if (text.empty())
        return line;
    if (text.size() > 0xFFFFFFFFu - kBlockSize)
        throw std::length_error("line too long for a pane");
    const auto length = static_cast<std::uint32_t>(text.size());
    Block& tail = reserve(length);
    std::memcpy(tail.data.get() + tail.used, text.data(), length);
    line.block = firstBlock_ + static_cast<std::uint32_t>(blocks_.size() - 1);
    line.offset = tail.used;
    line.length = length;
    tail.used += length;
    ++tail.lines;
    bytes_ += length;
    return line;
}

void LineStore::release(const Line& line)
{
    bytes_ -= line.length;
    if (line.block != kNoBlock)
        releaseLines(line.block, 1);
}

void LineStore::releaseLines(std::uint32_t id, std::uint32_t count)
{
    Block& b = block(id);
    b.lines -= count;
    if (b.lines == 0) {
        if (&b == &blocks_.back()) {
            b.used = 0;  // the block being filled is simply filled again
        } else {
            // The larger of two is kept, up to a bound: so the spare soon fits every read of a
            // stream, while a one-time huge entry's block goes back to the system.
            if (b.capacity >= spareCapacity_ && b.capacity <= kLargestSpare) {
                spare_ = std::move(b.data);
                spareCapacity_ = b.capacity;
            }
            b.data.reset();
            b.capacity = b.used = 0;
        }
    }
    while (blocks_.size() > 1 && blocks_.front().lines == 0) {
        blocks_.pop_front();
        ++firstBlock_;
    }
}

void LineStore::forgetAllRows()
{
    for (Line& l : lines_)
        l.rows = -1;
}

void LineStore::extendLast(std::string_view more)
{
    if (more.empty())
        return;
    Line& last = lines_.back();
    const std::size_t grown = std::size_t{last.length} + more.size();
    if (grown > 0xFFFFFFFFu - kBlockSize)
        throw std::length_error("line too long for a pane");
    if (last.length > 0 && last.block == firstBlock_ + blocks_.size() - 1) {
        Block& tail = blocks_.back();
        if (last.offset + last.length == tail.used && tail.capacity - tail.used >= more.size()) {
            std::memcpy(tail.data.get() + tail.used, more.data(), more.size());
            tail.used += static_cast<std::uint32_t>(more.size());
            last.length = static_cast<std::uint32_t>(grown);
            bytes_ += more.size();
            return;
        }
    }
    // Moved to the newest block with as much room again, which it keeps for as long as the line
    // is the newest thing written there.
    const Line old = last;
    const std::string_view before = line(lines_.size() - 1);
    Block& tail = reserve(static_cast<std::uint32_t>(std::min<std::size_t>(2 * grown, 0xFFFFFFFFu - kBlockSize)));
    char* const at = tail.data.get() + tail.used;
    if (!before.empty())
        std::memcpy(at, before.data(), before.size());
    std::memcpy(at + before.size(), more.data(), more.size());
    Line moved;
    moved.block = firstBlock_ + static_cast<std::uint32_t>(blocks_.size() - 1);
    moved.offset = tail.used;
    moved.length = static_cast<std::uint32_t>(grown);
    tail.used += moved.length;
    ++tail.lines;
    bytes_ += more.size();
    lines_.back() = moved;
    // Given back only now: the old bytes were copied from it, and it may be the newest block.
    if (old.length > 0)
        releaseLines(old.block, 1);
}

void LineStore::shortenLast(std::size_t count)
{
    Line& last = lines_.back();
    count = std::min<std::size_t>(count, last.length);
    if (count == 0)
        return;
    bytes_ -= count;
    last.length -= static_cast<std::uint32_t>(count);
    last.rows = -1;
    if (last.length == 0) {
        const std::uint32_t id = last.block;
        last = Line{};
        releaseLines(id, 1);
    }
}

void LineStore::push(std::string_view text)
{
    lines_.push_back(place(text));
}

void LineStore::pushLines(std::string_view text, bool ontoEmptyLast)
{
    pushEntryLines(placeEntry(text), ontoEmptyLast);
}

LineStore::Entry LineStore::placeEntry(std::string_view text)
{
    if (!text.empty())
        std::memcpy(room(text.size()), text.data(), text.size());
    return placeWritten(text.size());
}

char* LineStore::room(std::size_t size)
{
    if (size > 0xFFFFFFFFu - kBlockSize)
        throw std::length_error("entry too long for a pane");
    if (size == 0)
        return nullptr;
    Block& tail = reserve(static_cast<std::uint32_t>(size));
    return tail.data.get() + tail.used;
}

LineStore::Entry LineStore::placeWritten(std::size_t length)
{
    Entry entry;
    entry.length = static_cast<std::uint32_t>(length);
    if (entry.length == 0)
        return entry;
    // The whole text, line breaks included, as one piece; lines will point into it.
    Block& tail = blocks_.back();
    entry.block = firstBlock_ + static_cast<std::uint32_t>(blocks_.size() - 1);
    entry.offset = tail.used;
    tail.used += entry.length;
    ++tail.lines;  // the entry's hold on its block
    return entry;
}

void LineStore::letGo(const Entry& entry)
{
    if (entry.length > 0)
        releaseLines(entry.block, 1);
}

std::string_view LineStore::entryText(const Entry& entry) const
{
    if (entry.length == 0)
        return {};
    return std::string_view(block(entry.block).data.get() + entry.offset, entry.length);
}

void LineStore::pushEntryLines(const Entry& entry, bool ontoEmptyLast, std::size_t from)
{
    const std::string_view text = entryText(entry);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* start = begin + from;
    bool first = true;
    std::uint32_t lines = 0;
    for (;;) {
        // The next CR LF: an LF with a CR before it that is not the previous line break's.
        const char* stop = start;
        while (stop != end) {
            const void* lf = std::memchr(stop, '\n', static_cast<std::size_t>(end - stop));
            if (lf == nullptr) {
                stop = end;
                break;
            }
            stop = static_cast<const char*>(lf);
            if (stop > start && stop[-1] == '\r') {
                --stop;
                break;
            }
            ++stop;
        }
        Line line;
        if (stop > start) {
            line.block = entry.block;
            line.offset = entry.offset + static_cast<std::uint32_t>(start - begin);
            line.length = static_cast<std::uint32_t>(stop - start);
            ++lines;
            bytes_ += line.length;
        }
        if (first && ontoEmptyLast)
            lines_.back() = line;  // an empty line holds no bytes to give back
        else
            lines_.push_back(line);
        first = false;
        if (stop == end)
            break;
        start = stop + 2;
    }
    if (entry.length > 0) {
        Block& b = block(entry.block);
        b.lines += lines;
        --b.lines;  // the entry's hold, now its lines hold the block
        // Bytes that no line points to (nothing but line breaks) go back at once.
        if (b.lines == 0 && b.used == entry.offset + entry.length)
            b.used = entry.offset;
    }
}

void LineStore::set(std::size_t index, std::string_view text)
{
    // Placed before the old bytes go, as text may be a view of them.
    const Line fresh = place(text);
    release(lines_[index]);
    lines_[index] = fresh;
}

void LineStore::insertEmpty(std::size_t index, std::size_t count)
{
    lines_.insert(index, count, Line{});
}

void LineStore::erase(std::size_t index, std::size_t count)
{
    for (std::size_t i = index; i < index + count; ++i)
        release(lines_[i]);
    lines_.erase(index, count);
    if (lines_.empty())
        lines_.push_back(Line{});
}

std::int64_t LineStore::popFront(std::size_t count)
{
    count = std::min(count, lines_.size());
    std::int64_t rows = 0;
    // Lines leave in runs that share a block, so a block's count changes once per run.
    for (std::size_t i = 0; i < count;) {
        const std::uint32_t id = lines_[i].block;
        std::uint32_t run = 0;
        std::size_t length = 0;
        for (; i < count && lines_[i].block == id; ++i) {
            ++run;
            length += lines_[i].length;
            if (lines_[i].rows > 0)
                rows += lines_[i].rows;
        }
        bytes_ -= length;
        if (id != kNoBlock)
            releaseLines(id, run);
    }
    lines_.dropFront(count);
    if (lines_.empty())
        lines_.push_back(Line{});
    return rows;
}

void LineStore::cutFrontOfFirst(std::size_t count)
{
    Line& first = lines_.front();
    count = std::min<std::size_t>(count, first.length);
    first.offset += static_cast<std::uint32_t>(count);
    first.length -= static_cast<std::uint32_t>(count);
    bytes_ -= count;
    first.rows = -1;
    if (first.length == 0 && first.block != kNoBlock) {
        const Line emptied{first.block, 0, 0, -1};
        first.block = kNoBlock;
        release(emptied);
    }
}

void LineStore::clear()
{
    lines_.clear();
    blocks_.clear();
    spare_.reset();
    spareCapacity_ = 0;
    firstBlock_ = 0;
    bytes_ = 0;
    lines_.push_back(Line{});
}

}  // namespace panes
