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

// The window's client area as the layout draws it.
inline constexpr int kLayoutWidth = 545;
inline constexpr int kLayoutHeight = 568;

// Room for the frame that a window system puts around a window, in screen pixels, allowed for
// before the window is shown and its real frame is known: a border on each side, a caption bar.
inline constexpr int kFrameAllowanceWidth = 16;
inline constexpr int kFrameAllowanceHeight = 48;

// The scale to lay a window of layoutWidth x layoutHeight out at, on a screen whose available
// area is area: the asked one where the window and its frame fit; else the largest that fits, in
// steps of an eighth (whole pixels stay tidy); never below 1, so that a screen too small even
// for the layout's own size gets the layout as drawn.
double fittingScale(double asked, int layoutWidth, int layoutHeight, const ScreenArea& area);

// A length of the layout at the given scale, in whole pixels.
int scaledLength(int length, double scale);

// A font's pixel size at the given scale: rounded down, so that a caption never outgrows the
// control or the gap that the layout drew around it (rounded up, 11 pixels at 1.5 became 17 and
// "Remote Port" touched its field).
int scaledFontPixels(int pixels, double scale);

// A rectangle of the layout at the given scale: each edge is scaled and rounded on its own, so
// that rectangles whose edges meet in the layout still meet.
ScreenArea scaledRect(const ScreenArea& rect, double scale);

// How far each edge of a control follows its container's growth beyond the layout's size: 0
// stays where the layout put it, 1 moves as far as the container's right or bottom edge, a
// fraction of it in between (the panes of the "TCP" page share its height a third each).
struct EdgeShares {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A control of the layout, placed at `laidOut` in its container, in a container grown by
// grewAcross x grewDown: each edge moves by its share, rounded on its own, so that edges which
// meet in the layout and share alike still meet.
ScreenArea grownRect(const ScreenArea& laidOut, const EdgeShares& shares, int grewAcross, int grewDown);

}  // namespace app
