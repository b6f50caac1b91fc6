#include "sending/SendEncoding.h"

#include <array>

namespace sending {
namespace {

// Each byte's value as a hex digit, -1 for one that is none: a look-up rather than comparisons,
// as a field may hold megabytes of digits.
constexpr std::array<signed char, 256> kHexValues = [] {
    std::array<signed char, 256> values{};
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

int hexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

// How a byte of the field appears in a message: itself when printable, else its code.
std::string shown(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F)
        return std::string(1, c);
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 0xF];
}

Encoded failure(std::size_t index, std::string message)
{
    return {{}, EncodeError{index + 1, std::move(message)}};
}

std::string at(std::size_t index) { return " at column " + std::to_string(index + 1); }

Encoded withEscapes(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // The text up to the next backslash goes as it stands, in one piece.
        const std::size_t slash = text.find('\\', i);
        bytes.append(text.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i));
        if (slash == std::string_view::npos)
            break;
        i = slash;
        if (i + 1 == text.size())
            return failure(i, "Escape cut short" + at(i) + ": '\\'");
        const char e = text[++i];
        switch (e) {
        case 'r': bytes += '\r'; break;
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case '0': bytes += '\0'; break;
        case '\\': bytes += '\\'; break;
        case 'x': {
            int value = 0;
            for (int k = 1; k <= 2; ++k) {
                if (i + k >= text.size())
                    return failure(i, "Escape cut short" + at(i) + ": '\\" + std::string(text.substr(i)) + "'");
                const int digit = hexValue(text[i + k]);
                if (digit < 0)
                    return failure(i + k, "Not hex" + at(i + k) + ": '" + shown(text[i + k]) + "'");
                value = value * 16 + digit;
            }
            bytes += static_cast<char>(value);
            i += 2;
            break;
        }
        default:
            return failure(i, "Unknown escape" + at(i) + ": '\\" + shown(e) + "'");
        }
        ++i;
    }
    return {std::move(bytes), std::nullopt};
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ':'; }

Encoded fromHex(std::string_view text)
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
                return failure(i, "Not hex" + at(i) + ": '" + shown(text[i]) + "'");
        }
        if ((i - start) % 2 != 0)
            return failure(i - 1, "Odd number of hex digits" + at(i - 1) + ": '" + shown(text[i - 1]) + "' has no pair");
        for (std::size_t k = start; k < i; k += 2)
            bytes += static_cast<char>(hexValue(text[k]) * 16 + hexValue(text[k + 1]));
    }
    return {std::move(bytes), std::nullopt};
}

}  // namespace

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

Encoded encodeForSending(std::string_view text, SendMode mode, LineEnd end)
{
    Encoded encoded;
    switch (mode) {
    case SendMode::Text: encoded.bytes.assign(text); break;
    case SendMode::Escapes: encoded = withEscapes(text); break;
    case SendMode::Hex: encoded = fromHex(text); break;
    }
    if (!encoded.error)
        encoded.bytes += lineEndBytes(end);
    return encoded;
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

template <typename Table, typename Value>
std::string_view nameIn(const Table& table, Value value)
{
    for (const auto& [v, name] : table)
        if (v == value)
            return name;
    return {};
}

template <typename Table>
auto valueIn(const Table& table, std::string_view name) -> std::optional<typename Table::value_type::first_type>
{
    for (const auto& [v, n] : table)
        if (n == name)
            return v;
    return std::nullopt;
}
}  // namespace

std::string_view settingOf(SendMode mode) { return nameIn(kModes, mode); }
std::string_view settingOf(LineEnd end) { return nameIn(kEnds, end); }
std::optional<SendMode> sendModeOfSetting(std::string_view setting) { return valueIn(kModes, setting); }
std::optional<LineEnd> lineEndOfSetting(std::string_view setting) { return valueIn(kEnds, setting); }

}  // namespace sending
