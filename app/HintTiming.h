#pragma once
// Hints pop up after the pointer has rested 500 ms on a control and go after 2500 ms, and
// only on controls that have one.
#include <QObject>
#include <QProxyStyle>

namespace app {

class HintTimingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

class HintDurationFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

inline constexpr int kHintDelayMs = 500;
inline constexpr int kHintShownMs = 2500;

}  // namespace app
