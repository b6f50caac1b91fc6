#include "app/DisplayScale.h"

#include <QApplication>
#include <QFont>
#include <QScreen>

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
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * takenScaleFactor());
    else
        font.setPixelSize(qRound(font.pixelSize() * takenScaleFactor()));
    QApplication::setFont(font);
}

double layoutScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dotsPerInch = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    return dotsPerInch / 96.0 * takenScaleFactor();
}

}  // namespace app
