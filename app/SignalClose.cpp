#include "app/SignalClose.h"

#include "app/ErrorBox.h"
#include "app/TcpSrvForm.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace app {

int saveForTermination(TTcpSrvForm& form)
{
    auto failed = std::make_shared<bool>(false);
    const std::string program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    ErrorBox::setSink([failed, program](const std::string&, const std::string& text) {
        *failed = true;
        std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
        std::fflush(stderr);
    });
    form.SaveAtSessionEnd();
    return *failed ? 1 : 0;
}

}  // namespace app
