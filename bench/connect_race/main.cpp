// A client connecting by a name whose first address does not answer and whose second does, on
// loopback: at the first a listener whose accept queue is full, so the handshake hangs; at the
// second, at the same port, a listener that answers. Measured from the start of the connect to
// the connection, in rounds (default 9), for a bare racer (non-blocking connects and poll(): the
// second attempt 250 ms after the first, the first connection wins) and for the window's client
// socket, its resolver handing it the two addresses; each with the hanging address ::1 and then
// 127.0.0.1.
//   bench_connect_race [rounds]
// Prints each round's times and the medians and the slowest of each, against the aim: connected
// within 300 ms of the first attempt.
#include "common/BenchUtil.h"
#include "net/InetAddrText.h"
#include "net/TWSocket.h"

#include <QCoreApplication>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A listener at the family's loopback address; hanging: a queue of none, filled by a connection
// of its own, so that the next handshake hangs.
struct Listener {
    int fd = -1;
    int filler = -1;
    Listener(int family, std::uint16_t& port, bool hanging)
    {
        fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port = bench::bindLoopback(fd, family, port);
        ::listen(fd, hanging ? 0 : 16);
        if (hanging) {
            filler = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            bench::connectLoopback(filler, family, port);
        }
    }
    ~Listener()
    {
        if (filler >= 0)
            ::close(filler);
        ::close(fd);
    }
};

// The best a bare program does: the first attempt, 250 ms for it, then the second beside it,
// the first to connect winning.
double bareRace(int firstFamily, int secondFamily, std::uint16_t port)
{
    const auto start = Clock::now();
    pollfd attempts[2] = {};
    int started = 0;
    for (int family : {firstFamily, secondFamily}) {
        const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        bench::connectLoopback(fd, family, port);
        attempts[started++] = {fd, POLLOUT, 0};
        for (;;) {
            const int wait = started == 1 ? std::max(0, 250 - static_cast<int>(millisecondsSince(start))) : 5000;
            if (::poll(attempts, static_cast<nfds_t>(started), wait) <= 0)
                break;  // the delay is over: the next attempt
            for (int i = 0; i < started; ++i) {
                int error = 0;
                socklen_t length = sizeof error;
                if (attempts[i].revents != 0 &&
                    ::getsockopt(attempts[i].fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                    const double took = millisecondsSince(start);
                    for (int k = 0; k < started; ++k)
                        ::close(attempts[k].fd);
                    return took;
                }
            }
        }
    }
    for (int k = 0; k < started; ++k)
        ::close(attempts[k].fd);
    return -1;
}

// The window's client socket, given the two addresses for the name "board" by its resolver.
double programRace(int firstFamily, int secondFamily, std::uint16_t port)
{
    auto address = [](int family) {
        return family == AF_INET6 ? *net::parseIpv6("::1") : net::IpAddress::ipv4(0x7F000001);
    };
    TWSocket socket;
    socket.Lookups.host = [&](const std::string&) {
        return net::HostLookup{{address(firstFamily), address(secondFamily)}, 0};
    };
    double took = -1;
    Clock::time_point start;
    socket.OnSessionConnected = [&](TWSocket&, std::uint16_t error) {
        took = error == 0 ? millisecondsSince(start) : -1;
        QCoreApplication::exit(0);
    };
    socket.OnError = [](TWSocket&) { QCoreApplication::exit(0); };
    socket.SetAddr("board");
    socket.SetPort(std::to_string(port));
    // A race that never ends is told as a failure, not waited for.
    QTimer::singleShot(5000, &socket, [] { QCoreApplication::exit(0); });
    start = Clock::now();
    socket.Connect();
    QCoreApplication::exec();
    return took;
}

struct Figures {
    std::vector<double> bare, program;
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::printf("connect by a name whose first address hangs and second answers, %d rounds each\n", rounds);
    for (const auto& [hanging, answering, name] :
         {std::tuple{AF_INET6, AF_INET, "::1 hangs, 127.0.0.1 answers"},
          std::tuple{AF_INET, AF_INET6, "127.0.0.1 hangs, ::1 answers"}}) {
        Figures figures;
        for (int round = 1; round <= rounds; ++round) {
            for (const bool program : {false, true}) {
                std::uint16_t port = 0;
                const Listener stuck(hanging, port, true);
                const Listener open(answering, port, false);
                const double took = program ? programRace(hanging, answering, port) : bareRace(hanging, answering, port);
                (program ? figures.program : figures.bare).push_back(took);
            }
            std::printf("  %s, round %d: bare %.1f ms, program %.1f ms\n", name, round, figures.bare.back(),
                        figures.program.back());
        }
        const double slowest = *std::max_element(figures.program.begin(), figures.program.end());
        std::printf("%s: median bare %.1f ms, program %.1f ms (ratio %.3f), slowest program %.1f ms   (aim: "
                    "connected within 300 ms of the first attempt)\n",
                    name, bench::median(figures.bare), bench::median(figures.program),
                    bench::median(figures.program) / bench::median(figures.bare), slowest);
    }
    return 0;
}
