#pragma once
// Whole-file reads and writes of a settings file, kept safe from what may stand at its place:
// reads never block (a pipe or device is not read) and never take in what no settings file can
// be; writes never leave a half-written file behind.
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// A settings file of any plausible size (tens of MiB, mostly other programs' keys) is read and
// rewritten whole. Past this it cannot be one, and holding it in memory would hurt.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{256} << 20;

struct SettingsFileBytes {
    enum class State {
        Missing,   // nothing there yet: an empty file as far as anyone is concerned
        Read,      // bytes holds the whole file
        Unusable,  // something that cannot be a settings file stands there, or it cannot be read
    };
    State state = State::Missing;
    std::string bytes;
    // For Unusable: what is wrong, naming the path, e.g. "/home/u/.config/vornic.ini is a named pipe".
    std::string problem;
};

SettingsFileBytes readSettingsFile(const QString& path);

// Replaces the file with new content through a temporary file in the same directory and a
// rename, so a crash or a full disk leaves either the old file or the new one. The content is
// handed over in pieces: content calls write for each. A symbolic link stays a link: its target
// is replaced. An existing file that may not be written (read-only, not a regular file) is left
// alone. Creates the directory when it is missing. Returns why a step failed, in the system's
// words where it has some; nothing when the file was replaced.
using PieceWriter = std::function<void(std::string_view)>;
// What both systems' replacements check first: the folder made, and nothing but a regular file
// (or nothing) where the file belongs. Why not, when it may not be replaced.
std::optional<std::string> prepareSettingsPlace(const QString& path);
std::optional<std::string> replaceSettingsFile(const QString& path,
                                               const std::function<void(const PieceWriter& write)>& content);

}  // namespace settings
