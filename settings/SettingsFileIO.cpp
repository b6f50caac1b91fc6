#include "settings/SettingsFileIO.h"

#include "base/UserFile.h"
#include "settings/SettingsLocation.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace settings {

namespace {

SettingsFileBytes unusable(const QString& path, const std::string& what)
{
    return {SettingsFileBytes::State::Unusable, {}, path.toStdString() + " " + what};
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

std::optional<std::string> replaceSettingsFile(const QString& path,
                                               const std::function<void(const PieceWriter& write)>& content)
{
    if (const auto problem = makeSettingsDirectory(path))
        return problem;
    // A pipe or device where the file belongs is not ours to replace with a file. A read-only
    // file is refused by QSaveFile itself, although a rename could replace it.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return path.toStdString() + " is not a regular file";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    bool written = true;
    content([&](std::string_view piece) {
        written = written && file.write(piece.data(), static_cast<qint64>(piece.size())) ==
                                 static_cast<qint64>(piece.size());
    });
    if (!written) {
        const std::string problem = file.errorString().toStdString();
        file.cancelWriting();
        return problem;
    }
    if (!file.commit())
        return file.errorString().toStdString();
    return std::nullopt;
}

}  // namespace settings
