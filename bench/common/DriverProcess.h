#pragma once
// A benchmark's load in a process of its own: forked before the measured side starts (before
// any thread or QApplication), it answers one text request at a time over a socket pair, so
// the load neither shares the measured process's event loop nor its descriptor limit.
#include <functional>
#include <string>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

class DriverProcess {
public:
    // `serve` runs in the child for each request line and gives its answer line.
    explicit DriverProcess(const std::function<std::string(const std::string&)>& serve)
    {
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        child_ = ::fork();
        if (child_ == 0) {
            ::close(pair[0]);
            for (std::string request; readLine(pair[1], request);)
                writeLine(pair[1], serve(request));
            ::_exit(0);
        }
        ::close(pair[1]);
        fd_ = pair[0];
    }
    ~DriverProcess()
    {
        ::close(fd_);
        ::waitpid(child_, nullptr, 0);
    }
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    std::string ask(const std::string& request)
    {
        writeLine(fd_, request);
        std::string answer;
        readLine(fd_, answer);
        return answer;
    }

private:
    static bool readLine(int fd, std::string& line)
    {
        line.clear();
        char c;
        while (::recv(fd, &c, 1, 0) == 1) {
            if (c == '\n')
                return true;
            line += c;
        }
        return false;
    }
    static void writeLine(int fd, const std::string& text)
    {
        const std::string line = text + "\n";
        ::send(fd, line.data(), line.size(), 0);
    }

    pid_t child_ = -1;
    int fd_ = -1;
};

}  // namespace bench
