#include "app/NativeStyleSizes.h"

#include <QProxyStyle>

#include <windows.h>
#include <uxtheme.h>

namespace app {

namespace {

// The platform's style under any proxies the program put over it.
const QStyle& platformStyle(const QStyle& style)
{
    const QStyle* s = &style;
    while (const auto* proxy = qobject_cast<const QProxyStyle*>(s))
        s = proxy->baseStyle();
    return *s;
}

}  // namespace

// Which sizes are the system's is Qt's own choice (its "windows" and "windowsvista" styles): the
// system's metrics of scroll bars and window frames always, and the visual theme's parts while
// the theme draws the controls, which Qt decides by asking the system as here. Qt's opt-in dark
// style (-platform windows:darkmode=2, in dark mode) draws those parts without the theme, at the
// font's resolution; the program does not ask for it, and they would be scaled twice there.
bool sizeComesFromSystem(const QStyle& style, QStyle::PixelMetric metric)
{
    const QStyle& own = platformStyle(style);
    if (!own.inherits("QWindowsStyle"))
        return false;
    switch (metric) {
    case QStyle::PM_ScrollBarExtent:
    case QStyle::PM_TitleBarHeight:
    case QStyle::PM_DockWidgetFrameWidth:
    case QStyle::PM_MdiSubWindowFrameWidth:
        return true;
    case QStyle::PM_IndicatorWidth:
    case QStyle::PM_IndicatorHeight:
    case QStyle::PM_ExclusiveIndicatorWidth:
    case QStyle::PM_ExclusiveIndicatorHeight:
    case QStyle::PM_ProgressBarChunkWidth:
    case QStyle::PM_SliderThickness:
        return own.inherits("QWindowsVistaStyle") && ::IsThemeActive() && ::IsAppThemed();
    default:
        return false;
    }
}

}  // namespace app
