#pragma once
// The window placement as the keys of the section "form": what a save writes, in its order and
// formats, and what a restore makes of what it reads.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace settings {

struct PlacementPoint {
    int x = 0;
    int y = 0;
};

// Left, top, right and bottom of the window's outer rectangle; right and bottom lie one past it.
struct PlacementRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ScreenMetrics {
    int width = 0;
    int height = 0;
    int pixelsPerInch = 96;
};

// What the window system reports of the window when the placement is saved.
struct PlacementSnapshot {
    int flags = 0;
    int showCmd = 1;
    PlacementPoint minPosition;
    PlacementPoint maxPosition;
    PlacementRect normal;
};

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// The keys to write, in the order they are written. visible: "1" when saved only as the window
// is destroyed, "0" when saved as it closes.
KeyValues encodePlacement(const PlacementSnapshot& window, const ScreenMetrics& screen, bool visible);

enum class RestoredShowState { Normal, Minimized, Maximized };

struct PlacementSize {
    int width = 0;
    int height = 0;
    bool operator==(const PlacementSize&) const = default;
};

// A file edited by hand (or by anything else) may hold any number: a position is read within
// this many pixels of the origin, far beyond any screen, and a size is the distance between two
// such, never below 0, so that nothing made of them overflows.
inline constexpr int kFarthestPosition = 1 << 24;

struct RestorePlan {
    bool restoreAnything = true;  // false: the stored version says to leave the placement alone
    bool movePosition = false;    // and the size with it
    PlacementPoint topLeft;
    PlacementSize outerSize;      // of the outer rectangle: right minus left, bottom minus top
    RestoredShowState showState = RestoredShowState::Normal;
};

// Reads one key of the section; an empty text when it is missing.
using KeyReader = std::function<std::string(std::string_view key)>;

// Reads the keys in the order the component has always read them (a reader that records the
// calls sees "FormVersion", "Flags", the min/max keys, the normal-position keys, "PixelsPerInch",
// "ShowCmd") and says what to apply. current: the window's outer rectangle now.
RestorePlan decodePlacement(const KeyReader& read, const ScreenMetrics& screen, const PlacementRect& current);

// The size inside the window's frame that gives it the outer size stored, with a frame of
// `frame` around it, kept within `area` (the screen's available area) with its frame; never
// below `smallest`, which wins over the area.
PlacementSize restoredClientSize(PlacementSize outer, PlacementSize frame, PlacementSize smallest, PlacementSize area);

}  // namespace settings
