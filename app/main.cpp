#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/DisplayScale.h"
#include "app/SignalClose.h"
#include "app/StartingConsole.h"
#include "app/TcpSrvForm.h"
#include "app/TerminationSignals.h"

#include <QApplication>

#include <optional>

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
    app::attachToStartingConsole();
    if (const auto status = app::answerBeforeTheDisplay(argumentList(argc, argv)))
        return *status;
    app::prepareDisplayScale();
    QApplication application(argc, argv);
    if (const auto status = app::rejectUnknownArguments(QCoreApplication::arguments()))
        return *status;
    app::configureApplication(application);
    app::applyDisplayScaleToFont();
    // A signal that comes while the window is being made waits in its pipe until an event loop
    // runs: the main one, or that of a box shown before it, whose loop it then ends; the program
    // then ends as soon as the show returns, without starting the main loop.
    TTcpSrvForm* window = nullptr;
    std::optional<int> terminated;
    const app::TerminationSignals terminationSignals([&window, &terminated](int) {
        terminated = app::saveForTermination(window);
        QCoreApplication::exit(*terminated);
    });
    TTcpSrvForm TcpSrvForm;
    window = &TcpSrvForm;
    TcpSrvForm.show();
    if (terminated)
        return *terminated;
    const int status = QApplication::exec();
    return terminated.value_or(status);
}
