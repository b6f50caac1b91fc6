#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/DisplayScale.h"
#include "app/SignalClose.h"
#include "app/TcpSrvForm.h"
#include "app/TerminationSignals.h"

#include <QApplication>

namespace {

QStringList argumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (const auto status = app::answerInformationRequest(argumentList(argc, argv)))
        return *status;
    app::prepareDisplayScale();
    QApplication application(argc, argv);
    if (const auto status = app::rejectUnknownArguments(QCoreApplication::arguments()))
        return *status;
    app::configureApplication(application);
    app::applyDisplayScaleToFont();
    // A signal that comes while the window is being made waits in its pipe until the loop runs,
    // when the window has been shown and its fields loaded.
    TTcpSrvForm* window = nullptr;
    const app::TerminationSignals terminationSignals(
        [&window](int) { QCoreApplication::exit(app::saveForTermination(*window)); });
    TTcpSrvForm TcpSrvForm;
    window = &TcpSrvForm;
    TcpSrvForm.show();
    return QApplication::exec();
}
