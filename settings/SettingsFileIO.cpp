#include "settings/SettingsFileIO.h"

#include "settings/SettingsLocation.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

// Closes the descriptor however the read ends.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

SettingsFileBytes unusable(const QString& path, const std::string& what)
{
    return {SettingsFileBytes::State::Unusable, {}, path.toStdString() + " " + what};
}

SettingsFileBytes unreadable(const QString& path, int error)
{
    return unusable(path, std::string("cannot be read: ") + std::strerror(error));
}

}  // namespace

// Qt's file class can neither open without waiting for a pipe's writer nor tell what the opened
// descriptor is, so this reads through the system calls: open without blocking, then look at
// what was opened (not at the name, which may have changed in between), then read it whole.
SettingsFileBytes readSettingsFile(const QString& path)
{
    const Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return unreadable(path, errno);
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        return unreadable(path, errno);
    if (!S_ISREG(status.st_mode))
        return unusable(path, "is " + kindOf(status.st_mode) + ", not a settings file");
    const auto tooLarge = [&] {
        return unusable(path, "is larger than " + std::to_string(kMaxSettingsFileBytes >> 20) +
                                  " MiB, too large for a settings file");
    };
    if (static_cast<std::size_t>(status.st_size) > kMaxSettingsFileBytes)
        return tooLarge();

    // One more byte than the size told, so a file that grew meanwhile is read to its end too.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > kMaxSettingsFileBytes)
                return tooLarge();
            bytes.resize(std::min(bytes.size() * 2, kMaxSettingsFileBytes + 1));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return unreadable(path, errno);
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return {SettingsFileBytes::State::Read, std::move(bytes), {}};
}

bool replaceSettingsFile(const QString& path, const std::function<void(const PieceWriter& write)>& content)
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
    bool written = true;
    content([&](std::string_view piece) {
        written = written && file.write(piece.data(), static_cast<qint64>(piece.size())) ==
                                 static_cast<qint64>(piece.size());
    });
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace settings
