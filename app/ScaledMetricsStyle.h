#pragma once
// The style's sizes (check box squares, spacings, icon sizes) follow the part of the display
// scale that the window takes into its own layout instead of leaving it to Qt (see DisplayScale.h):
// the style already follows the screen's dots per inch, but not that part, so at a global scale
// factor of 2 a check box's text doubled while its square did not. Sizes the style takes from the
// system (see NativeStyleSizes.h) follow the screen's dots per inch too.
#include <QProxyStyle>

namespace app {

class ScaledMetricsStyle : public QProxyStyle {
public:
    // factor: what to scale the base style's sizes by; systemFactor: what to scale those it takes
    // from the system by besides. Takes base over.
    ScaledMetricsStyle(double factor, double systemFactor, QStyle* base);
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

private:
    double factor_;
    double systemFactor_;
};

}  // namespace app
