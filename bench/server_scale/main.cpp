// K concurrent sessions: the time to greet all K and the memory per session, for the program's
// server (window up on the offscreen platform, every connection logged) beside a bare epoll
// server that keeps what `who` needs of each session and greets with the same banner, in the
// same run; then the time each takes to answer `who` over all K sessions (-1: the answer was
// not a line for each).
//   bench_server_scale [K...]      (default: 1000 10000)
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/EpollWatch.h"
#include "common/SettingsApart.h"
#include "common/DriverProcess.h"
#include "common/EventLoopDuring.h"
#include "net/SysSocket.h"
#include "net/TWSocketServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kBanner[] = "Welcome to Vornic\r\n";
constexpr std::size_t kBannerSize = sizeof kBanner - 1;
// The listen queue holds 5: the clients keep no more than this many connections waiting.
constexpr int kInFlight = 4;

// Opens K connections to the port, at most kInFlight not yet greeted at a time, and reads each
// banner. Returns the seconds until all K were greeted; the connections stay open in `fds`.
double greetAll(std::uint16_t port, int k, std::vector<int>& fds)
{
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<std::size_t> received;
    int opened = 0, greeted = 0, waiting = 0;
    const auto start = std::chrono::steady_clock::now();
    while (greeted < k) {
        while (opened < k && waiting < kInFlight) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                std::perror("socket");
                return -1;
            }
            // From 127.0.0.2 to 127.0.0.9 in turn: one source address has ports for only some
            // 28,000 connections to one port.
            sockaddr_in from = bench::loopback(0);
            from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<std::uint32_t>(opened % 8));
            ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from);
            const sockaddr_in sa = bench::loopback(port);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
            bench::watchReadableAs(ep, fd, static_cast<std::uint32_t>(fds.size()));
            fds.push_back(fd);
            received.push_back(0);
            ++opened;
            ++waiting;
        }
        epoll_event events[64];
        const int n = ::epoll_wait(ep, events, 64, 5000);
        if (n <= 0) {
            std::fprintf(stderr, "stalled at %d of %d\n", greeted, k);
            return -1;
        }
        for (int i = 0; i < n; ++i) {
            const std::uint32_t index = events[i].data.u32;
            char buffer[64];
            const ssize_t got = ::recv(fds[index], buffer, sizeof buffer, 0);
            if (got <= 0)
                continue;
            received[index] += static_cast<std::size_t>(got);
            if (received[index] >= kBannerSize) {
                ::epoll_ctl(ep, EPOLL_CTL_DEL, fds[index], nullptr);
                ++greeted;
                --waiting;
            }
        }
    }
    const double seconds = bench::secondsSince(start);
    ::close(ep);
    return seconds;
}

// Asks `who` on the oldest connection and reads the whole answer: the count line and a line for
// each session. Returns the seconds until the last line came, or -1 when the answer was not
// one line for each of the k sessions.
double askWho(const std::vector<int>& fds, int k)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = fds.front();
    ::send(fd, "who\r\n", 5, MSG_NOSIGNAL);
    std::string answer;
    const std::size_t expectedLines = static_cast<std::size_t>(k) + 1;
    std::size_t lines = 0;
    while (lines < expectedLines) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 10000) <= 0)
            return -1;
        char buffer[65536];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return -1;
        answer.append(buffer, static_cast<std::size_t>(got));
        lines += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
    }
    const double seconds = bench::secondsSince(start);
    const std::string header = "There are " + std::to_string(k) + " connected users:\r\n";
    return answer.rfind(header, 0) == 0 && lines == expectedLines ? seconds : -1;
}

void closeAll(std::vector<int>& fds)
{
    for (int fd : fds)
        ::close(fd);
    fds.clear();
}

// The clients run in a process of their own, so that each side has its own descriptor limit.
// Requests: "greet <port> <k>" answers the seconds; "who <k>" the seconds of a `who` over k
// sessions; "close" closes every connection.
bench::DriverProcess* driver = nullptr;

std::string serveRequest(std::vector<int>& fds, const std::string& request)
{
    unsigned port = 0;
    int k = 0;
    if (std::sscanf(request.c_str(), "greet %u %d", &port, &k) == 2)
        return std::to_string(greetAll(static_cast<std::uint16_t>(port), k, fds));
    if (std::sscanf(request.c_str(), "who %d", &k) == 1)
        return std::to_string(askWho(fds, k));
    closeAll(fds);
    return "ok";
}

double greetFromDriver(std::uint16_t port, int k)
{
    return std::stod(driver->ask("greet " + std::to_string(port) + " " + std::to_string(k)));
}

struct Result {
    double seconds;
    double whoSeconds;       // the answer to `who` over all sessions
    long kibPerThousand;     // resident memory
    long heapPerSession;     // bytes the heap holds
};

Result runProgramServer(int k)
{
    TTcpSrvForm form;
    form.show();
    form.txtPort->setText("0");
    form.chkListen->setChecked(true);
    const std::uint16_t port = form.WSocketServer1->ListeningPort();
    const long before = bench::statusKiB("VmRSS");
    const std::size_t heapBefore = bench::heapBytesInUse();

    double seconds = -1;
    // The window stays responsive meanwhile: its loop runs until the clients are done.
    bench::runEventLoopDuring([&] { seconds = greetFromDriver(port, k); });
    const long after = bench::statusKiB("VmRSS");
    const std::size_t heapAfter = bench::heapBytesInUse();
    double whoSeconds = -1;
    bench::runEventLoopDuring([&] { whoSeconds = std::stod(driver->ask("who " + std::to_string(k))); });
    driver->ask("close");
    // Let the sessions notice the closes and go.
    while (form.WSocketServer1->ClientCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return {seconds, whoSeconds, (after - before) * 1000 / k, static_cast<long>(heapAfter - heapBefore) / k};
}

// The bare server: what a good engineer would write for the same job, with no window or log.
// It keeps what answering `who` needs, each session's peer and the time it came, and the bytes
// of a line not yet ended, in a table indexed by descriptor; it greets, and answers `who` and
// unknown commands.
class BareServer {
public:
    BareServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        port_ = bench::bindLoopback(listener_);
        ::listen(listener_, 5);
        ep_ = ::epoll_create1(EPOLL_CLOEXEC);
        bench::watchReadable(ep_, listener_);
    }
    ~BareServer()
    {
        for (int fd : order_)
            ::close(fd);
        ::close(ep_);
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }

    void serve(const std::atomic<bool>& stop)
    {
        while (!stop) {
            epoll_event events[64];
            const int n = ::epoll_wait(ep_, events, 64, 20);
            for (int i = 0; i < n; ++i) {
                if (events[i].data.fd == listener_)
                    acceptAll();
                else
                    readFrom(events[i].data.fd);
            }
        }
    }

private:
    struct Session {
        sockaddr_in peer{};
        std::time_t connectedAt = 0;
        std::string pending;
    };

    void acceptAll()
    {
        for (;;) {
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            if (static_cast<std::size_t>(fd) >= sessions_.size())
                sessions_.resize(static_cast<std::size_t>(fd) + 1);
            sessions_[static_cast<std::size_t>(fd)] = Session{peer, std::time(nullptr), {}};
            order_.push_back(fd);
            ::send(fd, kBanner, kBannerSize, MSG_NOSIGNAL);
            bench::watchReadable(ep_, fd);
        }
    }

    void readFrom(int fd)
    {
        Session& session = sessions_[static_cast<std::size_t>(fd)];
        char buffer[4096];
        for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            session.pending.append(buffer, static_cast<std::size_t>(got));
        std::string replies;
        std::size_t start = 0;
        for (std::size_t end; (end = session.pending.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string_view line(session.pending.data() + start, end - start);
            if (line == "who")
                replies += whoAnswer();
            else
                replies.append("Unknown command: '").append(line).append("'\r\n");
        }
        session.pending.erase(0, start);
        if (session.pending.empty())
            std::string().swap(session.pending);
        sendAll(fd, replies);
    }

    std::string whoAnswer() const
    {
        std::string answer = "There are " + std::to_string(order_.size()) + " connected users:\r\n";
        char line[96];
        for (int fd : order_) {
            const Session& session = sessions_[static_cast<std::size_t>(fd)];
            char address[INET_ADDRSTRLEN];
            ::inet_ntop(AF_INET, &session.peer.sin_addr, address, sizeof address);
            std::tm local{};
            ::localtime_r(&session.connectedAt, &local);
            char when[40];
            std::strftime(when, sizeof when, "%m/%d/%Y %I:%M:%S %p", &local);
            std::snprintf(line, sizeof line, "%s:%u %s\r\n", address, ntohs(session.peer.sin_port), when);
            answer += line;
        }
        return answer;
    }

    // Replies of one read go out in one send, waited out when the connection is full.
    static void sendAll(int fd, const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN)
                return;
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, 1000);
        }
    }

    int listener_ = -1;
    int ep_ = -1;
    std::uint16_t port_ = 0;
    std::vector<Session> sessions_;
    std::vector<int> order_;  // descriptors, oldest session first
};

Result runBareServer(int k)
{
    const long before = bench::statusKiB("VmRSS");
    const std::size_t heapBefore = bench::heapBytesInUse();
    std::atomic<bool> stop{false};
    long after = 0;
    std::size_t heapAfter = 0;
    double seconds = -1, whoSeconds = -1;
    {
        BareServer bare;
        std::thread server([&] { bare.serve(stop); });
        seconds = greetFromDriver(bare.port(), k);
        after = bench::statusKiB("VmRSS");
        heapAfter = bench::heapBytesInUse();
        whoSeconds = std::stod(driver->ask("who " + std::to_string(k)));
        stop = true;
        server.join();
        driver->ask("close");
    }
    return {seconds, whoSeconds, (after - before) * 1000 / k, static_cast<long>(heapAfter - heapBefore) / k};
}

}  // namespace

int main(int argc, char* argv[])
{
    net::raiseOpenFileLimit();
    std::vector<int> driverConnections;
    bench::DriverProcess clients([&driverConnections](const std::string& request) {
        return serveRequest(driverConnections, request);
    });
    driver = &clients;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::keepSettingsApart();
    QApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 10000};
    std::printf("%7s  %10s %8s %6s   %16s %13s   %16s %13s %6s   %12s %8s\n", "K", "program s", "bare s", "ratio",
                "program KiB/1000", "bare KiB/1000", "program heap B/s", "bare heap B/s", "ratio", "program who s",
                "bare who s");
    for (int k : sizes) {
        const Result bare = runBareServer(k);
        const Result program = runProgramServer(k);
        std::printf("%7d  %10.3f %8.3f %6.2f   %16ld %13ld   %16ld %13ld %6.1f   %12.3f %8.3f\n", k,
                    program.seconds, bare.seconds, program.seconds / bare.seconds, program.kibPerThousand,
                    bare.kibPerThousand, program.heapPerSession, bare.heapPerSession,
                    static_cast<double>(program.heapPerSession) / static_cast<double>(bare.heapPerSession),
                    program.whoSeconds, bare.whoSeconds);
        std::fflush(stdout);
    }
    return 0;
}
