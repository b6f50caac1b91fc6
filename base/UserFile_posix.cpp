#include "base/UserFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

const char* kindOf(mode_t mode)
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

int descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace


// Qt's file class opens a named pipe by waiting for its other end and cannot tell what it has
// opened, so this goes through the system calls: what stands at the path is looked at before it
// is opened (opening a device can itself do something) and again once it is open (the name may
// have been given to something else in between); the open itself never waits.
UserFile UserFile::open(const QString& path, Purpose purpose)
{
    UserFile file;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode)) {
        file.refuse(Status::NotAFile, kindOf(status.st_mode));
        return file;
    }
    const int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                      (purpose == Purpose::Reading ? O_RDONLY : O_WRONLY | O_APPEND | O_CREAT);
    const int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0) {
        const int error = errno;
        const bool missing = purpose == Purpose::Reading && (error == ENOENT || error == ENOTDIR);
        file.refuse(missing ? Status::Missing : Status::Failed, std::strerror(error));
        return file;
    }
    file.handle_ = fd;
    if (::fstat(fd, &status) != 0) {
        file.refuse(Status::Failed, std::strerror(errno));
    } else if (!S_ISREG(status.st_mode)) {
        file.refuse(Status::NotAFile, kindOf(status.st_mode));
    } else {
        file.status_ = Status::Open;
        file.sizeAtOpen_ = static_cast<std::uint64_t>(status.st_size);
    }
    return file;
}

void UserFile::close() noexcept
{
    if (handle_ >= 0)
        ::close(descriptor(handle_));
    handle_ = -1;
}

long long UserFile::read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(descriptor(handle_), buffer, size);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            problem_ = std::strerror(errno);
            return -1;
        }
    }
}

bool UserFile::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(descriptor(handle_), data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            problem_ = std::strerror(put < 0 ? errno : ENOSPC);
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace base
