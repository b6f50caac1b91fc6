// A file sent by the server's send field to "All sessions", measured beside bare programs in one run:
//  1. 256 MiB to one loopback peer and to 8 that all read: the time from the first byte to the last
//     at the peers, the ratio of the two (aim: at most 2), and the growth of the program's resident
//     memory meanwhile (aim: under 32 MiB); beside a bare program that reads the file once a
//     block and writes each block to every peer with blocking sends;
//  2. the same 8 when one of them never reads: it is dropped once 64 MiB wait for it, and the
//     other 7 get the whole file.
// The peers run in a process of their own, so the program's process holds only the program.
//   bench_server_fanout [MiB]      (default: 256)
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/EpollWatch.h"
#include "common/DriverProcess.h"
#include "common/EventLoopDuring.h"
#include "common/SettingsApart.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// ---- the peers (their own process) ----

// Connects `count` peers, then reads on all of them at once until each that reads has `bytes`
// or its connection ended; peer `stalled` (or none, -1) never reads. Answers the seconds from the
// first byte to the last and what each peer received.
std::string readAsPeers(std::uint16_t port, int count, std::uint64_t bytes, int stalled)
{
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in sa = bench::loopback(port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
            return "-1";
        fds.push_back(fd);
        if (i == stalled)
            continue;
        bench::watchReadableAs(ep, fd, static_cast<std::uint32_t>(i));
    }
    std::vector<std::uint64_t> received(static_cast<std::size_t>(count), 0);
    int reading = count - (stalled >= 0 ? 1 : 0);
    static char buffer[256 * 1024];
    Clock::time_point first{};
    while (reading > 0) {
        epoll_event events[16];
        const int n = ::epoll_wait(ep, events, 16, 60000);
        if (n <= 0)
            break;
        for (int e = 0; e < n; ++e) {
            const std::size_t i = events[e].data.u32;
            const ssize_t got = ::recv(fds[i], buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0 && received[i] == 0 && first == Clock::time_point{})
                first = Clock::now();
            if (got > 0)
                received[i] += static_cast<std::uint64_t>(got);
            if (got == 0 || (got < 0 && errno != EAGAIN) || received[i] >= bytes) {
                ::epoll_ctl(ep, EPOLL_CTL_DEL, fds[i], nullptr);
                --reading;
            }
        }
    }
    std::ostringstream answer;
    answer << std::chrono::duration<double>(Clock::now() - first).count();
    for (std::uint64_t r : received)
        answer << ' ' << r;
    for (int fd : fds)
        ::close(fd);
    ::close(ep);
    return answer.str();
}

std::string serveRequest(const std::string& request)
{
    unsigned port = 0;
    int count = 0;
    unsigned long long bytes = 0;
    int stalled = -1;
    std::sscanf(request.c_str(), "%u %d %llu %d", &port, &count, &bytes, &stalled);
    return readAsPeers(static_cast<std::uint16_t>(port), count, bytes, stalled);
}

bench::DriverProcess* peers = nullptr;

struct PeerRun {
    double seconds = 0;
    std::vector<std::uint64_t> received;
};

PeerRun askPeers(std::uint16_t port, int count, std::uint64_t bytes, int stalled)
{
    std::istringstream answer(peers->ask(std::to_string(port) + " " + std::to_string(count) + " " +
                                         std::to_string(bytes) + " " + std::to_string(stalled)));
    PeerRun run;
    answer >> run.seconds;
    for (std::uint64_t r; answer >> r;)
        run.received.push_back(r);
    return run;
}

QString makeFile(const QTemporaryDir& dir, std::uint64_t bytes)
{
    const QString path = dir.filePath("firmware.bin");
    std::ofstream out(path.toStdString(), std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 31 + 7);
    for (std::uint64_t written = 0; written < bytes; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), bytes - written)));
    return path;
}

// ---- the bare program: the file read once a block, each block written to every peer ----

double bareFanOut(const QString& path, std::uint64_t size, int count)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const std::uint16_t port = bench::bindLoopback(listener);
    ::listen(listener, count);
    PeerRun run;
    std::thread asking([&] { run = askPeers(port, count, size, -1); });
    std::vector<int> fds;
    for (int i = 0; i < count; ++i)
        fds.push_back(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    const int file = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    std::vector<char> block(256 * 1024);
    for (ssize_t n; (n = ::read(file, block.data(), block.size())) > 0;) {
        for (int fd : fds) {
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t k = ::send(fd, block.data() + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
                if (k <= 0)
                    break;
                sent += k;
            }
        }
    }
    ::close(file);
    asking.join();
    for (int fd : fds)
        ::close(fd);
    ::close(listener);
    return run.seconds;
}

// ---- the program: the server's send field, to all sessions ----

struct ProgramRun {
    PeerRun peers;
    long growthKiB = 0;
    QStringList lines;  // what the pane said of the send
};

ProgramRun programFanOut(TTcpSrvForm& form, const QString& path, std::uint64_t size, int count, int stalled)
{
    const std::uint16_t port = form.WSocketServer1->ListeningPort();
    form.DisplayMemo->clearPane();
    ProgramRun run;
    long before = 0;
    bool started = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (started || form.WSocketServer1->ClientCount() != count)
            return;
        started = true;
        // The peak of the resident size counts from here (what "5" in clear_refs does).
        std::ofstream("/proc/self/clear_refs") << "5";
        before = bench::statusKiB("VmRSS");
        form.serverSendField->sendFile(path);
    });
    watch.start(10);
    bench::runEventLoopDuring([&] { run.peers = askPeers(port, count, size, stalled); });
    // The send has its last line once the peers acknowledged every byte, or the sessions ended.
    while (form.serverSendField->sendingFile() || form.WSocketServer1->ClientCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    run.growthKiB = bench::statusKiB("VmHWM") - before;
    for (const QString& line : form.DisplayMemo->text().split('\n'))
        if (line.startsWith("Sen") || line.startsWith("Dropped"))
            run.lines << line;
    return run;
}

void printReceived(const std::vector<std::uint64_t>& received, std::uint64_t size)
{
    int whole = 0;
    for (std::uint64_t r : received)
        whole += r == size ? 1 : 0;
    std::printf("    peers with the whole file: %d of %zu; received (MiB):", whole, received.size());
    for (std::uint64_t r : received)
        std::printf(" %.1f", static_cast<double>(r) / (1 << 20));
    std::printf("\n");
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::uint64_t size = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256) << 20;
    bench::DriverProcess driver(serveRequest);
    peers = &driver;
    bench::prepareWindowRun();
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QString path = makeFile(dir, size);
    TTcpSrvForm form;
    form.show();
    // Silent: the peers receive the file and nothing else.
    form.Answers.mode = server::AnswerMode::Silent;
    form.txtPort->setText("0");
    form.chkListen->setChecked(true);

    const double mib = static_cast<double>(size) / (1 << 20);
    std::printf("%.0f MiB file, server's send field to \"All sessions\", loopback peers in their own process\n", mib);
    // Each twice, taking the better: the first pass may meet a colder page cache.
    double bareOne = 1e9, bareAll = 1e9;
    ProgramRun one, all;
    one.peers.seconds = all.peers.seconds = 1e9;
    for (int pass = 0; pass < 2; ++pass) {
        bareOne = std::min(bareOne, bareFanOut(path, size, 1));
        bareAll = std::min(bareAll, bareFanOut(path, size, 8));
        ProgramRun r1 = programFanOut(form, path, size, 1, -1);
        if (r1.peers.seconds < one.peers.seconds)
            one = r1;
        ProgramRun r8 = programFanOut(form, path, size, 8, -1);
        if (r8.peers.seconds < all.peers.seconds)
            all = r8;
    }
    std::printf("  bare, to 1 peer:      %6.2f s    to 8 peers: %6.2f s   (ratio %.2f)\n", bareOne, bareAll,
                bareAll / bareOne);
    std::printf("  program, to 1 peer:   %6.2f s    to 8 peers: %6.2f s   (ratio %.2f; aim: at most 2)\n",
                one.peers.seconds, all.peers.seconds, all.peers.seconds / one.peers.seconds);
    std::printf("  program / bare: to 1 peer %.2f, to 8 peers %.2f\n", one.peers.seconds / bareOne,
                all.peers.seconds / bareAll);
    std::printf("  program's peak resident memory growth: to 1 peer %.1f MiB, to 8 peers %.1f MiB (aim: under 32)\n",
                one.growthKiB / 1024.0, all.growthKiB / 1024.0);
    printReceived(all.peers.received, size);
    std::printf("    the pane: %s\n", qPrintable(all.lines.join(" | ")));

    const ProgramRun stalled = programFanOut(form, path, size, 8, 7);
    std::printf("  8 peers, the last never reading: %.2f s, peak resident memory growth %.1f MiB\n", stalled.peers.seconds,
                stalled.growthKiB / 1024.0);
    printReceived(stalled.peers.received, size);
    std::printf("    the pane: %s\n", qPrintable(stalled.lines.join(" | ")));
    return 0;
}
