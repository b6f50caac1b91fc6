// Bytes echoed per second: 8 loopback clients pipelining lines to the program's server answering
// by "Echo" (window up on the offscreen platform, every line logged to its pane as always), beside
// a bare epoll echo server without window or log that writes back what one read batch brought
// with one send, in the same run. The clients run in a process of their own. Two kinds of line:
// a board's short telemetry lines and long ones, since the program makes a pane line per line.
//   bench_server_echo [seconds] [bytes in flight per client]  (default: 3 65536)
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/DriverProcess.h"
#include "common/EpollWatch.h"
#include "common/EventLoopDuring.h"
#include "common/SettingsApart.h"
#include "net/TWSocketServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 8;

// ---- the clients (their own process) ----

struct Client {
    int fd = -1;
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
};

// Connects the clients, then keeps about `window` bytes of lines `lineBytes` long in flight on each
// for `seconds` after a short warm-up. Answers the bytes echoed per second in the measured time, or
// -1 when an echo differs from what was sent.
double drive(std::uint16_t port, double seconds, std::size_t window, std::size_t lineBytes)
{
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Client> clients(kClients);
    for (int i = 0; i < kClients; ++i) {
        Client& c = clients[static_cast<std::size_t>(i)];
        c.fd = bench::connectWatchedClient(ep, AF_INET, port, static_cast<std::uint32_t>(i));
        if (c.fd < 0)
            return -1;
    }
    // Lines of telemetry: printable text, then CR LF.
    std::string line(lineBytes - 2, 'x');
    for (std::size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<char>('a' + i % 26);
    line += "\r\n";
    std::string batch;
    while (batch.size() < window)
        batch += line;
    auto topUp = [&](Client& c) {
        const std::uint64_t inFlight = c.sent - c.received;
        if (inFlight > window / 2)
            return;
        // Whole lines, blocking: all of it.
        const std::size_t lines = (window - inFlight) / line.size();
        ::send(c.fd, batch.data(), lines * line.size(), MSG_NOSIGNAL);
        c.sent += lines * line.size();
    };
    for (Client& c : clients)
        topUp(c);

    const auto start = std::chrono::steady_clock::now();
    const double warmUp = 0.3;
    std::int64_t countedFrom = -1;
    std::vector<char> buffer(256 * 1024);
    double result = -1;
    for (;;) {
        const double elapsed = bench::secondsSince(start);
        std::uint64_t total = 0;
        for (const Client& c : clients)
            total += c.received;
        if (countedFrom < 0 && elapsed >= warmUp)
            countedFrom = static_cast<std::int64_t>(total);
        if (elapsed >= warmUp + seconds) {
            result = static_cast<double>(total - static_cast<std::uint64_t>(countedFrom)) / (elapsed - warmUp);
            break;
        }
        epoll_event events[kClients];
        const int n = ::epoll_wait(ep, events, kClients, 5000);
        if (n <= 0) {
            std::fprintf(stderr, "stalled\n");
            break;
        }
        for (int i = 0; i < n; ++i) {
            Client& c = clients[events[i].data.u32];
            const ssize_t got = ::recv(c.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got <= 0)
                continue;
            // What comes back is what was sent: the same lines, from where the last read ended.
            for (ssize_t k = 0; k < got; ++k) {
                if (buffer[static_cast<std::size_t>(k)] != line[(c.received + static_cast<std::uint64_t>(k)) % line.size()]) {
                    std::fprintf(stderr, "the echo differs at byte %llu\n",
                                 static_cast<unsigned long long>(c.received + static_cast<std::uint64_t>(k)));
                    result = -1;
                    goto done;
                }
            }
            c.received += static_cast<std::uint64_t>(got);
            topUp(c);
        }
    }
done:
    for (Client& c : clients)
        ::close(c.fd);
    ::close(ep);
    return result;
}

bench::DriverProcess* clientProcess = nullptr;

double askDriver(std::uint16_t port, double seconds, std::size_t window, std::size_t lineBytes)
{
    return std::atof(clientProcess
                         ->ask(std::to_string(port) + " " + std::to_string(seconds) + " " + std::to_string(window) +
                               " " + std::to_string(lineBytes))
                         .c_str());
}

std::string serveRequest(const std::string& request)
{
    unsigned port = 0;
    double seconds = 0;
    unsigned long window = 0;
    unsigned long lineBytes = 0;
    std::sscanf(request.c_str(), "%u %lf %lu %lu", &port, &seconds, &window, &lineBytes);
    return std::to_string(drive(static_cast<std::uint16_t>(port), seconds, window, lineBytes));
}

// ---- the program's server, answering by echo ----

double runProgramServer(double seconds, std::size_t window, std::size_t lineBytes)
{
    TTcpSrvForm form;
    form.show();
    form.Answers.mode = server::AnswerMode::Echo;
    form.txtPort->setText("0");
    form.chkListen->setChecked(true);
    const std::uint16_t port = form.WSocketServer1->ListeningPort();
    double rate = -1;
    bench::runEventLoopDuring([&] { rate = askDriver(port, seconds, window, lineBytes); });
    while (form.WSocketServer1->ClientCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return rate;
}

// ---- the bare echo server: epoll, each read batch written back with one send ----

void serveBare(int listener, const std::atomic<bool>& stop)
{
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    bench::watchReadable(ep, listener);
    std::vector<int> sessions;
    std::vector<char> batch(1 << 20);
    while (!stop) {
        epoll_event events[16];
        const int n = ::epoll_wait(ep, events, 16, 20);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listener) {
                bench::acceptWatched(ep, listener, [&sessions](int s) { sessions.push_back(s); });
                continue;
            }
            // All that is readable now, then one send of it.
            std::size_t have = 0;
            bool closed = false;
            while (have < batch.size()) {
                const ssize_t got = ::recv(fd, batch.data() + have, batch.size() - have, 0);
                if (got <= 0) {
                    closed = got == 0 || errno != EAGAIN;
                    break;
                }
                have += static_cast<std::size_t>(got);
            }
            for (std::size_t sent = 0; sent < have;) {
                const ssize_t k = ::send(fd, batch.data() + sent, have - sent, MSG_NOSIGNAL);
                if (k <= 0)
                    break;  // the clients keep less in flight than a socket holds: no full buffer here
                sent += static_cast<std::size_t>(k);
            }
            if (closed) {
                ::epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
                ::close(fd);
                std::erase(sessions, fd);
            }
        }
    }
    for (int fd : sessions)
        ::close(fd);
    ::close(ep);
}

double runBareServer(double seconds, std::size_t window, std::size_t lineBytes)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const std::uint16_t port = bench::bindLoopback(listener);
    ::listen(listener, kClients);
    std::atomic<bool> stop{false};
    std::thread server([&] { serveBare(listener, stop); });
    const double rate = askDriver(port, seconds, window, lineBytes);
    stop = true;
    server.join();
    ::close(listener);
    return rate;
}

}  // namespace

int main(int argc, char* argv[])
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const std::size_t window = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 65536;
    bench::DriverProcess clients(serveRequest);
    clientProcess = &clients;
    bench::prepareWindowRun();
    QApplication application(argc, argv);
    std::printf("%d clients, %zu bytes in flight each, %.1f s measured per server, window offscreen\n", kClients, window,
                seconds);
    // The process's first window runs slower than the rest (fonts, first allocations).
    runProgramServer(0.5, window, 64);
    for (const std::size_t lineBytes : {std::size_t{64}, std::size_t{1024}}) {
        const double bare = runBareServer(seconds, window, lineBytes);
        const double program = runProgramServer(seconds, window, lineBytes);
        std::printf("lines of %zu bytes:\n", lineBytes);
        std::printf("  bare epoll echo server: %8.1f MiB/s\n", bare / (1 << 20));
        std::printf("  program, Echo:          %8.1f MiB/s  (%.0f pane lines/s)\n", program / (1 << 20),
                    program / static_cast<double>(lineBytes));
        std::printf("  ratio program / bare:   %8.3f   (aim: at least 0.5)\n", program / bare);
        std::fflush(stdout);
    }
    return 0;
}
