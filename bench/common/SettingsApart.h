#pragma once
// The window of a benchmark keeps its settings in a folder of the run's own, never the user's.
#include <QTemporaryDir>

namespace bench {

inline void keepSettingsApart()
{
    static QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
}

}  // namespace bench
