// A 256 MiB stream of 64-byte text lines from a loopback peer, read by a bare recv loop, then by
// "Client 1" of the window (its socket, handlers and pane), in rounds (default 5) of several
// streams each (default 16), the two readers in turn:
//   bench_client_stream [rounds] [streams per round]
// Prints for each round both readers' times over its streams and their ratio, the two reading
// threads' processor times (in their own code and in the system's, which on loopback includes
// sending work the reader does for the peer), the pages the system mapped for them, and the
// times' ratio, the worst lateness of a 10 ms timer while the window read (how long the window
// could not answer) and the pane's row count; then the median of the rounds' speed ratios and
// the process's memory.
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/SettingsApart.h"
#include "common/TimerLateness.h"
#include "panes/LogPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kStreamBytes = std::size_t{256} << 20;

// 1 MiB of numbered lines, 62 characters and CR LF each.
std::string textBlock()
{
    std::string block;
    char line[80];
    for (int i = 0; block.size() < (std::size_t{1} << 20); ++i) {
        std::snprintf(line, sizeof line, "line %08d abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVW\r\n", i);
        block += line;
    }
    block.resize(std::size_t{1} << 20);
    return block;
}

// Listens on 127.0.0.1, accepts one connection, sends the stream and closes.
class StreamPeer {
public:
    StreamPeer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port_ = bench::bindLoopback(listener_);
        ::listen(listener_, 1);
        thread_ = std::thread([this] { serve(); });
    }
    ~StreamPeer()
    {
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }

private:
    void serve()
    {
        const std::string block = textBlock();
        const int fd = ::accept(listener_, nullptr, nullptr);
        for (std::size_t sent = 0; sent < kStreamBytes;) {
            const std::size_t offset = sent % block.size();
            const ssize_t n = ::send(fd, block.data() + offset, block.size() - offset, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
};

struct Reading {
    double seconds = 0;
    bench::ThreadTimes cpu;  // the reading thread's
    Reading& operator+=(const Reading& other)
    {
        seconds += other.seconds;
        cpu = cpu + other.cpu;
        return *this;
    }
};

Reading bareRecvLoop()
{
    StreamPeer peer;
    const auto start = std::chrono::steady_clock::now();
    const bench::ThreadTimes cpuStart = bench::threadTimes();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = bench::loopback(peer.port());
    ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    static char buffer[256 * 1024];
    std::size_t total = 0;
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        total += static_cast<std::size_t>(n);
    const Reading reading{bench::secondsSince(start), bench::threadTimes() - cpuStart};
    ::close(fd);
    if (total != kStreamBytes)
        std::printf("bare loop received %zu bytes, not %zu\n", total, kStreamBytes);
    return reading;
}

struct WindowRun {
    Reading reading;
    double worstTimerLateMs = 0;
    int rows = 0;
};

WindowRun windowClient()
{
    TTcpSrvForm form;
    form.show();
    StreamPeer peer;
    form.txtIPC1->setText("127.0.0.1");
    form.txtPortC1->setText(QString::number(peer.port()));

    WindowRun run;

    QEventLoop loop;
    // The box clears by itself when the peer's close has been handled: the whole stream is read.
    QObject::connect(form.chkC1, &QCheckBox::toggled, &loop, [&](bool on) {
        if (!on)
            loop.quit();
    });
    const auto start = std::chrono::steady_clock::now();
    const bench::ThreadTimes cpuStart = bench::threadTimes();
    bench::TimerLateness lateness;
    form.chkC1->setChecked(true);
    loop.exec();
    run.reading = {bench::secondsSince(start), bench::threadTimes() - cpuStart};
    lateness.stop();
    run.worstTimerLateMs = lateness.worstMs();
    run.rows = form.mClient1->rowCount();
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::prepareWindowRun();
    QApplication application(argc, argv);
    // Rounds of the bare loop and the client in turn: on a shared machine one pair of runs can
    // land on a busy or a quiet moment, so the median of the rounds' ratios is the figure. A
    // stream is read in a twentieth of a second or less, as long as a few of the system's time
    // slices: each round reads several, in turn, so that one slice given to someone else weighs
    // little. With 4 a round the rounds' ratios still spread from 0.62 to 1.05 on one machine;
    // with 16 (about a second a round) from 0.80 to 0.99.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int streams = argc > 2 ? std::max(1, std::atoi(argv[2])) : 16;
    const double mib = static_cast<double>(kStreamBytes) / (1 << 20) * streams;
    std::printf("stream: %.0f MiB of 64-byte lines from a loopback peer, %d rounds of %d streams\n",
                static_cast<double>(kStreamBytes) / (1 << 20), rounds, streams);
    std::vector<double> speeds;
    for (int round = 1; round <= rounds; ++round) {
        Reading bare;
        WindowRun window;
        for (int stream = 0; stream < streams; ++stream) {
            bare += bareRecvLoop();
            const WindowRun run = windowClient();
            window.reading += run.reading;
            window.worstTimerLateMs = std::max(window.worstTimerLateMs, run.worstTimerLateMs);
            window.rows = run.rows;
        }
        speeds.push_back(bare.seconds / window.reading.seconds);
        const auto print = [mib](const char* who, const Reading& r) {
            std::printf("  %-18s %7.3f s  (%7.1f MiB/s), reading thread busy %.3f s (own code %.3f s, system %.3f s, "
                        "%ld page faults)\n",
                        who, r.seconds, mib / r.seconds, r.cpu.total(), r.cpu.user, r.cpu.system, r.cpu.pageFaults);
        };
        std::printf("round %d (%.0f MiB each)\n", round, mib);
        print("bare recv loop:", bare);
        print("Client 1 + pane:", window.reading);
        std::printf("  speed client/bare: %7.2f; reading thread's processor time, bare/client: %.2f\n", speeds.back(),
                    bare.cpu.total() / window.reading.cpu.total());
        std::printf("  worst 10 ms timer lateness while reading: %.1f ms; pane rows at the end: %d\n",
                    window.worstTimerLateMs, window.rows);
        std::fflush(stdout);
    }
    std::printf("speed client/bare, median of %d rounds: %.2f (lowest %.2f, highest %.2f; aim: at least 0.8)\n", rounds,
                bench::median(speeds), *std::min_element(speeds.begin(), speeds.end()),
                *std::max_element(speeds.begin(), speeds.end()));
    std::printf("memory at the end: VmRSS %ld KiB, VmHWM %ld KiB\n", bench::statusKiB("VmRSS"),
                bench::statusKiB("VmHWM"));
    return 0;
}
