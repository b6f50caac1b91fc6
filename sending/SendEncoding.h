#pragma once
// What a send field's text stands for on the wire: the text as it is, the text with escapes
// (\r \n \t \0 \\ \xHH), or pairs of hex digits; then the line end chosen for the field. The text
// is what the user typed (UTF-16, as the field holds it); what goes is its bytes in the program's
// code page. A text that does not read in its mode sends nothing: the error names the first bad
// character as typed, and its column. Pure, and linear in the text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sending {

enum class SendMode { Text, Escapes, Hex };
enum class LineEnd { CrLf, Lf, Cr, None };

struct EncodeError {
    // 1-based, one column per character as the user counts them: a character outside the Basic
    // Multilingual Plane (an emoji) is one column, though the text holds it as two units.
    std::size_t column = 0;
    std::size_t offset = 0;  // where the bad character begins, in UTF-16 units: where the caret goes
    std::string message;     // "Not hex at column 7: 'g'", in UTF-8
};

struct Encoded {
    std::string bytes;
    std::optional<EncodeError> error;  // when set, bytes is empty and nothing is to be sent
};

Encoded encodeForSending(std::u16string_view text, SendMode mode, LineEnd end);
// The same for bytes already in the code page (a kept history text read back): a byte is a column.
Encoded encodeForSending(std::string_view bytes, SendMode mode, LineEnd end);

// The text that SendMode::Escapes reads as these bytes: a backslash, CR, LF and NUL written as
// \\ \r \n \0, every other byte as it is.
std::string escapedText(std::string_view bytes);

std::string_view lineEndBytes(LineEnd end);

// The names the settings file keeps them by ("text", "escapes", "hex"; "crlf", "lf", "cr",
// "none"), and back; nothing for a name that is none of them.
std::string_view settingOf(SendMode mode);
std::string_view settingOf(LineEnd end);
std::optional<SendMode> sendModeOfSetting(std::string_view setting);
std::optional<LineEnd> lineEndOfSetting(std::string_view setting);

}  // namespace sending
