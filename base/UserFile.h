#pragma once
// A file that a user names (a pane's log, the settings file), opened so that whatever stands at
// its place cannot make the program wait or die: a named pipe without a reader, a device or a
// directory is refused before anything is read from it or written to it, and named in the
// refusal. One interface, a twin per system (UserFile_posix.cpp, UserFile_win.cpp).
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace base {

class UserFile {
public:
    enum class Status {
        Open,
        Missing,   // nothing stands there (reading only)
        NotAFile,  // something stands there that is not a regular file; problem() says what
        Failed,    // the system refused; problem() has its text
    };

    // Opens an existing file to read it whole.
    static UserFile openForReading(const QString& path);
    // Opens a file to add to its end, making it when missing.
    static UserFile openForAppending(const QString& path);

    UserFile(UserFile&& other) noexcept;
    UserFile& operator=(UserFile&& other) noexcept;
    UserFile(const UserFile&) = delete;
    UserFile& operator=(const UserFile&) = delete;
    ~UserFile();

    Status status() const { return status_; }
    bool isOpen() const { return status_ == Status::Open; }
    // NotAFile: what stands there, "a named pipe", "a directory", "a device", "a socket".
    // Failed, or after a failed read or write: the system's description of the error.
    const std::string& problem() const { return problem_; }
    // The size the file had when it was opened.
    std::uint64_t sizeAtOpen() const { return sizeAtOpen_; }

    // Up to size bytes; 0 at the end; -1 on failure, with problem() set.
    long long read(char* buffer, std::size_t size);
    // All of it, or false with problem() set.
    bool writeAll(const char* data, std::size_t size);

private:
    enum class Purpose { Reading, Appending };
    static UserFile open(const QString& path, Purpose purpose);
    UserFile() = default;
    void refuse(Status status, std::string problem);
    void close() noexcept;

    std::intptr_t handle_ = -1;
    Status status_ = Status::Failed;
    std::string problem_;
    std::uint64_t sizeAtOpen_ = 0;
};

}  // namespace base
