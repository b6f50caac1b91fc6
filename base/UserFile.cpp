// What the user-file twins share: everything but what the system is asked.
#include "base/UserFile.h"

#include <utility>

namespace base {

UserFile UserFile::openForReading(const QString& path) { return open(path, Purpose::Reading); }
UserFile UserFile::openForAppending(const QString& path) { return open(path, Purpose::Appending); }

void UserFile::refuse(Status status, std::string problem)
{
    // The caller built problem before this close, so closing cannot disturb the error code it was
    // read from.
    close();
    status_ = status;
    problem_ = std::move(problem);
}

// The source is left with -1, which close() skips, so the handle is closed once, by its new owner.
UserFile::UserFile(UserFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), status_(other.status_), problem_(std::move(other.problem_)),
      sizeAtOpen_(other.sizeAtOpen_)
{
}

UserFile& UserFile::operator=(UserFile&& other) noexcept
{
    // Without this test, assigning a file to itself would close its handle and then keep -1.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, -1);
        status_ = other.status_;
        problem_ = std::move(other.problem_);
        sizeAtOpen_ = other.sizeAtOpen_;
    }
    return *this;
}

UserFile::~UserFile() { close(); }

}  // namespace base
