#pragma once
// A profile (ini) file held as its lines, so that a change touches only the line it concerns and
// everything a user or another program put into the file (comments, unknown sections and keys,
// their order, odd lines) survives a rewrite.
//
// Section and key names are matched without regard to ASCII letter case. A value is everything
// after the first "=" of its line, up to the line end, exactly as it stands: blanks around it and
// quotation marks are part of the value. That way a field's text comes back exactly as it was
// typed, which trimming or unquoting would break.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

class IniDocument {
public:
    static constexpr std::size_t kMaxDocumentBytes = 0x7fffffff;

    // Takes the bytes over; a caller that has no further use for them moves them in. Throws
    // std::length_error for more than kMaxDocumentBytes.
    static IniDocument parse(std::string bytes);

    // The first matching key of the first matching section; nullopt when either is missing.
    // A value holding a NUL byte ends there, as it would for any C-string reader of the file.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The keys of the first matching section, as the file spells them, in the file's order.
    std::vector<std::string> keys(std::string_view section) const;

    // Replaces an existing key in place, or adds the key after the last key of its section, or
    // adds the section at the end of the file. A value cannot span lines: it is written up to
    // its first line break, so no text can plant lines (sections, keys) into the file.
    // Throws std::invalid_argument for a section or key name the format cannot hold.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    // Takes the key's lines out of the first matching section, so that value() finds it no more.
    void removeKey(std::string_view section, std::string_view key);

    // The file's bytes, with the line ends the file came with ("\n" for a new file).
    std::string serialize() const;
    // The same bytes, handed over in pieces of about 64 KiB, so that writing a large file out
    // needs no second copy of it in memory.
    void serialize(const std::function<void(std::string_view)>& write) const;

private:
    // A line is a piece of the bytes the document was parsed from until it is changed or added;
    // then it is a string of its own. A parse copies the bytes once and no line, so a file of
    // tens of MiB costs one pass, not an allocation per line. Eight bytes a line keep the table
    // of a file of short lines smaller than the file.
    struct Line {
        std::uint32_t start;      // into source_, or the index into edits_ of an edited line
        std::uint32_t size : 31;  // of an unedited line
        std::uint32_t edited : 1;
    };
    std::string_view text(const Line& line) const;
    Line ownLine(std::string text);

    struct Range {
        std::size_t header;  // index of the section's header line
        std::size_t end;     // one past the section's last line
    };
    std::optional<Range> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;
    // A line was added after `line`, or the one after it taken out (by -1).
    void shiftHeadersAfter(std::size_t line, int by);

    std::string source_;
    std::vector<std::string> edits_;
    std::vector<Line> lines_;
    // The section headers' lines, in order: a section is found among them, not among every line,
    // so that each of a save's hundreds of keys costs the file's sections, not its length.
    std::vector<std::uint32_t> headers_;
    std::string lineEnd_ = "\n";
};

// What a read hands back of a stored value: at most maxBytes bytes, cut back further when the
// cut would split a UTF-8 sequence, so the text never ends in half a character.
inline constexpr std::size_t kMaxReadValueBytes = 2047;
std::string clipReadValue(std::string value, std::size_t maxBytes = kMaxReadValueBytes);
// Whether a read gives the value back exactly as setValue was given it: no line break or NUL,
// and no longer than a read hands back.
bool readsBackWhole(std::string_view value);

}  // namespace settings
