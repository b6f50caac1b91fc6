#pragma once
// A profile (ini) file held as its lines, so that a change touches only the line it concerns and
// everything a user or another program put into the file (comments, unknown sections and keys,
// their order, odd lines) survives a rewrite.
//
// Section and key names are matched without regard to ASCII letter case. A value is everything
// after the first "=" of its line, up to the line end, exactly as it stands: blanks around it and
// quotation marks are part of the value. That way a field's text comes back exactly as it was
// typed, which trimming or unquoting would break.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

class IniDocument {
public:
    static IniDocument parse(std::string_view bytes);

    // The first matching key of the first matching section; nullopt when either is missing.
    // A value holding a NUL byte ends there, as it would for any C-string reader of the file.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Replaces an existing key in place, or adds the key after the last key of its section, or
    // adds the section at the end of the file. A value cannot span lines: it is written up to
    // its first line break, so no text can plant lines (sections, keys) into the file.
    // Throws std::invalid_argument for a section or key name the format cannot hold.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    // The file's bytes, with the line ends the file came with ("\n" for a new file).
    std::string serialize() const;

private:
    struct Range {
        std::size_t header;  // index of the section's header line
        std::size_t end;     // one past the section's last line
    };
    std::optional<Range> findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;

    std::vector<std::string> lines_;
    std::string lineEnd_ = "\n";
};

// What a read hands back of a stored value: at most maxBytes bytes, cut back further when the
// cut would split a UTF-8 sequence, so the text never ends in half a character.
inline constexpr std::size_t kMaxReadValueBytes = 2047;
std::string clipReadValue(std::string value, std::size_t maxBytes = kMaxReadValueBytes);

}  // namespace settings
