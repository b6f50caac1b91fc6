#include "app/ScaledMetricsStyle.h"

#include "app/NativeStyleSizes.h"

#include <cmath>

namespace app {

ScaledMetricsStyle::ScaledMetricsStyle(double factor, double systemFactor, QStyle* base)
    : QProxyStyle(base), factor_(factor), systemFactor_(systemFactor)
{
}

int ScaledMetricsStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    // As a style leaves them at another resolution: a frame is drawn one pixel thick whatever the
    // scale, a drag distance of -1 is a marker, not a length.
    if (metric == PM_DefaultFrameWidth || value <= 0)
        return value;
    const double scale = sizeComesFromSystem(*baseStyle(), metric) ? factor_ * systemFactor_ : factor_;
    return std::max(1, static_cast<int>(std::lround(value * scale)));
}

}  // namespace app
