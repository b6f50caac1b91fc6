/*
 * Builds a settings file's path from the environment and the home directory, creating nothing, and
 * gives readers and writers the same path.
 */
#include "settings/SettingsLocation.h"

#include <QDir>

namespace settings {

QString settingsFilePath(const std::string& fileName)
{
    QString directory = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (directory.isEmpty() || QDir::isRelativePath(directory))
        directory = QDir::homePath() + "/.config";
    return directory + "/" + QString::fromStdString(fileName);
}

QString settingsReadPath(const std::string& fileName)
{
    return settingsFilePath(fileName);
}

}  // namespace settings
