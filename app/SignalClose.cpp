/*
 * Routes reported errors to standard error, runs the form's session-end save, and turns any report
 * into the exit status.
 */
#include "app/SignalClose.h"

#include "app/TcpSrvForm.h"
#include "base/ErrorSink.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <set>

namespace app {

int saveForTermination(TTcpSrvForm* form)
{
    if (form == nullptr || !form->FirstShowDone)
        return 0;
    struct Report {
        bool failed = false;
        std::set<std::string> told;  // a save that fails fails alike at each of its tries
    };
    // Shared because the sink stays installed after this function returns and still writes here.
    auto report = std::make_shared<Report>();
    const std::string program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    base::setErrorSink([report, program](std::string_view message, std::string_view reason) {
        report->failed = true;
        std::string text(message);
        if (!reason.empty())
            text.append(": ").append(reason);
        // Message and reason together are the key: the same message with another reason is printed
        // again.
        if (!report->told.insert(text).second)
            return;
        std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
        std::fflush(stderr);
    });
    // This returns nothing, so failures are known only through the sink, which must be set first.
    form->SaveAtSessionEnd();
    return report->failed ? 1 : 0;
}

}  // namespace app
