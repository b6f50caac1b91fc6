#pragma once
// A file of the test's own, in its temporary folder, holding exactly the bytes given.
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Its path, or an empty one when it could not be written whole.
inline QString writeTestFile(const QTemporaryDir& dir, const char* name, QByteArrayView bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), bytes.size()) != bytes.size())
        return {};
    return path;
}

}  // namespace testsupport
