#pragma once
// Where a settings file named without a directory lives: in the user's configuration directory,
// $XDG_CONFIG_HOME, or ~/.config where that is unset, empty or not an absolute path (a relative
// one would move with the working directory). Readers and writers all come through here.
#include <QString>

#include <optional>
#include <string>

namespace settings {

QString settingsFilePath(const std::string& fileName);

// Creates the directory that holds the file when it is missing; says why when that fails.
std::optional<std::string> makeSettingsDirectory(const QString& filePath);

}  // namespace settings
