/*
 * Picks the first candidate that exists at the time of the call.
 */
#include "base/DialogFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace base {

QString dialogFolder(const QString& lastChosen)
{
    // QDir takes an empty path for the current directory, which exists.
    for (const QString& folder : {lastChosen, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)})
        if (!folder.isEmpty() && QDir(folder).exists())
            return folder;
    return QDir::homePath();
}

}  // namespace base
