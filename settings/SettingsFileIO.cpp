#include "settings/SettingsFileIO.h"

#include "settings/SettingsLocation.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace settings {

SettingsFileBytes readSettingsFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // Checked before opening, because opening a pipe for reading waits for a writer.
    if (!info.isFile())
        return {SettingsFileBytes::State::Unusable, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {SettingsFileBytes::State::Unusable, {}};
    const QByteArray data = file.read(static_cast<qint64>(kMaxSettingsFileBytes) + 1);
    if (file.error() != QFileDevice::NoError || static_cast<std::size_t>(data.size()) > kMaxSettingsFileBytes)
        return {SettingsFileBytes::State::Unusable, {}};
    return {SettingsFileBytes::State::Read, data.toStdString()};
}

bool replaceSettingsFile(const QString& path, const std::string& bytes)
{
    if (!makeSettingsDirectory(path))
        return false;
    // A pipe or device where the file belongs is not ours to replace with a file. A read-only
    // file is refused by QSaveFile itself, although a rename could replace it.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace settings
