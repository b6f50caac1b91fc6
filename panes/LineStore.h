#pragma once
// The lines of a pane, as bytes, kept in large shared blocks rather than one allocation per
// line: a pane takes thousands of lines a second (a fast stream's entry holds a thousand), and
// a million kept lines must not cost a million heap blocks. Lines leave mostly from the front;
// a block is given back once none of its lines is left. A line that changes is written anew at
// the end, so every line stays contiguous and nothing else moves.
#include "panes/FrontDroppingVector.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

namespace panes {

class LineStore {
public:
    LineStore();  // one empty line

    std::size_t size() const { return lines_.size(); }
    std::string_view line(std::size_t index) const;
    // Bytes of all lines, line breaks not counted.
    std::size_t bytes() const { return bytes_; }

    // Rows a line was last measured at; -1 when not measured since it changed.
    int rows(std::size_t index) const { return lines_[index].rows; }
    bool lineEmpty(std::size_t index) const { return lines_[index].length == 0; }
    bool lastLineEmpty() const { return lines_.back().length == 0; }
    void setRows(std::size_t index, int rows) { lines_[index].rows = rows; }
    void forgetAllRows();

    void push(std::string_view text);
    // Appends the pieces of text between CR LF pairs as lines (the first piece onto the last
    // line when that is empty, else as a line of its own), bytes copied once for all of them.
    void pushLines(std::string_view text, bool ontoEmptyLast);

    // Bytes copied into the store that are not lines yet: a pane keeps a fast stream's entry so
    // until it is looked at, and the next entry's trim makes lines of its newest part only.
    struct Entry {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // Copies the text. Its block stays, whatever else is released, until the entry's lines are
    // made (pushEntryLines) or it is let go.
    Entry placeEntry(std::string_view text);
    // Room at the end of the store for an entry of up to `size` bytes, for bytes written there
    // straight from where they come (a socket): valid until the store next changes.
    char* room(std::size_t size);
    // The first `length` bytes written into the room just given, placed as placeEntry places.
    Entry placeWritten(std::size_t length);
    void letGo(const Entry& entry);
    std::string_view entryText(const Entry& entry) const;
    // The lines of a placed entry, as pushLines makes them; from `from` on (a line's start) when
    // the bytes before it are given up. Once only for each entry.
    void pushEntryLines(const Entry& entry, bool ontoEmptyLast, std::size_t from = 0);
    void set(std::size_t index, std::string_view text);
    // The last line with `more` after it: in place where it ends its block and the block has
    // room, else moved with room to grow, so a line that grows a few bytes a time costs each
    // byte a bounded number of copies.
    void extendLast(std::string_view more);
    // The last line without its last `count` bytes.
    void shortenLast(std::size_t count);
    // Inserts empty lines before index.
    void insertEmpty(std::size_t index, std::size_t count);
    void erase(std::size_t index, std::size_t count);
    // Returns the rows of the measured lines that went.
    std::int64_t popFront(std::size_t count);
    // Drops the first `count` bytes of the first line.
    void cutFrontOfFirst(std::size_t count);
    void clear();

private:
    struct Line {
        std::uint32_t block = kNoBlock;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        std::int32_t rows = -1;
    };
    struct Block {
        std::unique_ptr<char[]> data;
        std::uint32_t capacity = 0;
        std::uint32_t used = 0;
        std::uint32_t lines = 0;  // lines that still point into it
    };
    static constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;

    Line place(std::string_view text);
    // Room for `length` bytes at the end of the newest block; returns where it starts.
    Block& reserve(std::uint32_t length);
    void release(const Line& line);
    void releaseLines(std::uint32_t block, std::uint32_t count);
    Block& block(std::uint32_t id) { return blocks_[id - firstBlock_]; }
    const Block& block(std::uint32_t id) const { return blocks_[id - firstBlock_]; }

    FrontDroppingVector<Line> lines_;
    std::deque<Block> blocks_;
    // The largest block given back lately, kept for the next one needed that it fits: a stream's
    // entries each take a block of their size, and memory fresh from the system costs a page
    // fault per page.
    std::unique_ptr<char[]> spare_;
    std::uint32_t spareCapacity_ = 0;
    std::uint32_t firstBlock_ = 0;  // id of blocks_.front()
    std::size_t bytes_ = 0;
};

}  // namespace panes
