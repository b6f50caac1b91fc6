#pragma once
// Where a settings file named without a directory lives, one fixed place per user that readers
// and writers all come through. On Linux: the user's configuration directory, $XDG_CONFIG_HOME, or
// ~/.config where that is unset, empty or not an absolute path (a relative one would move with
// the working directory). On Windows: the user's application-data folder, in a folder "Vornic";
// the Windows directory, where the profile functions kept such a file, may not be written by a
// normal user. One interface, a twin per system (SettingsLocation_posix.cpp, _win.cpp).
#include <QString>

#include <optional>
#include <string>

namespace settings {

// Where the file is written.
QString settingsFilePath(const std::string& fileName);

// Where the file is read from: where it is written, except on Windows while the user has none
// there yet and the Windows directory holds one, which is then taken over (read there, and
// written to the user's place at the next save).
QString settingsReadPath(const std::string& fileName);

// Creates the directory that holds the file when it is missing; says why when that fails.
std::optional<std::string> makeSettingsDirectory(const QString& filePath);

}  // namespace settings
