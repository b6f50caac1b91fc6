// Replies per second: 8 loopback clients pipelining unknown-command lines, answered by the
// program's server (window up on the offscreen platform, every line logged to DisplayMemo)
// beside a bare epoll server without window or log that frames and answers the same way and
// writes what one read produced with one send, in the same run. The clients run in a process of their own, so they do not share the server's
// process or its event loop.
//   bench_server_throughput [--x11 | --families] [seconds] [lines in flight per client]  (default: 3 1024)
// With --x11 the window is on an X display, as a user runs it (the one in DISPLAY, else an Xvfb
// this starts), and the bare server is also measured with 2,048 lines in flight per client, as
// many as the best client keeps; both ratios are printed for each of 3 rounds, then their medians.
// With --families the clients connect over 127.0.0.1 and over ::1 in turn, to the program's one
// listening socket of both families and to the bare server on that family's loopback address, in
// 5 rounds: each family's figures, the medians, and each family's run-to-run range (the lowest and
// highest round against the median), which the difference between the families is set against.
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/SettingsApart.h"
#include "common/DriverProcess.h"
#include "common/EpollWatch.h"
#include "common/EventLoopDuring.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "net/LineFramer.h"
#include "server/SessionCommand.h"

#include <QApplication>

#include <csignal>
#include <sys/wait.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kClients = 8;
constexpr char kBanner[] = "Welcome to Vornic\r\n";
constexpr std::size_t kBannerSize = sizeof kBanner - 1;
const std::string kLine = "no such command\r\n";
const std::string kReply = "Unknown command: 'no such command'\r\n";

// ---- the clients (their own process) ----

struct Client {
    int fd = -1;
    std::size_t received = 0;  // bytes, banner included
    long sentLines = 0;
};

// Connects the clients, then keeps `depth` lines in flight on each for `seconds` after a short
// warm-up. Returns the replies per second counted in the measured time.
double drive(std::uint16_t port, double seconds, int depth, int family)
{
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Client> clients(kClients);
    for (int i = 0; i < kClients; ++i) {
        Client& c = clients[static_cast<std::size_t>(i)];
        c.fd = bench::connectWatchedClient(ep, family, port, static_cast<std::uint32_t>(i));
        if (c.fd < 0) {
            std::perror("connect");
            return -1;
        }
    }
    std::string batch;
    for (int i = 0; i < depth; ++i)
        batch += kLine;
    auto replies = [](const Client& c) {
        return c.received < kBannerSize ? 0L : static_cast<long>((c.received - kBannerSize) / kReply.size());
    };
    auto topUp = [&](Client& c) {
        const long inFlight = c.sentLines - replies(c);
        if (inFlight > depth / 2)
            return;
        const std::size_t lines = static_cast<std::size_t>(depth - inFlight);
        ::send(c.fd, batch.data(), lines * kLine.size(), MSG_NOSIGNAL);  // blocking: all of it
        c.sentLines += static_cast<long>(lines);
    };
    for (Client& c : clients)
        topUp(c);

    const auto start = std::chrono::steady_clock::now();
    const double warmUp = 0.3;
    long countedFrom = -1;
    char buffer[65536];
    for (;;) {
        const double elapsed = bench::secondsSince(start);
        long total = 0;
        for (const Client& c : clients)
            total += replies(c);
        if (countedFrom < 0 && elapsed >= warmUp)
            countedFrom = total;
        if (elapsed >= warmUp + seconds) {
            for (Client& c : clients)
                ::close(c.fd);
            ::close(ep);
            return static_cast<double>(total - countedFrom) / (elapsed - warmUp);
        }
        epoll_event events[kClients];
        const int n = ::epoll_wait(ep, events, kClients, 5000);
        if (n <= 0) {
            std::fprintf(stderr, "stalled\n");
            return -1;
        }
        for (int i = 0; i < n; ++i) {
            Client& c = clients[events[i].data.u32];
            const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0)
                c.received += static_cast<std::size_t>(got);
            // Acknowledged at once: the servers' small replies are then never held back waiting
            // for a delayed acknowledgement, which would measure the timer, not the servers.
            const int one = 1;
            ::setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
            topUp(c);
        }
    }
}

// Requests to the client process: "<port> <seconds> <depth> <family>", answered by the replies
// per second.
bench::DriverProcess* clientProcess = nullptr;

double askDriver(std::uint16_t port, double seconds, int depth, int family = AF_INET)
{
    return std::atof(clientProcess
                         ->ask(std::to_string(port) + " " + std::to_string(seconds) + " " + std::to_string(depth) +
                               " " + std::to_string(family))
                         .c_str());
}

std::string serveRequest(const std::string& request)
{
    unsigned port = 0;
    double seconds = 0;
    int depth = 0;
    int family = AF_INET;
    std::sscanf(request.c_str(), "%u %lf %d %d", &port, &seconds, &depth, &family);
    return std::to_string(drive(static_cast<std::uint16_t>(port), seconds, depth, family));
}

// ---- the program's server ----

// With a log file, every line the pane shows is also written to that file. The clients connect
// over the family given; the program listens on both.
double runProgramServer(double seconds, int depth, const QString& logFile = {}, int family = AF_INET)
{
    TTcpSrvForm form;
    form.show();
    if (!logFile.isEmpty())
        form.DisplayMemo->startLog(logFile, false);
    form.txtPort->setText("0");
    form.chkListen->setChecked(true);
    const std::uint16_t port = form.WSocketServer1->ListeningPort();

    double rate = -1;
    bench::runEventLoopDuring([&] { rate = askDriver(port, seconds, depth, family); });
    while (form.WSocketServer1->ClientCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return rate;
}

// ---- the bare server: epoll, the same framing and replies, no window, no log ----

struct BareSession {
    net::LineFramer framer;
};

// The replies written straight into the read batch's output, as a good server writes them: no
// list or string made per line.
class RepliesInto final : public server::SessionActions {
public:
    explicit RepliesInto(std::string& out) : out_(out) {}
    void send(std::string_view piece) override { out_.append(piece); }
    void closeAfterNotification() override {}
    void postTestRequest() override {}

private:
    std::string& out_;
};

void serveBare(int listener, const std::atomic<bool>& stop)
{
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    bench::watchReadable(ep, listener);
    std::map<int, BareSession> sessions;
    server::CommandContext context;
    context.connected = true;
    char buffer[65536];
    std::string line;
    std::string out;
    while (!stop) {
        epoll_event events[16];
        const int n = ::epoll_wait(ep, events, 16, 20);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listener) {
                bench::acceptWatched(ep, listener, [&sessions](int s) {
                    sessions[s].framer.setLineEdit(true);
                    ::send(s, kBanner, kBannerSize, MSG_NOSIGNAL);
                });
                continue;
            }
            BareSession& session = sessions[fd];
            bool closed = false;
            for (;;) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    closed = got == 0 || errno != EAGAIN;
                    break;
                }
                session.framer.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            }
            // What one read produced is answered with one write, as a good event-driven server does.
            out.clear();
            RepliesInto replies(out);
            while (session.framer.nextLine(line))
                server::interpretCommand(server::stripLineEnd(line), context, replies);
            for (std::size_t sent = 0; sent < out.size();) {
                const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;  // the clients read as they go: a full buffer does not happen here
                sent += static_cast<std::size_t>(n);
            }
            if (closed) {
                ::close(fd);
                sessions.erase(fd);
            }
        }
    }
    for (auto& [fd, session] : sessions)
        ::close(fd);
    ::close(ep);
}

double runBareServer(double seconds, int depth, int family = AF_INET)
{
    const int listener = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const std::uint16_t port = bench::bindLoopback(listener, family);
    ::listen(listener, 5);
    std::atomic<bool> stop{false};
    std::thread server([&] { serveBare(listener, stop); });
    const double rate = askDriver(port, seconds, depth, family);
    stop = true;
    server.join();
    ::close(listener);
    return rate;
}

// The program and the bare server over 127.0.0.1 and over ::1, in rounds of the four in turn.
void compareFamilies(double seconds, int depth)
{
    constexpr int kRounds = 5;
    struct Family {
        int family;
        const char* name;
        std::vector<double> program, bare;
    } families[] = {{AF_INET, "127.0.0.1", {}, {}}, {AF_INET6, "::1", {}, {}}};
    // The process's first window runs slower than the rest (fonts, first allocations): a run
    // that counts for neither family.
    runProgramServer(seconds, depth);
    for (int round = 1; round <= kRounds; ++round) {
        std::printf("round %d\n", round);
        // Each family first in every other round, so that neither always meets the machine warmed.
        if (round > 1)
            std::swap(families[0], families[1]);
        for (Family& f : families) {
            f.bare.push_back(runBareServer(seconds, depth, f.family));
            f.program.push_back(runProgramServer(seconds, depth, {}, f.family));
            std::printf("  over %-9s  bare %10.0f replies/s, program %10.0f replies/s, ratio %.3f\n", f.name,
                        f.bare.back(), f.program.back(), f.program.back() / f.bare.back());
            std::fflush(stdout);
        }
    }
    std::printf("medians of %d rounds, and each family's run-to-run range (lowest and highest round / median):\n",
                kRounds);
    for (const Family& f : families) {
        const double median = bench::median(f.program);
        const auto [low, high] = std::minmax_element(f.program.begin(), f.program.end());
        std::printf("  over %-9s  program %10.0f replies/s (range %.3f .. %.3f), bare %10.0f replies/s\n", f.name,
                    median, *low / median, *high / median, bench::median(f.bare));
    }
    const Family& ipv4Family = families[0].family == AF_INET ? families[0] : families[1];
    const Family& ipv6Family = families[0].family == AF_INET ? families[1] : families[0];
    const double ipv6 = bench::median(ipv6Family.program), ipv4 = bench::median(ipv4Family.program);
    std::printf("program over ::1 / over 127.0.0.1: %.3f   (aim: within the run-to-run range above)\n", ipv6 / ipv4);
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool x11 = argc > 1 && std::string(argv[1]) == "--x11";
    const bool families = argc > 1 && std::string(argv[1]) == "--families";
    const int first = x11 || families ? 2 : 1;
    const double seconds = argc > first ? std::atof(argv[first]) : 3.0;
    const int depth = argc > first + 1 ? std::atoi(argv[first + 1]) : 1024;
    bench::DriverProcess clients(serveRequest);
    clientProcess = &clients;

    pid_t xvfb = 0;
    if (!x11) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        xvfb = ::fork();
        if (xvfb == 0) {
            ::execlp("Xvfb", "Xvfb", ":96", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::sleep(1);
        qputenv("DISPLAY", ":96");
    }
    bench::keepSettingsApart();
    QApplication application(argc, argv);
    std::printf("%d clients, %d lines in flight each, %.1f s measured per server, window %s\n", kClients, depth,
                seconds, x11 ? "on an X display" : "offscreen");
    if (x11) {
        // Rounds of the three in turn: on a shared machine one run can land on a busy moment, so
        // the medians of the rounds' ratios are the figures.
        constexpr int kRounds = 3;
        std::vector<double> ratios, deepRatios;
        for (int round = 1; round <= kRounds; ++round) {
            const double bare = runBareServer(seconds, depth);
            const double deep = runBareServer(seconds, 2048);
            const double program = runProgramServer(seconds, depth);
            ratios.push_back(program / bare);
            deepRatios.push_back(program / deep);
            std::printf("round %d\n", round);
            std::printf("  bare epoll server:               %10.0f replies/s\n", bare);
            std::printf("  bare, 2048 lines in flight each: %10.0f replies/s\n", deep);
            std::printf("  program (window on X, log):      %10.0f replies/s\n", program);
            std::printf("  ratio program / bare: %.3f, to the bare server at 2048 in flight: %.3f\n", ratios.back(),
                        deepRatios.back());
            std::fflush(stdout);
        }
        std::printf("medians of %d rounds: program / bare %.3f, to the bare server at 2048 in flight %.3f   (aim: at "
                    "least 0.25)\n",
                    kRounds, bench::median(ratios), bench::median(deepRatios));
        if (xvfb > 0) {
            ::kill(xvfb, SIGTERM);
            ::waitpid(xvfb, nullptr, 0);
        }
        return 0;
    }
    if (families) {
        compareFamilies(seconds, depth);
        return 0;
    }
    const double bare = runBareServer(seconds, depth);
    const double program = runProgramServer(seconds, depth);
    QTemporaryDir logs;
    const double logged = runProgramServer(seconds, depth, logs.filePath("server.log"));
    std::printf("bare epoll server:     %10.0f replies/s\n", bare);
    std::printf("program (window, log): %10.0f replies/s\n", program);
    std::printf("ratio program / bare:  %10.3f   (aim: at least 0.25)\n", program / bare);
    std::printf("program logging to a file: %10.0f replies/s, ratio to logging off %.3f (aim: at least 0.8)\n", logged,
                logged / program);
    return 0;
}
