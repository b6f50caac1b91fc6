#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>

namespace settings {

QString settingsFilePath(const std::string& fileName)
{
    QString directory = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (directory.isEmpty() || QDir::isRelativePath(directory))
        directory = QDir::homePath() + "/.config";
    return directory + "/" + QString::fromStdString(fileName);
}

bool makeSettingsDirectory(const QString& filePath)
{
    return QDir().mkpath(QFileInfo(filePath).absolutePath());
}

}  // namespace settings
