#include "panes/LineStore.h"

#include <cstring>
#include <stdexcept>

namespace panes {
namespace {
// Large enough that a block holds a good thousand datagram lines, small enough that a block
// kept alive by one edited line wastes little.
constexpr std::uint32_t kBlockSize = 64 * 1024;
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

LineStore::Line LineStore::place(std::string_view text)
{
    Line line;
    if (text.empty())
        return line;
    if (text.size() > 0xFFFFFFFFu - kBlockSize)
        throw std::length_error("line too long for a pane");
    const auto length = static_cast<std::uint32_t>(text.size());
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < length) {
        Block fresh;
        fresh.capacity = std::max(kBlockSize, length);
        fresh.data.reset(new char[fresh.capacity]);
        blocks_.push_back(std::move(fresh));
    }
    Block& tail = blocks_.back();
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
    if (line.block == kNoBlock)
        return;
    Block& b = block(line.block);
    if (--b.lines == 0) {
        if (&b == &blocks_.back()) {
            b.used = 0;  // the block being filled is simply filled again
        } else {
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

void LineStore::push(std::string_view text)
{
    lines_.push_back(place(text));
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
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), count, Line{});
}

void LineStore::erase(std::size_t index, std::size_t count)
{
    for (std::size_t i = index; i < index + count; ++i)
        release(lines_[i]);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index),
                 lines_.begin() + static_cast<std::ptrdiff_t>(index + count));
    if (lines_.empty())
        lines_.push_back(Line{});
}

void LineStore::popFront(std::size_t count)
{
    for (std::size_t i = 0; i < count && !lines_.empty(); ++i) {
        release(lines_.front());
        lines_.pop_front();
    }
    if (lines_.empty())
        lines_.push_back(Line{});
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
    firstBlock_ = 0;
    bytes_ = 0;
    lines_.push_back(Line{});
}

}  // namespace panes
