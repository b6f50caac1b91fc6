#pragma once
// The style's sizes (check box squares, spacings, icon sizes) follow the part of the display
// scale that the window takes into its own layout instead of leaving it to Qt (see DisplayScale.h):
// the style already follows the screen's dots per inch, but not that part, so at a global scale
// factor of 2 a check box's text doubled while its square did not.
#include <QProxyStyle>

namespace app {

class ScaledMetricsStyle : public QProxyStyle {
public:
    // factor: what to scale the base style's sizes by; takes base over.
    ScaledMetricsStyle(double factor, QStyle* base);
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;

private:
    double factor_;
};

}  // namespace app
