#include "panes/LineBreaks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace panes {
namespace {

// The last LF before `end`, or npos. Written by hand because the standard library's backward
// search goes a byte at a time and the system's fast one (memrchr) is not on every system; this
// looks at eight bytes a step, so a long line without a break costs little to pass over.
std::size_t lastLineFeed(std::string_view text, std::size_t end)
{
    const char* const bytes = text.data();
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kLineFeeds = kOnes * '\n';
    while (end >= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + end - 8, 8);
        const std::uint64_t x = word ^ kLineFeeds;  // a zero byte where an LF is
        if (((x - kOnes) & ~x & (kOnes << 7)) != 0)
            break;
        end -= 8;
    }
    while (end > 0) {
        if (bytes[--end] == '\n')
            return end;
    }
    return std::string_view::npos;
}

}  // namespace

std::size_t lastLineBreak(std::string_view text, std::size_t end)
{
    while (end >= 2) {
        const std::size_t lf = lastLineFeed(text, end);
        if (lf == std::string_view::npos || lf == 0)
            break;
        if (text[lf - 1] == '\r')
            return lf - 1;
        end = lf;
    }
    return std::string_view::npos;
}

// Sixteen bytes a step, each compared with the byte before it, in the processor's vector
// registers where it has them (the compiler's vector types, portable where its intrinsics are
// not): a stream's entry holds a thousand short lines, and a search for each line's break
// would cost a step per line.
int lineBreaksFromEnd(std::string_view text, int enough)
{
    using Lanes = unsigned char __attribute__((vector_size(16)));
    constexpr std::size_t kWidth = sizeof(Lanes);
    // Steps summed at once: a lane counts at most one pair a step, so stays below 256.
    constexpr std::size_t kSteps = 16;
    const char* const bytes = text.data();
    std::size_t end = text.size();
    int count = 0;
    while (end > kWidth * kSteps && count < enough) {
        Lanes pairs{};
        for (std::size_t step = 0; step < kSteps; ++step, end -= kWidth) {
            Lanes at;
            Lanes before;
            std::memcpy(&at, bytes + end - kWidth, kWidth);
            std::memcpy(&before, bytes + end - kWidth - 1, kWidth);
            // A comparison gives all ones (-1) in a lane where it holds.
            pairs -= reinterpret_cast<Lanes>((at == '\n') & (before == '\r'));
        }
        for (std::size_t lane = 0; lane < kWidth; ++lane)
            count += pairs[lane];
    }
    for (; end >= 2 && count < enough; --end)
        count += bytes[end - 1] == '\n' && bytes[end - 2] == '\r' ? 1 : 0;
    return std::min(count, enough);
}

}  // namespace panes
