#include "panes/PaneModel.h"

#include <algorithm>

namespace panes {

PaneModel::PaneModel(const RowMeasure& measure) : measure_(measure)
{
    blocks_.push_back(Line{});
}

void PaneModel::measureAll() const
{
    for (; measured_ < blocks_.size(); ++measured_) {
        auto& line = const_cast<Line&>(blocks_[measured_]);
        line.rows = measure_.rowsOf(line.text);
        rows_ += line.rows;
    }
}

int PaneModel::rowCount() const
{
    measureAll();
    return rows_ - (blocks_.back().text.empty() ? 1 : 0);
}

std::u16string PaneModel::displayText(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out.push_back(u'\n');
            ++i;
        } else if (c == '\t' || (c >= 0x20 && c != 0x7F)) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // A lone CR or LF, or another control: its symbol from the Control Pictures block,
            // so the text stays one character per byte and only CR LF ends a line.
            out.push_back(static_cast<char16_t>(c == 0x7F ? 0x2421 : 0x2400 + c));
        }
    }
    return out;
}

void PaneModel::appendLine(std::string_view bytes)
{
    // What is inserted ends at its first zero byte; the line break that would follow it goes too.
    const std::size_t nul = bytes.find('\0');
    const std::string_view text = bytes.substr(0, nul);
    std::string inserted;
    inserted.reserve(text.size() + 2);
    if (blocks_.back().text.empty()) {
        inserted.append(text);
        if (nul == std::string_view::npos)
            inserted.append("\r\n");
    } else {
        inserted.append("\r\n");
        inserted.append(text);
    }
    appendText(displayText(inserted));
    enforceCapacity();
}

void PaneModel::appendBounded(std::string_view bytes)
{
    const int count = rowCount();
    if (count > kRowBound) {
        // At least 50 rows go, and enough to come back to the bound: entries of many rows each
        // must not let the pane grow without end.
        const int toDelete = std::max(kTrimBatch, count - kRowBound);
        for (int i = 0; i < toDelete; ++i)
            deleteFirstRow();
    }
    appendLine(bytes);
}

void PaneModel::appendText(std::u16string_view text)
{
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t end = text.find(u'\n', start);
        const std::u16string_view piece = text.substr(start, end == std::u16string_view::npos ? end : end - start);
        if (first) {
            if (!piece.empty()) {
                Line& last = blocks_.back();
                last.text.append(piece);
                if (measured_ == blocks_.size()) {
                    rows_ -= last.rows;
                    last.rows = measure_.rowsOf(last.text);
                    rows_ += last.rows;
                }
            }
            first = false;
        } else {
            blocks_.push_back(Line{std::u16string(piece), 0});
        }
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
    length_ += text.size();
}

void PaneModel::deleteFirstRow()
{
    measureAll();
    Line& first = blocks_.front();
    if (blocks_.size() == 1 && first.text.empty())
        return;
    if (first.rows <= 1) {
        // The whole line goes, with the line break that ends it, if there is one.
        if (blocks_.size() > 1) {
            dropFirstLine();
        } else {
            removeFront(first.text.size());
            first.text.clear();
        }
        return;
    }
    // A wrapped line loses its first row only; the rest moves to the top.
    const std::size_t cut = std::clamp<std::size_t>(measure_.firstRowLength(first.text), 1, first.text.size());
    rows_ -= first.rows;
    first.text.erase(0, cut);
    first.rows = measure_.rowsOf(first.text);
    rows_ += first.rows;
    removeFront(cut);
}

void PaneModel::removeFront(std::size_t characters)
{
    length_ -= characters;
    const std::size_t shown = std::min(characters, flushedLength_);
    removeFront_ += shown;
    flushedLength_ -= shown;
}

void PaneModel::dropFirstLine()
{
    const std::size_t characters = blocks_.front().text.size() + 1;
    if (measured_ > 0) {
        rows_ -= blocks_.front().rows;
        --measured_;
    }
    blocks_.pop_front();
    removeFront(characters);
}

void PaneModel::enforceCapacity()
{
    while (blocks_.size() > 1 && ((lineCap_ != 0 && blocks_.size() > lineCap_) ||
                                  (characterCap_ != 0 && length_ > characterCap_)))
        dropFirstLine();
}

void PaneModel::setCapacity(std::size_t lines, std::size_t characters)
{
    lineCap_ = lines;
    characterCap_ = characters;
    enforceCapacity();
}

void PaneModel::clear()
{
    removeFront(length_);
    blocks_.clear();
    blocks_.push_back(Line{});
    rows_ = 0;
    measured_ = 0;
}

std::u16string PaneModel::text() const
{
    std::u16string out;
    out.reserve(length_);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (i > 0)
            out.push_back(u'\n');
        out.append(blocks_[i].text);
    }
    return out;
}

PaneEdit PaneModel::takePendingEdit()
{
    PaneEdit edit;
    edit.removeFront = removeFront_;
    // Find the line where the text the widget lacks begins, walking back from the end: the
    // cost is that of the new text, not of the whole pane.
    const std::size_t from = flushedLength_;
    std::size_t index = blocks_.size() - 1;
    std::size_t lineStart = length_ - blocks_[index].text.size();
    while (lineStart > from && index > 0) {
        --index;
        lineStart -= blocks_[index].text.size() + 1;
    }
    if (from < length_) {
        edit.append.reserve(length_ - from);
        edit.append.append(blocks_[index].text, from - lineStart);
        for (std::size_t i = index + 1; i < blocks_.size(); ++i) {
            edit.append.push_back(u'\n');
            edit.append.append(blocks_[i].text);
        }
    }
    removeFront_ = 0;
    flushedLength_ = length_;
    return edit;
}

void PaneModel::replaceLines(std::size_t first, std::size_t removedLines, std::vector<std::u16string> newLines)
{
    first = std::min(first, blocks_.size());
    removedLines = std::min(removedLines, blocks_.size() - first);
    // Lines from the first one touched on count as not measured yet.
    if (measured_ > first) {
        for (std::size_t i = first; i < measured_; ++i)
            rows_ -= blocks_[i].rows;
        measured_ = first;
    }
    for (std::size_t i = first; i < first + removedLines; ++i)
        length_ -= blocks_[i].text.size();
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(first),
                  blocks_.begin() + static_cast<std::ptrdiff_t>(first + removedLines));
    std::vector<Line> added;
    added.reserve(newLines.size());
    for (auto& text : newLines) {
        length_ += text.size();
        added.push_back(Line{std::move(text), 0});
    }
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(first), added.begin(), added.end());
    // Each line counts one line break besides its text.
    length_ = length_ + added.size() - removedLines;
    if (blocks_.empty()) {
        blocks_.push_back(Line{});
        length_ = 0;
    }
    removeFront_ = 0;
    flushedLength_ = length_;
}

void PaneModel::remeasure()
{
    rows_ = 0;
    measured_ = 0;
}

}  // namespace panes
