#include "settings/TIniFile.h"

#include "app/Exceptions.h"
#include "settings/IniDocument.h"
#include "settings/SettingsFileIO.h"
#include "settings/SettingsLocation.h"

namespace settings {

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const
{
    const SettingsFileBytes file = readSettingsFile(settingsFilePath(fileName_));
    if (file.state != SettingsFileBytes::State::Read)
        return std::string(defaultValue);
    const auto value = IniDocument::parse(file.bytes).value(section, key);
    return value ? clipReadValue(*value) : std::string(defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const QString path = settingsFilePath(fileName_);
    const SettingsFileBytes file = readSettingsFile(path);
    // What could not be read whole cannot be rewritten without losing the rest of it.
    bool written = file.state != SettingsFileBytes::State::Unusable;
    if (written) {
        IniDocument doc = IniDocument::parse(file.bytes);
        doc.setValue(section, key, value);
        written = replaceSettingsFile(path, doc.serialize());
    }
    if (!written)
        throw Exception("Unable to write to " + fileName_);
}

}  // namespace settings
