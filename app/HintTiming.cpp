#include "app/HintTiming.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace app {

int HintTimingStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return kHintDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

bool HintDurationFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr)
        return false;
    // Qt keeps a hint up for a time that grows with its length; ours go after a fixed time.
    const QString hint = widget->toolTip();
    if (hint.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    auto* help = static_cast<QHelpEvent*>(event);
    QToolTip::showText(help->globalPos(), hint, widget, QRect(), kHintShownMs);
    return true;
}

}  // namespace app
