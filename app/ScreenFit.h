#pragma once
// Arithmetic of the window on a screen: its layout scaled in whole pixels, and its place within
// the screen's available area.

namespace app {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where the top-left corner of a window of width x height goes when it is wanted at wanted: moved
// up and left until the window lies within area; never resized. Where it is wider or taller than
// area, its left or top edge goes to area's, so that its caption bar, the handle to move it by,
// and the beginning of every row of the layout stay on the screen.
ScreenPoint fitIntoArea(ScreenPoint wanted, int width, int height, const ScreenArea& area);

// A length of the layout at the given scale, in whole pixels.
int scaledLength(int length, double scale);

// A rectangle of the layout at the given scale: each edge is scaled and rounded on its own, so
// that rectangles whose edges meet in the layout still meet.
ScreenArea scaledRect(const ScreenArea& rect, double scale);

}  // namespace app
