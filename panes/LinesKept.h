#pragma once
// How much of what arrives a pane keeps, the user's "Lines kept": about 200 rows, the oldest 50
// going once more are shown (what every pane did before there was a choice), or a number of lines
// beside a number of bytes, the oldest lines going whole and a batch at a time. Pure.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace panes {

struct LinesKept {
    std::size_t lines = 0;  // lines a user counts (an empty last line not one); 0: about 200 rows
    std::size_t bytes = 0;  // of all lines kept; 0: no cap
    // Once over either cap, at least this many of the oldest lines go together, as the row bound
    // lets 50 rows go: the pane's front moves seldom, and each line still goes once.
    std::size_t batch = 1;

    bool aboutRows() const { return lines == 0; }
    bool operator==(const LinesKept&) const = default;
};

inline constexpr LinesKept kAboutRows{};
// The byte caps let a line be far longer than a kernel's or a boot loader's (about 100 bytes),
// so that the line cap is what a user meets, while a stream of reads without a line break (a
// binary image, each read a line of up to 64 KiB) cannot hold more than a small share of a
// machine's memory: 10,000 such lines would be 640 MiB, a million 64 GiB. Each kept line also
// costs 16 bytes of index, a million of them 16 MiB beside the 128.
inline constexpr LinesKept kTenThousandLines{10000, std::size_t{16} << 20, 100};
inline constexpr LinesKept kMillionLines{1000000, std::size_t{128} << 20, 10000};

// What the user chooses among, in the menu's order.
inline constexpr std::array<LinesKept, 3> kLinesKeptChoices{kAboutRows, kTenThousandLines, kMillionLines};

// A pane keeping more than the row bound's screenfuls shows a scroll bar and lets the user read
// back while lines arrive: one of the user's line choices. A pane kept as its owner always kept
// it (the UDP pane's datagrams) looks as it always did.
bool scrollsBack(const LinesKept& kept);

// The settings file's text: "200", "10000", "1000000", or a pane's own count of lines.
std::string linesKeptText(const LinesKept& kept);
// What a settings text names: one of the choices or the pane's own keeping, else nothing.
std::optional<LinesKept> linesKeptFromText(std::string_view text, const LinesKept& own);
// "About 200 rows (trimmed by 50)", "10,000 lines": as the menu names it.
std::string linesKeptLabel(const LinesKept& kept);

}  // namespace panes
