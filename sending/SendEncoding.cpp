#include "sending/SendEncoding.h"

#include "base/NamedValues.h"
#include "base/ShownBytes.h"
#include "text/AnsiCodePage.h"

#include <array>

namespace sending {
namespace {

// Each ASCII character's value as a hex digit, -1 for one that is none: a look-up rather than
// comparisons, as a field may hold megabytes of digits.
constexpr std::array<signed char, 128> kHexValues = [] {
    std::array<signed char, 128> values{};
    for (auto& v : values)
        v = -1;
    for (int c = 0; c < 10; ++c)
        values['0' + c] = static_cast<signed char>(c);
    for (int c = 0; c < 6; ++c) {
        values['a' + c] = static_cast<signed char>(10 + c);
        values['A' + c] = static_cast<signed char>(10 + c);
    }
    return values;
}();

int hexValue(char16_t c) { return c < kHexValues.size() ? kHexValues[c] : -1; }
int hexValue(char c) { return hexValue(static_cast<char16_t>(static_cast<unsigned char>(c))); }

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character that begins at `index`: one unit, or the two of a surrogate pair; a surrogate
// without its partner stands for nothing a user can see, and is shown as the replacement character.
char32_t characterAt(std::u16string_view text, std::size_t index)
{
    const char16_t unit = text[index];
    if (isHighSurrogate(unit) && index + 1 < text.size() && isLowSurrogate(text[index + 1]))
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[index + 1] - 0xDC00);
    if (isHighSurrogate(unit) || isLowSurrogate(unit))
        return 0xFFFD;
    return unit;
}

// A character in UTF-8, the messages' encoding. Written out because the standard library's
// converters are deprecated, and it is four cases.
std::string utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// How a character of the field appears in a message: as typed when printable, else its code.
std::string shown(std::u16string_view text, std::size_t index)
{
    const char32_t c = characterAt(text, index);
    if (c >= 0x20 && c != 0x7F)
        return utf8Of(c);
    return base::hexEscape(static_cast<unsigned char>(c));
}

// The column the user counts to the character at `index`: the second unit of a pair is no column.
std::size_t columnOf(std::u16string_view text, std::size_t index)
{
    std::size_t column = 1;
    for (std::size_t i = 0; i < index; ++i) {
        if (!(i > 0 && isLowSurrogate(text[i]) && isHighSurrogate(text[i - 1])))
            ++column;
    }
    return column;
}

// Bytes already in the code page (a kept history text, read back) have a column each, and show as
// themselves.
std::string shown(std::string_view bytes, std::size_t index)
{
    return shown(text::charactersOf(bytes.substr(index, 1)), 0);
}

std::size_t columnOf(std::string_view, std::size_t index) { return index + 1; }

// A piece of text that stands for itself, as its bytes.
void appendLiteral(std::string& bytes, std::u16string_view piece) { bytes += text::bytesOf(piece); }
void appendLiteral(std::string& bytes, std::string_view piece) { bytes += piece; }

template <typename View>
Encoded failure(View text, std::size_t index, std::string message)
{
    return {{}, EncodeError{columnOf(text, index), index, std::move(message)}};
}

template <typename View>
std::string at(View text, std::size_t index) { return " at column " + std::to_string(columnOf(text, index)); }

template <typename View>
Encoded withEscapes(View text)
{
    std::string bytes;
    bytes.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The text up to the next backslash goes as it stands, in one piece.
        const std::size_t slash = text.find('\\', i);
        appendLiteral(bytes, text.substr(i, slash == View::npos ? View::npos : slash - i));
        if (slash == View::npos)
            break;
        i = slash;
        if (i + 1 == text.size())
            return failure(text, i, "Escape cut short" + at(text, i) + ": '\\'");
        const auto e = text[++i];
        switch (e) {
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case '0': bytes += '\0'; break;
        case '\\': bytes += '\\'; break;
        case 'x': {
            int value = 0;
            for (int k = 1; k <= 2; ++k) {
                if (i + k >= text.size()) {
                    // What the escape holds so far: the x and at most one digit.
                    std::string cut = "\\";
                    for (std::size_t j = i; j < text.size(); ++j)
                        cut += shown(text, j);
                    return failure(text, i, "Escape cut short" + at(text, i) + ": '" + cut + "'");
                }
                const int digit = hexValue(text[i + k]);
                if (digit < 0)
                    return failure(text, i + k, "Not hex" + at(text, i + k) + ": '" + shown(text, i + k) + "'");
                value = value * 16 + digit;
            }
            bytes += static_cast<char>(value);
            i += 2;
            break;
        }
        default:
            return failure(text, i, "Unknown escape" + at(text, i) + ": '\\" + shown(text, i) + "'");
        }
        ++i;
    }
    return {std::move(bytes), std::nullopt};
}

template <typename Char>
bool isSeparator(Char c) { return c == ' ' || c == '\t' || c == ',' || c == ':'; }

template <typename View>
Encoded fromHex(View text)
{
    std::string bytes;
    bytes.reserve(text.size() / 2);
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        // A group: an optional 0x, then hex digits in pairs, up to a separator or the end.
        if (text[i] == '0' && i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
            hexValue(text[i + 2]) >= 0)
            i += 2;
        const std::size_t start = i;
        for (; i < text.size() && !isSeparator(text[i]); ++i) {
            if (hexValue(text[i]) < 0)
                return failure(text, i, "Not hex" + at(text, i) + ": '" + shown(text, i) + "'");
        }
        if ((i - start) % 2 != 0)
            return failure(text, i - 1,
                           "Odd number of hex digits" + at(text, i - 1) + ": '" + shown(text, i - 1) + "' has no pair");
        for (std::size_t k = start; k < i; k += 2)
            bytes += static_cast<char>(hexValue(text[k]) * 16 + hexValue(text[k + 1]));
    }
    return {std::move(bytes), std::nullopt};
}

template <typename View>
Encoded encode(View text, SendMode mode, LineEnd end)
{
    Encoded encoded;
    switch (mode) {
    case SendMode::Text: appendLiteral(encoded.bytes, text); break;
    case SendMode::Escapes: encoded = withEscapes(text); break;
    case SendMode::Hex: encoded = fromHex(text); break;
    }
    if (!encoded.error)
        encoded.bytes += lineEndBytes(end);
    return encoded;
}

}  // namespace

Encoded encodeForSending(std::u16string_view text, SendMode mode, LineEnd end) { return encode(text, mode, end); }
Encoded encodeForSending(std::string_view bytes, SendMode mode, LineEnd end) { return encode(bytes, mode, end); }

std::string_view lineEndBytes(LineEnd end)
{
    switch (end) {
    case LineEnd::CrLf: return "\r\n";
    case LineEnd::Lf: return "\n";
    case LineEnd::Cr: return "\r";
    case LineEnd::None: return "";
    }
    return "";
}

std::string escapedText(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '\r': text += "\\r"; break;
        case '\n': text += "\\n"; break;
        case '\0': text += "\\0"; break;
        default: text += c;
        }
    }
    return text;
}

namespace {
constexpr std::array<std::pair<SendMode, std::string_view>, 3> kModes{
    {{SendMode::Text, "text"}, {SendMode::Escapes, "escapes"}, {SendMode::Hex, "hex"}}};
constexpr std::array<std::pair<LineEnd, std::string_view>, 4> kEnds{
    {{LineEnd::CrLf, "crlf"}, {LineEnd::Lf, "lf"}, {LineEnd::Cr, "cr"}, {LineEnd::None, "none"}}};
}  // namespace

std::string_view settingOf(SendMode mode) { return base::nameIn(kModes, mode); }
std::string_view settingOf(LineEnd end) { return base::nameIn(kEnds, end); }
std::optional<SendMode> sendModeOfSetting(std::string_view setting) { return base::valueIn(kModes, setting); }
std::optional<LineEnd> lineEndOfSetting(std::string_view setting) { return base::valueIn(kEnds, setting); }

}  // namespace sending
