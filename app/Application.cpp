#include "app/Application.h"

#include "app/AppTexts.h"
#include "app/ErrorBox.h"
#include "base/ErrorSink.h"
#include "app/DisplayScale.h"
#include "app/HintTiming.h"
#include "app/ScaledMetricsStyle.h"
#include "app/SystemFace.h"
#include "app/TerminationSignals.h"
#include "net/SysSocket.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

// The icon is the XPM source it is, read straight from this array: no resource to unpack at start.
#include "app/vornic.xpm"

namespace app {

void configureApplication(QApplication& application)
{
    const std::string title = applicationTitle(QCoreApplication::applicationFilePath().toStdString());
    QCoreApplication::setApplicationName(QString::fromStdString(title));
    QCoreApplication::setApplicationVersion(kVersion);
    QGuiApplication::setDesktopFileName("vornic");
    ErrorBox::setCaption(title);
    // Failures below the window reach the user through the error box.
    base::setErrorSink([](std::string_view message, std::string_view) { ErrorBox::show(message); });
    QApplication::setWindowIcon(QIcon(QPixmap(vornic)));
    replaceFallenBackApplicationFace();
    QApplication::setStyle(new ScaledMetricsStyle(styleMetricsScale(), screenScaleBeyondRatio(), new HintTimingStyle));
    application.installEventFilter(new HintDurationFilter(&application));
    // Thousands of boards or test clients may connect at once.
    net::raiseOpenFileLimit();
    ignoreSignalsOfFailedWrites();
}

}  // namespace app
