#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace settings {

std::optional<std::string> makeSettingsDirectory(const QString& filePath)
{
    // The standard library's call, as it tells why it failed; Qt's does not.
    const QString folderPath = QFileInfo(filePath).absolutePath();
    const std::filesystem::path folder(folderPath.toStdU16String());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return "cannot make the folder " + QDir::toNativeSeparators(folderPath).toStdString() + ": " + error.message();
    return std::nullopt;
}

}  // namespace settings
