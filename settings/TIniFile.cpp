/*
 * Looks up and changes values in a settings file by parsing it afresh on each call. A read takes a
 * snapshot and searches that; a write parses the file, applies its entries and replaces it whole.
 * Trouble with the file becomes the default value when reading, but an Exception when writing.
 */
#include "settings/TIniFile.h"

#include "base/Exceptions.h"
#include "settings/IniDocument.h"
#include "settings/SettingsFileIO.h"
#include "settings/SettingsLocation.h"

namespace settings {

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string IniSnapshot::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const
{
    const auto value = document_ ? document_->value(section, key) : std::nullopt;
    // Only a stored value is clipped; a default comes back whole, whatever its length.
    return value ? clipReadValue(*value) : std::string(defaultValue);
}

IniSnapshot TIniFile::Snapshot() const
{
    IniSnapshot snapshot;
    SettingsFileBytes file = readSettingsFile(settingsReadPath(fileName_));
    // Any state but Read leaves the document unset, so every lookup in the snapshot gives its
    // default.
    if (file.state == SettingsFileBytes::State::Read)
        snapshot.document_ = IniDocument::parse(std::move(file.bytes));
    return snapshot;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const
{
    return Snapshot().ReadString(section, key, defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    WriteStrings({{std::string(section), std::string(key), std::string(value)}});
}

void TIniFile::WriteStrings(const std::vector<IniEntry>& entries)
{
    const QString path = settingsFilePath(fileName_);
    // The read path can differ from the write path: a first save on Windows may start from the
    // copy in the Windows directory, so keys not among the entries carry over to the user's file.
    SettingsFileBytes file = readSettingsFile(settingsReadPath(fileName_));
    // What could not be read whole cannot be rewritten without losing the rest of it.
    if (file.state == SettingsFileBytes::State::Unusable)
        throw Exception("Unable to write to " + fileName_ + ": " + file.problem);
    IniDocument doc = IniDocument::parse(std::move(file.bytes));
    applyEntries(doc, entries);
    if (auto problem = replaceSettingsFile(path, [&doc](const PieceWriter& write) { doc.serialize(write); }))
        throw Exception("Unable to write to " + fileName_, std::move(*problem));
}

}  // namespace settings
