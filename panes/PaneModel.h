#pragma once
// What a log pane shows, kept as text lines with their displayed-row counts, so that appends
// and trimming are memory-speed work. The widget is brought up to date from it in one edit.
// Pure: how many rows a line wraps into is asked of a RowMeasure.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace panes {

// The pane's wrapping, at its font and width.
class RowMeasure {
public:
    virtual ~RowMeasure() = default;
    // Rows a text line wraps into; at least 1, also for an empty line.
    virtual int rowsOf(std::u16string_view line) const = 0;
    // Characters of a line's first row.
    virtual std::size_t firstRowLength(std::u16string_view line) const = 0;
};

// The edit that brings the widget from what it showed at the last flush to the model's text.
struct PaneEdit {
    std::size_t removeFront = 0;  // characters to remove at the start (a line break counts 1)
    std::u16string append;        // text to add at the end; '\n' starts a new line
};

class PaneModel {
public:
    static constexpr int kRowBound = 200;
    static constexpr int kTrimBatch = 50;

    explicit PaneModel(const RowMeasure& measure);

    // The characters a byte is shown as: 8-bit text maps one to one, and the controls other
    // than a CR LF pair become their visible symbols, so that no byte is lost or splits a line.
    static std::u16string displayText(std::string_view bytes);

    // The plain line append: text on a new line at the end (cut at its first zero byte).
    void appendLine(std::string_view bytes);
    // The bounded append: more than 200 rows, the oldest go (at least 50), then appendLine.
    void appendBounded(std::string_view bytes);
    // Empties the pane.
    void clear();
    // Beyond this many lines, or this many characters, the oldest lines go whole (0: no limit).
    void setCapacity(std::size_t lines, std::size_t characters);

    // Rows shown, an empty last line left out. Rows are measured when first asked for, so a
    // pane that is never trimmed by rows never measures any.
    int rowCount() const;
    std::size_t lineCount() const { return blocks_.size(); }
    // The whole text, lines joined by '\n'.
    std::u16string text() const;

    bool hasPendingEdit() const { return removeFront_ != 0 || flushedLength_ != length_; }
    // Takes the edit that brings the widget up to date; afterwards the widget matches the model.
    PaneEdit takePendingEdit();

    // The user edited the widget (which was up to date): lines [first, first + removedLines)
    // became newLines.
    void replaceLines(std::size_t first, std::size_t removedLines, std::vector<std::u16string> newLines);

    // The font or width changed: every row count is measured again.
    void remeasure();

private:
    struct Line {
        std::u16string text;
        int rows = 1;
    };

    void appendText(std::u16string_view text);
    void deleteFirstRow();
    void removeFront(std::size_t characters);
    void enforceCapacity();
    void dropFirstLine();
    void measureAll() const;

    const RowMeasure& measure_;
    std::deque<Line> blocks_;       // never empty: an empty pane is one empty line
    mutable int rows_ = 0;          // rows of the measured lines
    mutable std::size_t measured_ = 0;  // lines [0, measured_) have their rows measured
    std::size_t length_ = 0;        // characters of the whole text, a line break counting 1
    std::size_t flushedLength_ = 0; // of those, the leading ones the widget already shows
    std::size_t removeFront_ = 0;   // characters the widget still shows before them
    std::size_t lineCap_ = 0;
    std::size_t characterCap_ = 0;
};

}  // namespace panes
