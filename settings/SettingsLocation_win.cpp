/*
 * Takes the user's folder from the first source that yields one: the environment, the system's
 * known folder, then a path under the home directory. A read tries the resulting path before the
 * Windows directory.
 */
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>
#include <shlobj.h>

namespace settings {

namespace {

QString knownFolder(const KNOWNFOLDERID& id)
{
    // Starts null because the free below runs whether or not the call succeeded, and CoTaskMemFree
    // accepts null.
    wchar_t* path = nullptr;
    QString folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    return folder;
}

QString windowsDirectory()
{
    wchar_t path[MAX_PATH + 1] = {};
    const UINT length = ::GetWindowsDirectoryW(path, MAX_PATH + 1);
    // When the buffer is too small the call returns the size it needs, which is then above
    // MAX_PATH, so that counts as failure just as 0 does.
    return length > 0 && length <= MAX_PATH ? QDir::fromNativeSeparators(QString::fromWCharArray(path, length))
                                            : QString();
}

}  // namespace

QString settingsFilePath(const std::string& fileName)
{
    // The variable first, as the system sets it for every program (and a test for its own).
    QString folder = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = knownFolder(FOLDERID_RoamingAppData);
    if (folder.isEmpty())
        folder = QDir::homePath() + "/AppData/Roaming";
    return folder + "/Vornic/" + QString::fromStdString(fileName);
}

QString settingsReadPath(const std::string& fileName)
{
    const QString own = settingsFilePath(fileName);
    // Anything at the user's path wins, even a directory, whereas the inherited one must be a
    // file.
    if (QFileInfo::exists(own))
        return own;
    const QString windows = windowsDirectory();
    if (!windows.isEmpty()) {
        const QString inherited = windows + "/" + QString::fromStdString(fileName);
        if (QFileInfo(inherited).isFile())
            return inherited;
    }
    return own;
}

}  // namespace settings
