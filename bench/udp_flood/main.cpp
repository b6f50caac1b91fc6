// A flood of datagrams at the "UDP" page: 200,000 datagrams of 64 bytes on loopback at rising
// rates, first into a bare recvfrom loop that formats the same lines into memory, then into the
// window's endpoint (NMUDP, its handler and mUDP). Prints, for each, the highest rate at which
// every datagram arrived (for the window: every one shown in mUDP), their ratio, and the worst
// lateness of a 10 ms timer while the window was flooded. A third run takes the window's
// endpoint without mUDP, to tell the component's cost from the pane's; the pane's cost per line
// is printed last.
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "net/TNMUDP.h"
#include "panes/LogPane.h"
#include "udp/DatagramLine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDatagrams = 200000;
constexpr std::size_t kPayload = 64;
constexpr int kReceiveQueueBytes = 4 * 1024 * 1024;  // as the endpoint asks for
const double kRates[] = {25e3, 50e3, 75e3, 100e3, 150e3, 200e3, 300e3, 400e3, 600e3, 800e3, 1200e3};

// Sends the flood at the given rate, paced against the clock; returns the rate achieved.
double sendFlood(std::uint16_t port, double rate)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in to = bench::loopback(port);
    char payload[kPayload];
    std::fill(std::begin(payload), std::end(payload), 'u');
    const auto start = std::chrono::steady_clock::now();
    for (int sent = 0; sent < kDatagrams;) {
        const int due = std::min(kDatagrams, static_cast<int>(bench::secondsSince(start) * rate) + 1);
        if (sent >= due) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        for (; sent < due; ++sent) {
            std::snprintf(payload, sizeof payload, "%08d", sent);
            payload[8] = ' ';
            ::sendto(fd, payload, sizeof payload, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }
    const double seconds = bench::secondsSince(start);
    ::close(fd);
    return kDatagrams / seconds;
}

struct Outcome {
    double sentRate = 0;
    int received = 0;
};

// The bare receiver: recvfrom into a buffer, the line formatted into memory, nothing else.
Outcome bareRun(double rate)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveQueueBytes, sizeof kReceiveQueueBytes);
    sockaddr_in sa = bench::loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);

    Outcome outcome;
    std::thread sender([&] { outcome.sentRate = sendFlood(ntohs(sa.sin_port), rate); });
    std::vector<std::string> lines;
    lines.reserve(kDatagrams);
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
        if (static_cast<int>(lines.size()) == kDatagrams)
            break;
    }
    sender.join();
    ::close(fd);
    outcome.received = static_cast<int>(lines.size());
    return outcome;
}

int paneLineCount(panes::LogPane* pane)
{
    const QString text = pane->text();
    return static_cast<int>(text.count('\n')) + (text.isEmpty() || text.endsWith('\n') ? 0 : 1);
}

// The window's endpoint, driven by the event loop; a 10 ms timer records its own lateness.
// With showLines false, the endpoint's datagrams are read and their lines formatted into memory
// as the bare loop does, but not shown: what the UDP component itself costs, without mUDP.
Outcome windowRun(TTcpSrvForm& form, double rate, double& worstDelayMs, bool showLines)
{
    // The previous run's lines leave the widget now, not while the timer is watching.
    form.mUDP->clearPane();
    form.mUDP->flush();
    QCoreApplication::processEvents();
    int reported = 0;
    auto handler = form.NMUDP->OnDataReceived;
    std::vector<std::string> unshown;
    std::vector<char> buffer(TNMUDP::kMaxDatagram);
    form.NMUDP->OnDataReceived = [&](TNMUDP& s, int n, const std::string& ip, int port) {
        if (showLines) {
            handler(s, n, ip, port);
        } else {
            int length = static_cast<int>(buffer.size());
            s.ReadBuffer(buffer.data(), length);
            unshown.push_back(udp::datagramLine(ip, port, std::string_view(buffer.data(), static_cast<std::size_t>(length))));
        }
        ++reported;
    };

    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick;
    sinceTick.start();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstDelayMs = std::max(worstDelayMs, sinceTick.nsecsElapsed() / 1e6 - 10.0);
        sinceTick.restart();
    });
    ticker.start(10);

    Outcome outcome;
    bool senderDone = false;
    std::thread sender([&] {
        outcome.sentRate = sendFlood(form.NMUDP->BoundPort(), rate);
        QMetaObject::invokeMethod(&form, [&] { senderDone = true; }, Qt::QueuedConnection);
    });
    QElapsedTimer quiet;
    quiet.start();
    int lastSeen = 0;
    while (reported < kDatagrams && !(senderDone && quiet.elapsed() > 300)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (reported != lastSeen) {
            lastSeen = reported;
            quiet.restart();
        }
    }
    sender.join();
    QCoreApplication::processEvents();
    ticker.stop();
    form.NMUDP->OnDataReceived = handler;
    outcome.received = showLines ? std::min(reported, paneLineCount(form.mUDP)) : static_cast<int>(unshown.size());
    return outcome;
}

// What one datagram line costs mUDP on this machine: the append (into the pane's model) and
// the flush that brings the widget up to date, per line, in batches as a flood delivers them.
void printPaneCost(panes::LogPane* pane)
{
    const std::string line = udp::datagramLine("127.0.0.1", 40000, std::string(kPayload, 'u'));
    for (int batch : {1000, 10000}) {
        pane->clearPane();
        pane->flush();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; ++i)
            pane->appendLine(line);
        const double append = bench::secondsSince(start);
        start = std::chrono::steady_clock::now();
        pane->flush();
        const double flush = bench::secondsSince(start);
        std::printf("  mUDP per line, batch of %5d: append %.2f us, flush %.2f us\n", batch, append / batch * 1e6,
                    flush / batch * 1e6);
    }
    pane->clearPane();
    pane->flush();
}

template <typename Run>
double highestCleanRate(const char* name, Run run)
{
    double best = 0;
    for (double rate : kRates) {
        const Outcome outcome = run(rate);
        std::printf("  %-7s asked %8.0f/s  sent %8.0f/s  arrived %6d of %d\n", name, rate, outcome.sentRate,
                    outcome.received, kDatagrams);
        std::fflush(stdout);
        if (outcome.received != kDatagrams)
            break;
        best = std::min(rate, outcome.sentRate);
    }
    return best;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TTcpSrvForm form;
    form.show();
    form.PageControl1->setCurrentIndex(1);  // the "UDP" page, so that mUDP is painted
    QCoreApplication::processEvents();

    std::printf("UDP flood: %d datagrams of %zu bytes on loopback per rate\n", kDatagrams, kPayload);
    // "--window" skips the bare loop (for profiling the window alone).
    const bool windowOnly = argc > 1 && std::string(argv[1]) == "--window";
    const double bare = windowOnly ? 0 : highestCleanRate("bare", bareRun);
    double worstDelayMs = 0;
    const double window =
        highestCleanRate("window", [&](double rate) { return windowRun(form, rate, worstDelayMs, true); });
    double unshownDelayMs = 0;
    const double unshown =
        highestCleanRate("unshown", [&](double rate) { return windowRun(form, rate, unshownDelayMs, false); });

    std::printf("highest rate with every datagram: bare recvfrom loop %.0f/s, mUDP %.0f/s, ratio %.2f (aim >= 0.33)\n",
                bare, window, bare > 0 ? window / bare : 0.0);
    std::printf("the same endpoint without mUDP (lines formatted into memory): %.0f/s, ratio %.2f to bare\n", unshown,
                bare > 0 ? unshown / bare : 0.0);
    printPaneCost(form.mUDP);
    std::printf("worst event-loop delay while flooded: %.1f ms (aim < 100 ms)\n", worstDelayMs);
    std::printf("peak memory: %ld MiB\n", bench::statusKiB("VmHWM") / 1024);
    return 0;
}
