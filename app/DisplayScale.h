#pragma once
// How the window follows a screen setting other than 96 pixels per inch: in the layout's own
// whole pixels, as the program does on Windows, and not through a fractional device pixel ratio.
// At a ratio of 1.25 or 1.5 Qt's widgets lose borders: a scroll area's viewport, rounded out to
// whole device pixels, paints over the frame around it, and the log panes are scroll areas. So
// the ratio is kept whole and the rest of the scale goes into the layout: the font's pixel size
// and every position and size of the layout, each edge rounded, so edges that meet still meet.
namespace app {

// Before the application object exists. Device pixel ratios are rounded to whole numbers (down
// at one half), so that the screen's setting leaves Qt a whole ratio and the rest as logical
// dots per inch; and a global QT_SCALE_FACTOR, which Qt would apply as a fractional ratio, is
// taken over into the layout's scale and the application font.
void prepareDisplayScale();

// After the application object exists: the application font (message boxes, hints) follows a
// taken-over factor too.
void applyDisplayScaleToFont();

// The layout's scale: the primary screen's logical dots per inch over 96, times a taken-over
// QT_SCALE_FACTOR; 1 on a screen of 96 dots per inch without one. Where the window would not fit
// the screen's available area at that scale, the largest that fits (see fittingScale), never
// below 1.
double layoutScale();

// What the style's own sizes, which already follow the screen's dots per inch, are to be scaled
// by so that they follow the layout's scale too.
double styleMetricsScale();

// What the sizes a style takes from the system (see NativeStyleSizes.h) are to be scaled by
// besides, to follow the screen's dots per inch as the others do: the part of the screen's scale
// that the whole device pixel ratio leaves out (1.5 at 150 %, 1 at 200 %).
double screenScaleBeyondRatio();

}  // namespace app
