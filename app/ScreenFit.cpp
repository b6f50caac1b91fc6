/*
 * Pure integer and floating-point arithmetic, with no state and no window calls. Rectangles are
 * handled by their edges: left and right are rounded separately and the width is their difference.
 */
#include "app/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace app {

ScreenPoint fitIntoArea(ScreenPoint wanted, int width, int height, const ScreenArea& area)
{
    const auto fit = [](int position, int size, int start, int length) {
        // The outer max wins when size exceeds length: 600 in a length of 500 from 0 gives -100,
        // then 0.
        return std::max(std::min(position, start + length - size), start);
    };
    return {fit(wanted.x, width, area.x, area.width), fit(wanted.y, height, area.y, area.height)};
}

double fittingScale(double asked, int layoutWidth, int layoutHeight, const ScreenArea& area)
{
    const double across = static_cast<double>(area.width - kFrameAllowanceWidth) / layoutWidth;
    const double down = static_cast<double>(area.height - kFrameAllowanceHeight) / layoutHeight;
    const double room = std::min(across, down);
    if (asked <= room)
        return asked;
    // A room of 1.3 gives floor(10.4) / 8 = 1.25.
    return std::max(1.0, std::floor(room * 8) / 8);
}

int scaledLength(int length, double scale)
{
    return static_cast<int>(std::lround(length * scale));
}

int scaledFontPixels(int pixels, double scale)
{
    // The small allowance keeps a product such as 11 x 1.0000000001 from falling a pixel short.
    return std::max(1, static_cast<int>(std::floor(pixels * scale + 1e-6)));
}

ScreenArea scaledRect(const ScreenArea& rect, double scale)
{
    const int left = scaledLength(rect.x, scale);
    const int top = scaledLength(rect.y, scale);
    // At 1.5, x 3 and width 3 give edges 5 and 9, so width 4; scaling the width alone would give
    // 5.
    return {left, top, scaledLength(rect.x + rect.width, scale) - left, scaledLength(rect.y + rect.height, scale) - top};
}

ScreenArea grownRect(const ScreenArea& laidOut, const EdgeShares& shares, int grewAcross, int grewDown)
{
    const auto moved = [](int edge, double share, int growth) {
        return edge + static_cast<int>(std::lround(share * growth));
    };
    const int left = moved(laidOut.x, shares.left, grewAcross);
    const int top = moved(laidOut.y, shares.top, grewDown);
    // With growth 100, a pane with shares 1/3 and 2/3 moves its edges by 33 and 67 and gains 34.
    return {left, top, moved(laidOut.x + laidOut.width, shares.right, grewAcross) - left,
            moved(laidOut.y + laidOut.height, shares.bottom, grewDown) - top};
}

}  // namespace app
