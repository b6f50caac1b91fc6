#include "app/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace app {

ScreenPoint fitIntoArea(ScreenPoint wanted, int width, int height, const ScreenArea& area)
{
    const auto fit = [](int position, int size, int start, int length) {
        return std::max(std::min(position, start + length - size), start);
    };
    return {fit(wanted.x, width, area.x, area.width), fit(wanted.y, height, area.y, area.height)};
}

int scaledLength(int length, double scale)
{
    return static_cast<int>(std::lround(length * scale));
}

ScreenArea scaledRect(const ScreenArea& rect, double scale)
{
    const int left = scaledLength(rect.x, scale);
    const int top = scaledLength(rect.y, scale);
    return {left, top, scaledLength(rect.x + rect.width, scale) - left, scaledLength(rect.y + rect.height, scale) - top};
}

}  // namespace app
