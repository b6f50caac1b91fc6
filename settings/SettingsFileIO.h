#pragma once
// Whole-file reads and writes of a settings file, kept safe from what may stand at its place:
// reads never block (a pipe or device is not opened) and never take more than a settings file
// can sensibly hold; writes never leave a half-written file behind.
#include <QString>

#include <cstddef>
#include <string>

namespace settings {

// Far above anything the program writes (a handful of keys, values read back to 2047 bytes).
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

struct SettingsFileBytes {
    enum class State {
        Missing,   // nothing there yet: an empty file as far as anyone is concerned
        Read,      // bytes holds the whole file
        Unusable,  // not a regular file, unreadable, or larger than kMaxSettingsFileBytes
    };
    State state = State::Missing;
    std::string bytes;
};

SettingsFileBytes readSettingsFile(const QString& path);

// Replaces the file with bytes through a temporary file in the same directory and a rename, so a
// crash or a full disk leaves either the old file or the new one. A symbolic link stays a link:
// its target is replaced. An existing file that may not be written (read-only, not a regular
// file) is left alone. Creates the directory when it is missing. false when any step fails.
bool replaceSettingsFile(const QString& path, const std::string& bytes);

}  // namespace settings
