// Floods of datagrams at the "UDP" page, paced on loopback, beside a bare recvfrom loop in the
// same run:
//   - 200,000 datagrams at 100,000/s and at 200,000/s: how many the bare loop took in, and how
//     many the window showed in mUDP, dropped by the system, dropped by the window's own queue
//     (reported in mUDP as a loss line), and the worst lateness of a 10 ms timer meanwhile;
//   - the 200,000/s burst again with mUDP logging to a file, and the processor time it took
//     beside the run without the log;
//   - 1,000,000 datagrams at 100,000/s (10 s) into mUDP, all kept: every line present, how far
//     the window was behind the sender at the end, the worst lateness, and the resident memory
//     with the million 40-character lines kept.
//   bench_udp_flood [sustained count]      (default 1000000)
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/SettingsApart.h"
#include "net/TNMUDP.h"
#include "panes/LogPane.h"
#include "udp/DatagramLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBurst = 200000;
constexpr std::size_t kBurstPayload = 64;
// 16 bytes: the line "127.0.0.1, Port NNNNN[...]" is then 40 characters.
constexpr std::size_t kKeptPayload = 16;
constexpr int kReceiveQueueBytes = 4 * 1024 * 1024;  // as the endpoint asks for

// Sends `count` datagrams of `size` bytes at `rate`, paced against the clock; returns when the
// last went.
double sendFlood(std::uint16_t port, int count, double rate, std::size_t size)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in to = bench::loopback(port);
    char payload[96];
    std::fill(std::begin(payload), std::end(payload), 'u');
    const auto start = std::chrono::steady_clock::now();
    for (int sent = 0; sent < count;) {
        const int due = std::min(count, static_cast<int>(bench::secondsSince(start) * rate) + 1);
        if (sent >= due) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        for (; sent < due; ++sent) {
            std::snprintf(payload, sizeof payload, "%08d", sent);
            payload[8] = 'u';
            ::sendto(fd, payload, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }
    const double seconds = bench::secondsSince(start);
    ::close(fd);
    return count / seconds;
}

// Datagrams the system dropped at the socket bound to this local port, from /proc/net/udp.
long systemDrops(std::uint16_t port)
{
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local.size() < 5 || local.compare(local.size() - 5, 5, wanted) != 0)
            continue;
        std::string field;
        for (int i = 0; i < 10 && fields >> field;)
            ++i;
        long drops = 0;
        fields >> drops;
        return drops;
    }
    return -1;
}

// The bare receiver: recvfrom into a buffer, the line formatted into memory, nothing else.
int bareRun(double rate)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveQueueBytes, sizeof kReceiveQueueBytes);
    const std::uint16_t port = bench::bindLoopback(fd);
    std::thread sender([&] { sendFlood(port, kBurst, rate, kBurstPayload); });
    std::vector<std::string> lines;
    lines.reserve(kBurst);
    std::vector<char> buffer(65536);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 300) != 1)
            break;  // quiet for 300 ms: the flood is over
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0)
            continue;
        char ip[16];
        const std::uint32_t a = ntohl(from.sin_addr.s_addr);
        std::snprintf(ip, sizeof ip, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
        lines.push_back(udp::datagramLine(ip, ntohs(from.sin_port), std::string_view(buffer.data(), static_cast<std::size_t>(n))));
        if (static_cast<int>(lines.size()) == kBurst)
            break;
    }
    sender.join();
    ::close(fd);
    return static_cast<int>(lines.size());
}

struct WindowOutcome {
    int shown = 0;
    long systemDropped = 0;
    long ownDropped = 0;
    double worstDelayMs = 0;
    double behindMs = 0;  // from the sender's last datagram to the last line shown
};

// The window's endpoint and mUDP, driven by the event loop; a 10 ms timer records its own lateness.
WindowOutcome windowRun(TTcpSrvForm& form, int count, double rate, std::size_t size)
{
    form.Button3->click();  // a fresh socket: the system's drop count starts at 0
    form.mUDP->clearPane();
    form.mUDP->flush();
    QCoreApplication::processEvents();
    const std::uint16_t port = form.NMUDP->BoundPort();
    WindowOutcome outcome;
    int reported = 0;
    long dropped = 0;
    auto received = form.NMUDP->OnDataReceived;
    auto lost = form.NMUDP->OnDataDropped;
    form.NMUDP->OnDataReceived = [&](TNMUDP& s, int n, const std::string& ip, int p) {
        received(s, n, ip, p);
        ++reported;
    };
    form.NMUDP->OnDataDropped = [&](TNMUDP& s, std::uint64_t n) {
        lost(s, n);
        dropped += static_cast<long>(n);
    };

    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick;
    sinceTick.start();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        outcome.worstDelayMs = std::max(outcome.worstDelayMs, sinceTick.nsecsElapsed() / 1e6 - 10.0);
        sinceTick.restart();
    });
    ticker.start(10);

    std::atomic<bool> senderDone{false};
    QElapsedTimer sinceSent;
    std::thread sender([&] {
        sendFlood(port, count, rate, size);
        senderDone = true;
    });
    bool sentSeen = false;
    QElapsedTimer quiet;
    quiet.start();
    int lastSeen = 0;
    while (reported + dropped < count && !(sentSeen && quiet.elapsed() > 500)) {
        // Waits as the program's own event loop does, rather than spinning beside the reader thread.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!sentSeen && senderDone) {
            sentSeen = true;
            sinceSent.start();
        }
        if (reported != lastSeen) {
            lastSeen = reported;
            quiet.restart();
        }
    }
    form.mUDP->flush();
    outcome.behindMs = sentSeen ? static_cast<double>(sinceSent.nsecsElapsed()) / 1e6 : 0;
    sender.join();
    ticker.stop();
    form.NMUDP->OnDataReceived = received;
    form.NMUDP->OnDataDropped = lost;
    // Every datagram line and every loss line in the pane, its empty last line left out.
    outcome.shown = static_cast<int>(form.mUDP->model().lineCount()) - 1 - (dropped > 0 ? 1 : 0);
    outcome.systemDropped = systemDrops(port);
    outcome.ownDropped = dropped - outcome.systemDropped;
    return outcome;
}

// Processor time of the whole process (every thread), user and system, in seconds.
double processSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void printWindow(const char* what, int count, const WindowOutcome& o)
{
    std::printf("  %-28s shown %7d of %7d, dropped by the system %5ld, by the window %5ld, worst delay %5.1f ms\n",
                what, o.shown, count, o.systemDropped, o.ownDropped, o.worstDelayMs);
}

}  // namespace

int main(int argc, char* argv[])
{
    const int sustained = argc > 1 ? std::atoi(argv[1]) : 1000000;
    bench::prepareWindowRun();
    QApplication application(argc, argv);
    TTcpSrvForm form;
    form.show();
    form.PageControl1->setCurrentIndex(1);  // the "UDP" page, so that mUDP is painted
    form.txtUDPportC->setText("0");
    form.txtUDPIP->setText("127.0.0.1");
    QCoreApplication::processEvents();

    std::printf("UDP floods on loopback: %zu-byte datagrams, then %zu-byte ones (40-character lines)\n",
                kBurstPayload, kKeptPayload);
    for (double rate : {100e3, 200e3}) {
        const int bare = bareRun(rate);
        const WindowOutcome window = windowRun(form, kBurst, rate, kBurstPayload);
        std::printf("%.0f datagrams at %.0f/s: bare recvfrom loop took %d, ratio window/bare %.3f\n",
                    static_cast<double>(kBurst), rate, bare, bare > 0 ? static_cast<double>(window.shown) / bare : 0.0);
        printWindow("window (mUDP)", kBurst, window);
        std::fflush(stdout);
    }

    // The same burst with mUDP logging to a file: what the log costs the window, as processor time.
    {
        const double before = processSeconds();
        const WindowOutcome unlogged = windowRun(form, kBurst, 200e3, kBurstPayload);
        const double off = processSeconds() - before;
        QTemporaryDir logs;
        form.mUDP->startLog(logs.filePath("udp.log"), false);
        const double start = processSeconds();
        const WindowOutcome logged = windowRun(form, kBurst, 200e3, kBurstPayload);
        const double on = processSeconds() - start;
        form.mUDP->stopLog();
        std::printf("%d datagrams at 200000/s, mUDP logging to a file:\n", kBurst);
        printWindow("window, logging off", kBurst, unlogged);
        printWindow("window, logging on", kBurst, logged);
        std::printf("  processor time: off %.3f s, on %.3f s, ratio off/on %.2f (aim: at least 0.8)\n", off, on,
                    on > 0 ? off / on : 0.0);
    }

    const WindowOutcome kept = windowRun(form, sustained, 100e3, kKeptPayload);
    std::printf("%d datagrams at 100000/s, all kept in mUDP:\n", sustained);
    printWindow("window (mUDP)", sustained, kept);
    std::printf("  behind the sender at the end: %.0f ms (aim <= 1000), worst delay aim < 50 ms\n", kept.behindMs);
    std::printf("  resident memory with %zu lines kept: %ld MiB (aim <= 200), peak %ld MiB\n",
                form.mUDP->model().lineCount() - 1, bench::statusKiB("VmRSS") / 1024, bench::statusKiB("VmHWM") / 1024);
    return 0;
}
