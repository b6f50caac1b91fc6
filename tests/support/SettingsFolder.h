#pragma once
// Points the program's settings file at a folder of the test's own, through the variable that
// names the user's folder for it on each system, and says where the file then is.
#include <QDir>
#include <QString>

namespace testsupport {

inline QString useSettingsFolder(const QString& folder)
{
#ifdef _WIN32
    qputenv("APPDATA", QDir::toNativeSeparators(folder).toLocal8Bit());
    return folder + "/Vornic/vornic.ini";
#else
    qputenv("XDG_CONFIG_HOME", folder.toLocal8Bit());
    return folder + "/vornic.ini";
#endif
}

}  // namespace testsupport
