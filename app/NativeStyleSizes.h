#pragma once
// Sizes the platform's own style takes from the system rather than from the font's resolution.
// Windows' style asks the system (its visual theme, its metrics) for the size of a check box, a
// radio button or a scroll bar at the screen's setting, and divides it by the screen's scale,
// counting on Qt's device pixel ratio to multiply it back. The window keeps that ratio whole (see
// DisplayScale.h), so at 125 % or 150 % such a size stayed at its size for 96 dots per inch while
// the text grew. The style's other sizes follow the font's resolution, which carries the rest of
// the scale, and need nothing more. One interface, a twin per system: Linux's styles take no size
// from the system.
#include <QStyle>

namespace app {

// True when style, or the style it stands over (through any proxy), takes metric from the system
// and divides it by the screen's scale.
bool sizeComesFromSystem(const QStyle& style, QStyle::PixelMetric metric);

}  // namespace app
