#pragma once
// A settings file seen as sections of keys: each read and each write goes to the file, nothing
// is cached. Constructing one touches nothing.
#include <string>
#include <string_view>

namespace settings {

class TIniFile {
public:
    // fileName carries no directory; the file lives where settingsFilePath() says.
    explicit TIniFile(std::string fileName);

    // The stored value (at most 2047 bytes of it), or defaultValue when the key, its section or
    // a usable file is missing. Never fails.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Writes the value and replaces the file at once. Throws Exception "Unable to write to "
    // and the file name as given, when the file cannot be written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

}  // namespace settings
