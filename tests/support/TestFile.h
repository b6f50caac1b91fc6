#pragma once
// A file of the test's own, in its temporary folder, holding exactly the bytes given, and what a
// file holds.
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

// What a file holds now; nothing when it cannot be read.
inline QByteArray readTestFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace testsupport
