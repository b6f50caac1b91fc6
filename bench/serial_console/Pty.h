#pragma once
// The pseudo-terminals the console benchmark drives: a master this side writes the board's
// output into and reads the keys from, and a slave the window or the bare reader opens as its
// port. Both ends raw, so every byte passes as it is. Linux only.
#include "common/BenchUtil.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace bench {

class Pty {
public:
    // A master that does not block: the writer waits for room in poll(), where it can be timed.
    explicit Pty(bool blockingMaster = false)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | (blockingMaster ? 0 : O_NONBLOCK));
        char name[128] = {};
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0)
            return;
        slavePath_ = name;
        // Through the master, the slave's line: raw before anyone opens it.
        termios line{};
        ::tcgetattr(master_, &line);
        ::cfmakeraw(&line);
        ::tcsetattr(master_, TCSANOW, &line);
    }
    ~Pty()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return !slavePath_.empty(); }
    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

    // The slave opened as a bare program opens a port: blocking reads, raw.
    int openSlave() const
    {
        const int fd = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios line{};
        if (fd >= 0 && ::tcgetattr(fd, &line) == 0) {
            ::cfmakeraw(&line);
            ::tcsetattr(fd, TCSANOW, &line);
        }
        return fd;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

// Writes `total` bytes of the text, over and over, into a master from a thread of its own, in
// writes as large as the line takes. Its figures show whether it was the limit: the processor
// time it used and how long it waited for room.
class StreamWriter {
public:
    struct Figures {
        ThreadTimes cpu;
        double waitedSeconds = 0;  // in poll(), for room in the line
        std::size_t writes = 0;
        std::size_t written = 0;
    };

    StreamWriter(int master, std::string_view text, std::size_t total)
        : thread_([this, master, text, total] { run(master, text, total); })
    {
    }
    ~StreamWriter() { finish(); }
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    const Figures& finish()
    {
        if (thread_.joinable())
            thread_.join();
        return figures_;
    }

private:
    static constexpr std::size_t kLargestWrite = std::size_t{1} << 20;

    void run(int master, std::string_view text, std::size_t total)
    {
        const ThreadTimes start = threadTimes();
        double waited = 0;
        std::size_t written = 0;
        while (written < total) {
            const std::size_t offset = written % text.size();
            const std::size_t size = std::min({kLargestWrite, text.size() - offset, total - written});
            const ssize_t put = ::write(master, text.data() + offset, size);
            if (put > 0) {
                written += static_cast<std::size_t>(put);
                ++figures_.writes;
                continue;
            }
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0 && errno != EAGAIN)
                break;
            const auto since = std::chrono::steady_clock::now();
            pollfd room{master, POLLOUT, 0};
            ::poll(&room, 1, 10000);
            waited += secondsSince(since);
        }
        figures_.cpu = threadTimes() - start;
        figures_.waitedSeconds = waited;
        figures_.written = written;
    }

    Figures figures_;
    std::thread thread_;
};

}  // namespace bench
