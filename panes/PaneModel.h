#pragma once
// What a log pane holds: its lines as bytes, the two appends with their exact line rules, the
// bound of about 200 displayed rows, a cap for panes that are never trimmed by rows, and the
// user's edits. Pure: how a line wraps into displayed rows is asked of a RowMeasure, and every
// operation costs what the bytes it is given cost, not what the pane already holds.
#include "panes/LineStore.h"
#include "panes/LinesKept.h"
#include "panes/RowWrap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace panes {

// A place between two bytes of a line.
struct PanePosition {
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const PanePosition&) const = default;
    auto operator<=>(const PanePosition&) const = default;
};

// "line:column", as test failures print it.
std::string toText(const PanePosition& position);

class PaneModel {
public:
    static constexpr int kRowBound = 200;
    static constexpr int kTrimBatch = 50;

    explicit PaneModel(const RowMeasure& measure);

    // Writes an entry's bytes straight into the pane's store, where they come from (a socket's
    // read): given room for `size` bytes, returns how many it wrote there, at most `size`. It
    // must not touch the pane. A reference to the caller's callable, which outlives the call,
    // rather than a std::function: a server's pane takes millions of lines a second, and making
    // and calling a std::function cost each of them as much as copying the line.
    class Fill {
    public:
        template <class F>
            requires(!std::is_same_v<std::remove_cvref_t<F>, Fill>)
        Fill(const F& fill)  // NOLINT(google-explicit-constructor): passed as the callable it refers to
            : callable_(&fill), call_([](const void* callable, char* room, std::size_t size) {
                  return (*static_cast<const F*>(callable))(room, size);
              })
        {
        }
        std::size_t operator()(char* room, std::size_t size) const { return call_(callable_, room, size); }

    private:
        const void* callable_;
        std::size_t (*call_)(const void*, char*, std::size_t);
    };

    // The plain line append: the text on a new line at the end, cut at its first zero byte.
    void appendLine(std::string_view bytes);
    // The bounded append: more than 200 rows shown, and the oldest go (50, or as many as bring the
    // pane back to 200 when one entry pushed it further), then the plain line append. A pane that
    // keeps a number of lines instead (see setLinesKept) lets its oldest lines go by that.
    void appendBounded(std::string_view bytes);
    // The bounded append of what `fill` writes, which is not copied again: returns those bytes
    // (also what follows a zero byte), valid until the pane next changes.
    std::string_view appendBounded(std::size_t size, const Fill& fill);
    // The stream append, of a console's bytes: they continue the pane's last line where the
    // stream left it (a line of another append's is left as it is), an LF starts a new line and
    // a CR before it goes with it; `stamp` begins every line the bytes begin. Trims as the
    // bounded append does, before the bytes go in.
    void appendStream(std::string_view bytes, std::string_view stamp = {});
    void clear();
    // Beyond this many lines or bytes the oldest lines go whole (0: no limit).
    void setCapacity(std::size_t lines, std::size_t bytes);
    // What the bounded append keeps: about 200 rows, or so many lines and bytes, which then also
    // bound the plain append. Applied at once to what the pane holds: a smaller choice lets the
    // oldest go now, a larger one keeps everything there is.
    void setLinesKept(const LinesKept& kept);

    // Rows shown, an empty last line left out. Every reading below sees the newest entry whole.
    int rowCount() const;
    int rowsOfLine(std::size_t index) const;
    std::size_t lineCount() const { return settled().size(); }
    std::string_view line(std::size_t index) const { return settled().line(index); }
    std::size_t bytes() const { return settled().bytes(); }
    // The number of the first line: line i is numbered firstLineNumber() + i for as long as it
    // stays, and a line that comes later has a higher number than every line before it (lines of
    // an entry dropped before anything looked at them are not counted).
    std::uint64_t firstLineNumber() const
    {
        settled();
        return firstLineNumber_;
    }
    // Bytes the bound has cut from the front of the first line since it became the first (a
    // wrapped line loses its first rows): a place in it that was at column c is now at c - frontCut().
    std::size_t frontCut() const
    {
        settled();
        return frontCut_;
    }
    // The whole text as shown, lines joined by '\n': each byte a character, or in UTF-8 each
    // well-formed sequence.
    std::u16string text(bool utf8 = false) const;

    // The user's edit: the bytes between from and to replaced by the given lines (at least one;
    // the first joins the text before `from`, the last the text after `to`). Returns the position
    // after what was inserted.
    PanePosition replace(PanePosition from, PanePosition to, std::vector<std::string> lines);

    // The font or the width changed: rows are measured again when next asked for.
    void remeasure();

private:
    // The newest bounded entry, copied but not yet made lines (see LineStore::Entry).
    struct UnsplitEntry {
        LineStore::Entry bytes;
        bool ontoEmptyLast = false;
        bool breakAfter = false;  // an empty line follows it
    };
    // An entry's bytes written into the store and placed up to its first zero byte.
    struct Filled {
        LineStore::Entry entry;
        bool cut = false;          // a zero byte ended it
        std::string_view written;  // all that was written
    };
    Filled fillStore(std::size_t size, const Fill& fill);
    std::string_view appendLine(std::size_t size, const Fill& fill);
    // Makes lines of the entries waiting, if there are any.
    const LineStore& settled() const;
    // The bound applied over an entry not yet made lines, by making lines of its newest rows
    // only and dropping every line before them; false, doing nothing, when the entry's newest
    // rows cannot settle it alone (unless nothing before it is to stay).
    bool cutToNewestRows(const UnsplitEntry& entry, bool nothingBeforeStays);
    // The entry holds so many line breaks that, made lines, it alone would show more rows than
    // the bound and a batch: the bound would keep its newest rows and nothing before them.
    bool showsMoreRowsThanTheBoundKeeps(const UnsplitEntry& entry) const;
    // The pane's last line, once the entry is made lines, is empty.
    bool endsWithEmptyLine(const UnsplitEntry& entry) const;
    void trimToBound();
    void keepNewestRows(int rows);
    // Every line measured, the first of `rows` rows: only its newest `keep` stay.
    void keepFirstLineRows(int rows, int keep);
    void deleteFrontRows(int rows);
    void dropFront(std::size_t count);
    void cutFront(std::size_t bytes);
    void forgetRows(std::size_t index);
    void enforceCapacity();
    bool lastLineEmpty() const { return lines_.lastLineEmpty(); }

    const RowMeasure& measure_;
    mutable LineStore lines_;
    mutable std::optional<UnsplitEntry> unsplit_;
    // An entry before the unsplit one, of which only its newest rows are to stay, with nothing
    // before it: an entry a stream's next entry has pushed past the bound before anything looked.
    mutable std::optional<UnsplitEntry> cutPending_;
    std::vector<int> walkedRows_;  // kept from trim to trim
    // Lines before this index all have their rows measured; later ones may or may not.
    mutable std::size_t firstUnknown_ = 0;
    mutable std::int64_t knownRows_ = 0;  // rows of every measured line
    std::uint64_t firstLineNumber_ = 0;
    std::size_t frontCut_ = 0;
    bool rowBound_ = true;
    std::size_t lineCap_ = 0;
    std::size_t byteCap_ = 0;
    std::size_t capBatch_ = 1;  // lines that go at least, once over a cap
    bool streamOwnsLast_ = false;  // the last line is one a stream append is still writing
};

}  // namespace panes
