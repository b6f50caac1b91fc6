#include "panes/Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace panes {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// What the lead byte announces, and the range the first continuation byte must be in, which is
// where overlong forms, surrogates and code points past U+10FFFF are told apart.
struct Lead {
    std::size_t length = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Lead leadOf(unsigned char c)
{
    if (c >= 0xC2 && c <= 0xDF)
        return {2, 0x80, 0xBF};
    if (c == 0xE0)
        return {3, 0xA0, 0xBF};
    if (c == 0xED)
        return {3, 0x80, 0x9F};
    if (c >= 0xE1 && c <= 0xEF)
        return {3, 0x80, 0xBF};
    if (c == 0xF0)
        return {4, 0x90, 0xBF};
    if (c >= 0xF1 && c <= 0xF3)
        return {4, 0x80, 0xBF};
    if (c == 0xF4)
        return {4, 0x80, 0x8F};
    return {1, 0, 0};
}

// How many bytes from `at` on are a well-formed beginning of the sequence the lead announces.
std::size_t wellFormedPrefix(std::string_view bytes, std::size_t at, const Lead& lead)
{
    std::size_t n = 1;
    for (; n < lead.length && at + n < bytes.size(); ++n) {
        const auto c = static_cast<unsigned char>(bytes[at + n]);
        const bool fits = n == 1 ? c >= lead.low && c <= lead.high : isContinuation(c);
        if (!fits)
            break;
    }
    return n;
}

}  // namespace

std::size_t utf8Length(std::string_view bytes, std::size_t at)
{
    if (at >= bytes.size())
        return 0;
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c < 0x80)
        return 1;
    const Lead lead = leadOf(c);
    if (lead.length == 1)
        return 1;
    return wellFormedPrefix(bytes, at, lead) == lead.length ? lead.length : 1;
}

char32_t utf8CodePoint(std::string_view bytes, std::size_t at, std::size_t length)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    switch (length) {
    case 2: return static_cast<char32_t>(((b[0] & 0x1F) << 6) | (b[1] & 0x3F));
    case 3: return static_cast<char32_t>(((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
    case 4:
        return static_cast<char32_t>(((b[0] & 0x07) << 18) | ((b[1] & 0x3F) << 12) | ((b[2] & 0x3F) << 6) |
                                     (b[3] & 0x3F));
    default: return b[0];
    }
}

std::size_t utf8PreviousStart(std::string_view bytes, std::size_t at)
{
    if (at == 0)
        return 0;
    // A lead byte is never a continuation byte, so a sequence that ends here cannot lie inside
    // an earlier one: looking back three bytes at most tells where the character starts.
    for (std::size_t back = 2; back <= 4 && back <= at; ++back) {
        if (!isContinuation(static_cast<unsigned char>(bytes[at - back + 1])))
            break;
        if (utf8Length(bytes, at - back) == back)
            return at - back;
    }
    return at - 1;
}

std::size_t utf8OpenTail(std::string_view bytes)
{
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const std::size_t at = bytes.size() - back;
        const auto c = static_cast<unsigned char>(bytes[at]);
        if (isContinuation(c))
            continue;
        const Lead lead = leadOf(c);
        return lead.length > back && wellFormedPrefix(bytes, at, lead) == back ? back : 0;
    }
    return 0;
}

bool hasNonAscii(std::string_view bytes)
{
    // Eight bytes a step: a line of ASCII, as most are, is passed over quickly.
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t i = 0;
    std::uint64_t any = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        any |= word;
    }
    for (; i < bytes.size(); ++i)
        any |= static_cast<unsigned char>(bytes[i]);
    return (any & kHighBits) != 0;
}

std::u16string utf8Glyphs(std::string_view bytes, char16_t (*glyph)(unsigned char))
{
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8Length(bytes, i);
        if (length == 1) {
            out.push_back(glyph(static_cast<unsigned char>(bytes[i])));
        } else {
            const char32_t cp = utf8CodePoint(bytes, i, length);
            if (cp >= 0x10000) {
                out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
        i += length;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace panes
