#pragma once
// The window of a benchmark keeps its settings in a folder of the run's own, never the user's.
#include <QTemporaryDir>
#include <QtGlobal>

namespace bench {

inline void keepSettingsApart()
{
    static QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
}

// Before the application is made: the offscreen platform unless another is asked for, and the
// settings apart.
inline void prepareWindowRun()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    keepSettingsApart();
}

}  // namespace bench
