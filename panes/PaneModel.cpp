#include "panes/PaneModel.h"

#include "panes/ByteGlyphs.h"
#include "panes/LineBreaks.h"
#include "panes/Utf8Text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace panes {

std::string toText(const PanePosition& position)
{
    return std::to_string(position.line) + ":" + std::to_string(position.column);
}

namespace {

// Fewer bytes than this hold too few lines for the bound to drop many of them.
constexpr std::size_t kUnsplitLeast = 4096;

// Fills the room with a copy of bytes held elsewhere.
struct CopyOf {
    std::string_view bytes;
    std::size_t operator()(char* room, std::size_t) const
    {
        if (!bytes.empty())
            std::memcpy(room, bytes.data(), bytes.size());
        return bytes.size();
    }
};

}  // namespace

PaneModel::PaneModel(const RowMeasure& measure) : measure_(measure) {}

const LineStore& PaneModel::settled() const
{
    // Making lines of what the pane already holds changes no answer a reading gets.
    auto& self = const_cast<PaneModel&>(*this);
    if (cutPending_) {
        const UnsplitEntry entry = *cutPending_;
        cutPending_.reset();
        // Always cuts: the entry has more line breaks than the bound keeps rows.
        self.cutToNewestRows(entry, true);
    }
    if (unsplit_) {
        const UnsplitEntry entry = *unsplit_;
        unsplit_.reset();
        // The empty last line it goes onto may have been made by the cut just above.
        if (entry.ontoEmptyLast)
            self.forgetRows(lines_.size() - 1);
        lines_.pushEntryLines(entry.bytes, entry.ontoEmptyLast);
        if (entry.breakAfter)
            lines_.push({});
    }
    return lines_;
}

int PaneModel::rowsOfLine(std::size_t index) const
{
    settled();
    int rows = lines_.rows(index);
    if (rows < 0) {
        // An empty line, such as the one every entry leaves last, is one row unmeasured.
        rows = lines_.lineEmpty(index) ? 1 : measure_.rowsOf(lines_.line(index));
        lines_.setRows(index, rows);
        knownRows_ += rows;
    }
    return rows;
}

int PaneModel::rowCount() const
{
    settled();
    for (std::size_t i = firstUnknown_; i < lines_.size(); ++i)
        rowsOfLine(i);
    firstUnknown_ = lines_.size();
    return static_cast<int>(knownRows_) - (lastLineEmpty() ? 1 : 0);
}

void PaneModel::forgetRows(std::size_t index)
{
    const int rows = lines_.rows(index);
    if (rows >= 0) {
        knownRows_ -= rows;
        lines_.setRows(index, -1);
    }
    firstUnknown_ = std::min(firstUnknown_, index);
}

PaneModel::Filled PaneModel::fillStore(std::size_t size, const Fill& fill)
{
    char* const room = lines_.room(size);
    const std::size_t written = size == 0 ? 0 : std::min(fill(room, size), size);
    // The one look at the bytes on their way in, while they are still in the processor's cache.
    const void* nul = written == 0 ? nullptr : std::memchr(room, '\0', written);
    const std::size_t length = nul == nullptr ? written : static_cast<std::size_t>(static_cast<const char*>(nul) - room);
    return Filled{lines_.placeWritten(length), nul != nullptr, std::string_view(room, written)};
}

void PaneModel::appendLine(std::string_view bytes)
{
    appendLine(bytes.size(), CopyOf{bytes});
}

std::string_view PaneModel::appendLine(std::size_t size, const Fill& fill)
{
    settled();
    streamOwnsLast_ = false;
    const bool ontoEmptyLast = lastLineEmpty();
    // The text goes onto an empty last line, and the line break after it starts a new one; after
    // a last line the user typed on, a line break comes first and none after.
    if (ontoEmptyLast)
        forgetRows(lines_.size() - 1);
    const Filled filled = fillStore(size, fill);
    lines_.pushEntryLines(filled.entry, ontoEmptyLast);
    if (ontoEmptyLast && !filled.cut)
        lines_.push({});
    enforceCapacity();
    return filled.written;
}

void PaneModel::appendBounded(std::string_view bytes)
{
    appendBounded(bytes.size(), CopyOf{bytes});
}

std::string_view PaneModel::appendBounded(std::size_t size, const Fill& fill)
{
    if (!rowBound_)
        return appendLine(size, fill);  // which keeps the lines and bytes chosen
    if (unsplit_ && showsMoreRowsThanTheBoundKeeps(*unsplit_)) {
        // The newest entry alone shows more rows than the bound and a batch: nothing before it
        // stays, and of it only its newest rows. Those are made lines when something looks, so
        // of a stream's entries that nothing looks at in between none is made lines.
        if (cutPending_)
            lines_.letGo(cutPending_->bytes);
        cutPending_ = unsplit_;
        unsplit_.reset();
        dropFront(lines_.size() - 1);
    } else if (!cutPending_ && unsplit_ && cutToNewestRows(*unsplit_, false)) {
        unsplit_.reset();
    } else {
        settled();
        trimToBound();
    }
    // A fast stream brings entries of a thousand lines, most of which the next entry's trim
    // drops: such an entry is kept as bytes, and lines are made of it when it is looked at, or
    // of its newest rows at that trim (when it alone shows more rows than the bound keeps, at
    // the next look instead). An entry too short to hold more lines than the bound keeps is made
    // lines at once, as the server's are, one a line.
    if (size < kUnsplitLeast || lineCap_ != 0 || byteCap_ != 0)
        return appendLine(size, fill);
    // Where the entry still waiting to be cut ends, the pane's last line is.
    const bool ontoEmptyLast = cutPending_ ? endsWithEmptyLine(*cutPending_) : lastLineEmpty();
    const Filled filled = fillStore(size, fill);
    unsplit_ = UnsplitEntry{filled.entry, ontoEmptyLast, ontoEmptyLast && !filled.cut};
    return filled.written;
}

bool PaneModel::showsMoreRowsThanTheBoundKeeps(const UnsplitEntry& entry) const
{
    // Each line after one of the entry's line breaks shows a row at least, but perhaps the last.
    constexpr int kMore = kRowBound + kTrimBatch + 2;
    return lineBreaksFromEnd(lines_.entryText(entry.bytes), kMore) == kMore;
}

bool PaneModel::endsWithEmptyLine(const UnsplitEntry& entry) const
{
    const std::string_view text = lines_.entryText(entry.bytes);
    return entry.breakAfter || (text.size() >= 2 && lastLineBreak(text, text.size()) == text.size() - 2);
}

bool PaneModel::cutToNewestRows(const UnsplitEntry& entry, bool nothingBeforeStays)
{
    // The same cut as trimToBound's over the entry's lines, found from the entry's end back.
    const std::string_view text = lines_.entryText(entry.bytes);
    // At least this many lines stand before the entry's second line, each showing a row: the
    // pane's (the first of the entry joins the last of them when that is empty) and the first.
    const std::size_t linesBefore = lines_.size() + (entry.ontoEmptyLast ? 0 : 1);
    walkedRows_.clear();
    int walked = 0;
    for (std::size_t end = text.size();;) {
        const std::size_t lineBreak = lastLineBreak(text, end);
        if (lineBreak == std::string_view::npos)
            return false;  // the entry's first line: the pane's own lines decide
        const std::size_t start = lineBreak + 2;
        const std::string_view line = text.substr(start, end - start);
        const int rows = measure_.rowsOf(line);
        // An empty last line of the pane shows no row.
        const bool shown = !(walkedRows_.empty() && !entry.breakAfter && line.empty());
        walkedRows_.push_back(rows);
        end = lineBreak;
        if (!shown)
            continue;
        if (walked + rows < kRowBound) {
            walked += rows;
            continue;
        }
        if (!nothingBeforeStays && walked + rows + linesBefore <= static_cast<std::size_t>(kRowBound + kTrimBatch))
            return false;
        // This line and those after it stay, the line without its rows above the newest 200.
        const std::size_t gone = lines_.size();
        lines_.pushEntryLines(entry.bytes, false, start);
        if (entry.breakAfter)
            lines_.push({});
        dropFront(gone);
        for (std::size_t i = 0; i < walkedRows_.size(); ++i)
            lines_.setRows(i, walkedRows_[walkedRows_.size() - 1 - i]);
        if (entry.breakAfter)
            lines_.setRows(lines_.size() - 1, 1);
        keepFirstLineRows(rows, kRowBound - walked);
        return true;
    }
}

void PaneModel::trimToBound()
{
    // Measured from the newest line back: a pane that a large entry has pushed far above the
    // bound keeps only its newest rows, and the lines before them are dropped unmeasured.
    const std::size_t n = lines_.size();
    const bool lastEmpty = lastLineEmpty();
    int walked = 0;
    for (std::size_t i = n; i > firstUnknown_;) {
        --i;
        const int rows = rowsOfLine(i);
        if (i + 1 < n || !lastEmpty)
            walked += rows;
        // Every line before this one shows at least one row: once those and the rows walked
        // are more than the bound and a batch, only the newest 200 rows stay, and the lines
        // before them need no measuring.
        if (walked >= kRowBound && walked + static_cast<std::int64_t>(i) > kRowBound + kTrimBatch) {
            keepNewestRows(kRowBound);
            return;
        }
    }
    firstUnknown_ = n;
    const int count = static_cast<int>(knownRows_) - (lastEmpty ? 1 : 0);
    if (count > kRowBound)
        deleteFrontRows(std::max(kTrimBatch, count - kRowBound));
}

void PaneModel::keepNewestRows(int keep)
{
    const std::size_t n = lines_.size();
    const bool lastEmpty = lastLineEmpty();
    std::size_t i = n;
    int kept = 0;
    int firstRows = 0;
    while (i > 0) {
        --i;
        const int rows = rowsOfLine(i);
        if (i + 1 == n && lastEmpty)
            continue;
        if (kept + rows >= keep) {
            dropFront(i);
            firstRows = rows;
            break;
        }
        kept += rows;
    }
    // Every line left was measured on the way back.
    keepFirstLineRows(firstRows, keep - kept);
}

void PaneModel::keepFirstLineRows(int rows, int keep)
{
    const int cutRows = rows - keep;
    if (cutRows > 0) {
        cutFront(measure_.rowStart(lines_.line(0), cutRows));
        lines_.setRows(0, keep);
    }
    knownRows_ = 0;
    for (std::size_t j = 0; j < lines_.size(); ++j)
        knownRows_ += lines_.rows(j);
    firstUnknown_ = lines_.size();
}

void PaneModel::deleteFrontRows(int rows)
{
    // The whole lines that go, counted first and dropped in one run: the store lets lines go a
    // run at a time far faster than one at a time.
    std::size_t whole = 0;
    while (rows > 0 && whole + 1 < lines_.size()) {
        const int lineRows = rowsOfLine(whole);
        if (lineRows > rows)
            break;
        rows -= lineRows;
        ++whole;
    }
    dropFront(whole);
    // What is left is part of a wrapped line, or the last line's characters.
    while (rows > 0) {
        const std::string_view first = lines_.line(0);
        if (lines_.size() == 1 && first.empty())
            return;
        const int firstRows = rowsOfLine(0);
        if (firstRows > rows) {
            // A wrapped line loses its first rows only; the rest of it moves to the top.
            cutFront(measure_.rowStart(first, rows));
            lines_.setRows(0, firstRows - rows);
            knownRows_ -= rows;
            return;
        }
        rows -= firstRows;
        if (lines_.size() > 1) {
            dropFront(1);
        } else {
            // The last line has no line break to go with it: its characters go, the line stays.
            forgetRows(0);
            frontCut_ += first.size();
            lines_.set(0, {});
        }
    }
}

void PaneModel::cutFront(std::size_t bytes)
{
    lines_.cutFrontOfFirst(bytes);
    frontCut_ += bytes;
}

void PaneModel::dropFront(std::size_t count)
{
    count = std::min(count, lines_.size() - 1);
    if (count > 0)
        frontCut_ = 0;
    knownRows_ -= lines_.popFront(count);
    firstLineNumber_ += count;
    firstUnknown_ = firstUnknown_ > count ? firstUnknown_ - count : 0;
}

void PaneModel::enforceCapacity()
{
    std::size_t drop = 0;
    const std::size_t n = lines_.size();
    if (lineCap_ != 0 && n > lineCap_)
        drop = n - lineCap_;
    if (byteCap_ != 0 && lines_.bytes() > byteCap_) {
        std::size_t excess = lines_.bytes() - byteCap_;
        std::size_t i = drop;
        for (; i + 1 < n && excess > 0; ++i) {
            const std::size_t size = lines_.line(i).size();
            excess = size >= excess ? 0 : excess - size;
        }
        drop = std::max(drop, i);
    }
    if (drop > 0)
        dropFront(std::max(drop, capBatch_));
    // A console that never sends a line end grows one line without end: past the byte cap its
    // oldest bytes go, down to half the cap, so that the cut comes once per half a cap of bytes.
    if (byteCap_ != 0 && lines_.size() == 1 && lines_.bytes() > byteCap_) {
        forgetRows(0);
        cutFront(lines_.bytes() - byteCap_ / 2);
    }
}

void PaneModel::setCapacity(std::size_t lines, std::size_t bytes)
{
    settled();
    lineCap_ = lines;
    byteCap_ = bytes;
    capBatch_ = 1;
    enforceCapacity();
}

void PaneModel::setLinesKept(const LinesKept& kept)
{
    settled();
    rowBound_ = kept.aboutRows();
    // The empty line every entry leaves last is a line of the store, but not one a user counts.
    lineCap_ = rowBound_ ? 0 : kept.lines + 1;
    byteCap_ = rowBound_ ? 0 : kept.bytes;
    capBatch_ = std::max<std::size_t>(1, kept.batch);
    if (rowBound_)
        trimToBound();
    else
        enforceCapacity();
}

void PaneModel::appendStream(std::string_view bytes, std::string_view stamp)
{
    settled();
    if (rowBound_)
        trimToBound();
    if (!streamOwnsLast_ && !lastLineEmpty())
        lines_.push({});
    streamOwnsLast_ = true;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* at = begin; at != end;) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        const char* const stop = found == nullptr ? end : static_cast<const char*>(found);
        if (stop != at) {
            forgetRows(lines_.size() - 1);
            if (lastLineEmpty())
                lines_.extendLast(stamp);
            lines_.extendLast(std::string_view(at, static_cast<std::size_t>(stop - at)));
        }
        if (stop == end)
            break;
        const std::string_view last = lines_.line(lines_.size() - 1);
        if (!last.empty() && last.back() == '\r') {
            forgetRows(lines_.size() - 1);
            lines_.shortenLast(1);
        }
        lines_.push({});
        at = stop + 1;
    }
    enforceCapacity();
}

void PaneModel::clear()
{
    streamOwnsLast_ = false;
    // An entry nothing has looked at goes unsplit, its lines uncounted.
    unsplit_.reset();
    cutPending_.reset();
    frontCut_ = 0;
    firstLineNumber_ += lines_.size();
    lines_.clear();
    knownRows_ = 0;
    firstUnknown_ = 0;
}

std::u16string PaneModel::text(bool utf8) const
{
    settled();
    std::u16string out;
    out.reserve(lines_.bytes() + lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            out.push_back(u'\n');
        out += utf8 ? utf8Glyphs(lines_.line(i), glyphOf) : glyphsOf(lines_.line(i));
    }
    return out;
}

PanePosition PaneModel::replace(PanePosition from, PanePosition to, std::vector<std::string> replacement)
{
    settled();
    streamOwnsLast_ = false;
    if (to < from)
        std::swap(from, to);
    const std::size_t last = lines_.size() - 1;
    from.line = std::min(from.line, last);
    to.line = std::min(to.line, last);
    from.column = std::min(from.column, lines_.line(from.line).size());
    to.column = std::min(to.column, lines_.line(to.line).size());

    if (replacement.empty())
        replacement.emplace_back();
    const std::string_view head = lines_.line(from.line).substr(0, from.column);
    const std::string_view tail = lines_.line(to.line).substr(to.column);
    const std::size_t endColumn = replacement.size() == 1 ? head.size() + replacement.back().size()
                                                          : replacement.back().size();
    replacement.front().insert(0, head);
    replacement.back().append(tail);

    for (std::size_t i = from.line; i <= to.line; ++i)
        forgetRows(i);
    if (from.line == 0)
        frontCut_ = 0;
    const std::size_t removed = to.line - from.line + 1;
    if (replacement.size() > removed)
        lines_.insertEmpty(from.line + removed, replacement.size() - removed);
    else if (replacement.size() < removed)
        lines_.erase(from.line + replacement.size(), removed - replacement.size());
    for (std::size_t i = 0; i < replacement.size(); ++i)
        lines_.set(from.line + i, replacement[i]);
    return {from.line + replacement.size() - 1, endColumn};
}

void PaneModel::remeasure()
{
    // An unsplit entry's lines have no rows yet to forget.
    lines_.forgetAllRows();
    knownRows_ = 0;
    firstUnknown_ = 0;
}

}  // namespace panes
