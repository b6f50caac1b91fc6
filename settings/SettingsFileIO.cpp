#include "settings/SettingsFileIO.h"

#include "base/UserFile.h"
#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace settings {

namespace {

// A path as the user's system writes it, in a message.
std::string shown(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

SettingsFileBytes unusable(const QString& path, const std::string& what)
{
    return {SettingsFileBytes::State::Unusable, {}, shown(path) + " " + what};
}

}  // namespace

SettingsFileBytes readSettingsFile(const QString& path)
{
    base::UserFile file = base::UserFile::openForReading(path);
    switch (file.status()) {
    case base::UserFile::Status::Missing:
        return {};
    case base::UserFile::Status::NotAFile:
        return unusable(path, "is " + file.problem() + ", not a settings file");
    case base::UserFile::Status::Failed:
        return unusable(path, "cannot be read: " + file.problem());
    case base::UserFile::Status::Open:
        break;
    }
    const auto tooLarge = [&] {
        return unusable(path, "is larger than " + std::to_string(kMaxSettingsFileBytes >> 20) +
                                  " MiB, too large for a settings file");
    };
    if (file.sizeAtOpen() > kMaxSettingsFileBytes)
        return tooLarge();

    // One more byte than the size told, so a file that grew meanwhile is read to its end too.
    std::string bytes(static_cast<std::size_t>(file.sizeAtOpen()) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > kMaxSettingsFileBytes)
                return tooLarge();
            bytes.resize(std::min(bytes.size() * 2, kMaxSettingsFileBytes + 1));
        }
        const long long got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got < 0)
            return unusable(path, "cannot be read: " + file.problem());
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return {SettingsFileBytes::State::Read, std::move(bytes), {}};
}

std::optional<std::string> prepareSettingsPlace(const QString& path)
{
    if (auto problem = makeSettingsDirectory(path))
        return problem;
    // A pipe or device where the file belongs is not ours to replace with a file.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return shown(path) + " is not a regular file";
    return std::nullopt;
}

}  // namespace settings
