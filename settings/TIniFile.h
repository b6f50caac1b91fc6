#pragma once
// A settings file seen as sections of keys: each read and each write goes to the file, nothing
// is cached. Constructing one touches nothing.
#include "settings/IniDocument.h"
#include "settings/IniEntry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The file as one read found it, for a step that reads several keys: a large file is then read
// and parsed once per step, not once per key.
class IniSnapshot {
public:
    // As TIniFile::ReadString, against what the read found.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // The file as read, for a reader that must tell a value longer than a read gives back from
    // one cut there, or needs a section's keys; nothing where no usable file stood.
    const IniDocument* Document() const { return document_ ? &*document_ : nullptr; }

private:
    friend class TIniFile;
    std::optional<IniDocument> document_;  // none: no usable file
};

class TIniFile {
public:
    // fileName carries no directory; the file lives where settings/SettingsLocation.h says.
    explicit TIniFile(std::string fileName);

    // The stored value (at most 2047 bytes of it), or defaultValue when the key, its section or
    // a usable file is missing. Never fails.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Reads the file once. Never fails.
    IniSnapshot Snapshot() const;

    // Writes the value and replaces the file at once. Throws Exception "Unable to write to "
    // and the file name as given, when the file cannot be written; where something that cannot
    // be a settings file stands in its place, the message goes on to say what.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // Several values in one read and one replace of the file, leaving it as the same writes one
    // by one would: a save of many keys costs one rewrite of a large file, not one per key.
    // Fails like WriteString, and then writes none of them.
    void WriteStrings(const std::vector<IniEntry>& entries);

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

}  // namespace settings
