/*
 * Combines the screen's dots per inch with a factor taken from the environment into the scales for
 * layout, font and style. prepareDisplayScale has to run first, as the layout and font scaling
 * read the factor it stores, which is 1 until then. The screen is asked anew at each call, so
 * results follow its current state.
 */
#include "app/DisplayScale.h"

#include <QApplication>
#include <QFont>
#include <QScreen>

#include "app/ScreenFit.h"

namespace app {

namespace {

double& takenScaleFactor()
{
    static double factor = 1.0;
    return factor;
}

}  // namespace

void prepareDisplayScale()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
    bool valid = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&valid);
    // An unset, non-numeric, zero or negative value leaves both the factor and the variable as
    // they were.
    if (valid && factor > 0) {
        takenScaleFactor() = factor;
        qunsetenv("QT_SCALE_FACTOR");
    }
}

void applyDisplayScaleToFont()
{
    if (takenScaleFactor() == 1.0)
        return;
    QFont font = QApplication::font();
    // A font sized in pixels reports a point size of -1 and is scaled by its pixel size instead.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * takenScaleFactor());
    else
        font.setPixelSize(qRound(font.pixelSize() * takenScaleFactor()));
    QApplication::setFont(font);
}

// Qt gives the part of the screen's scale beyond the whole device pixel ratio as logical dots per
// inch.
double screenScaleBeyondRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return (screen != nullptr ? screen->logicalDotsPerInch() : 96.0) / 96.0;
}

double layoutScale()
{
    const double asked = screenScaleBeyondRatio() * takenScaleFactor();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return asked;
    const QRect area = screen->availableGeometry();
    return fittingScale(asked, kLayoutWidth, kLayoutHeight, {area.x(), area.y(), area.width(), area.height()});
}

double styleMetricsScale()
{
    // At 120 dots per inch with a factor of 2 the layout asks for 2.5, which gives 2 here; if
    // fitting cuts it to 1.5, this gives 1.2.
    return layoutScale() / screenScaleBeyondRatio();
}

}  // namespace app
