/*
 * Writes the content through a QSaveFile, which gathers it in a temporary file and puts it in the
 * target's place only at commit, so a return before that leaves the old file standing.
 */
#include "settings/SettingsFileIO.h"

#include <QSaveFile>

namespace settings {

std::optional<std::string> replaceSettingsFile(const QString& path,
                                               const std::function<void(const PieceWriter& write)>& content)
{
    if (const auto problem = prepareSettingsPlace(path))
        return problem;
    // A read-only file is refused by QSaveFile itself, although a rename could replace it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString().toStdString();
    // After one failed or short write the rest of the pieces are skipped, though content still
    // runs to its end.
    bool written = true;
    content([&](std::string_view piece) {
        written = written && file.write(piece.data(), static_cast<qint64>(piece.size())) ==
                                 static_cast<qint64>(piece.size());
    });
    if (!written) {
        // The error text is taken before cancelWriting, so that it still describes the failed
        // write.
        const std::string problem = file.errorString().toStdString();
        file.cancelWriting();
        return problem;
    }
    if (!file.commit())
        return file.errorString().toStdString();
    return std::nullopt;
}

}  // namespace settings
