// What the send fields send, measured beside bare programs in one run:
//  1. a 1 GiB file sent by Client 1 to a loopback receiver, against a bare read-and-send loop over
//     the same file: time, the growth of the process's memory, and how late a 10 ms timer fired;
//  2. a repeat every 1 ms, 10,000 times, from the UDP field: how many arrived and when the last
//     came after the first (10 s is exact), and the timer's lateness;
//  3. the hex and escape readings of a 1 MiB and a 2 MiB field: the time ratio (2 is linear);
//  4. a 100 MiB file as 1,472-byte datagrams at full speed: datagrams sent against those the file
//     makes, and those a loopback receiver took.
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/SettingsApart.h"
#include "common/TimerLateness.h"
#include "net/TNMUDP.h"
#include "net/TWSocket.h"
#include "panes/LogPane.h"
#include "sending/SendEncoding.h"
#include "sending/SendField.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Accepts one connection and reads until `expected` bytes came; when that was.
class StreamReceiver {
public:
    // The socket listens before the thread starts, so a client can connect as soon as the
    // constructor returns, even if accept() has not run yet.
    explicit StreamReceiver(std::uint64_t expected) : expected_(expected)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        port_ = bench::bindLoopback(listener_);
        ::listen(listener_, 1);
        // Started in the constructor body, when every member has its initial value, including
        // those declared after thread_ that the thread writes.
        thread_ = std::thread([this] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            // Static keeps 256 KiB off the thread's stack, but all instances share it, so only one
            // receiver may be reading at a time.
            static char buffer[256 * 1024];
            std::uint64_t total = 0;
            // The loop ends on the byte count, not on the sender's close, so the noted time is
            // that of the last byte.
            while (total < expected_) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                total += static_cast<std::uint64_t>(n);
            }
            // The order matters: received_ and doneAt_ are plain fields, and storing the atomic
            // done_ after them is what lets another thread read them once done() returns true.
            received_ = total;
            doneAt_ = Clock::now();
            done_ = true;
            ::close(fd);
        });
    }
    ~StreamReceiver()
    {
        // The thread must be able to end first: accept() waits for a client, and recv() for the
        // full count or the end of the connection.
        thread_.join();
        ::close(listener_);
    }
    std::uint16_t port() const { return port_; }
    bool done() const { return done_; }
    // Meaningful only after done() has returned true.
    Clock::time_point doneAt() const { return doneAt_; }
    std::uint64_t received() const { return received_; }

private:
    std::uint64_t expected_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> done_{false};
    Clock::time_point doneAt_;
    std::uint64_t received_ = 0;
};

// Counts the datagrams that reach a port, with the times of the first and the last.
class DatagramReceiver {
public:
    DatagramReceiver()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Asks for 32 MiB of queue, so that bursts wait in the socket while the thread is busy;
        // the system may grant less.
        const int queue = 32 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
        // A recv() that gives up after 100,000 µs (0.1 s) lets the thread look at stop_ when
        // nothing arrives. Without it the join in the destructor could wait forever.
        const timeval tick{0, 100000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        port_ = bench::bindLoopback(fd_);
        thread_ = std::thread([this] {
            static char buffer[65536];
            while (!stop_) {
                // A negative result is a timeout or an error and is not counted; an empty datagram
                // gives 0 and is counted.
                const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
                if (n < 0)
                    continue;
                // The times are plain fields, so count_ goes up last: a thread that has seen the
                // count reach n can read the times of those n datagrams, provided no more are
                // arriving.
                const auto now = Clock::now();
                if (count_ == 0)
                    first_ = now;
                last_ = now;
                bytes_ += static_cast<std::uint64_t>(n);
                ++count_;
            }
        });
    }
    ~DatagramReceiver()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    std::uint64_t count() const { return count_; }
    std::uint64_t bytes() const { return bytes_; }
    // The span covers the gaps between arrivals, one fewer than the datagrams: 10,000 of them
    // exactly 1 ms apart give 9.999 s.
    double spanSeconds() const { return std::chrono::duration<double>(last_ - first_).count(); }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> count_{0};
    std::atomic<std::uint64_t> bytes_{0};
    Clock::time_point first_, last_;
};

// Keeps the GUI thread's events running while main waits, and looks at the condition between
// slices. The 5 ms bound matters because a receiver's thread changes its state without posting an
// event. There is no overall limit: it returns only once the condition holds.
void runUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

QString makeFile(const QTemporaryDir& dir, const char* name, std::uint64_t bytes)
{
    const QString path = dir.filePath(name);
    std::ofstream out(path.toStdString(), std::ios::binary);
    std::string block(1 << 20, '\0');
    // The pattern repeats every 256 bytes, as 31 is odd: 7, 38, 69 and so on, modulo 256.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 31 + 7);
    // The last write is cut to what is left; 1 GiB is exactly 1,024 whole blocks. The stream
    // flushes and closes as the function returns, before the caller uses the path.
    for (std::uint64_t written = 0; written < bytes; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), bytes - written)));
    return path;
}

double bareFileSend(const QString& path, std::uint64_t size)
{
    StreamReceiver receiver(size);
    // The clock also covers connecting and opening the file.
    const auto start = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = bench::loopback(receiver.port());
    ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    const int file = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(64 * 1024);
    for (ssize_t n; (n = ::read(file, buffer.data(), buffer.size())) > 0;) {
        // send() may take only part of the block, so the rest is offered again from where it
        // stopped.
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t k = ::send(fd, buffer.data() + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
            if (k <= 0)
                break;
            sent += k;
        }
    }
    ::close(file);
    // The last send() returns once the kernel has the bytes, not when they have been read, so the
    // receiver's word is awaited.
    while (!receiver.done())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::close(fd);
    // Uses the receiver's own time stamp, which leaves out the up to 1 ms or so that the polling
    // above adds.
    return std::chrono::duration<double>(receiver.doneAt() - start).count();
}

struct FileRun {
    double seconds = 0;
    double lateMs = 0;
    long growthKiB = 0;
};

FileRun windowFileSend(TTcpSrvForm& form, const QString& path, std::uint64_t size)
{
    StreamReceiver receiver(size);
    form.txtIPC1->setText("127.0.0.1");
    form.txtPortC1->setText(QString::number(receiver.port()));
    form.chkC1->setChecked(true);
    // The connection is up before the memory baseline and the clock are taken, so neither figure
    // includes connecting.
    runUntil([&] { return form.sC1->State() == wsConnected; });
    const long before = bench::statusKiB("VmRSS");
    long highest = before;
    FileRun run;
    bench::TimerLateness lateness;
    QTimer memory;
    // Samples on the GUI thread every 20 ms and keeps the peak. A shorter spike between two
    // samples is missed, and a blocked event loop delays the sampling.
    QObject::connect(&memory, &QTimer::timeout, [&] { highest = std::max(highest, bench::statusKiB("VmRSS")); });
    memory.start(20);
    const auto start = Clock::now();
    form.sendField1->sendFile(path);
    runUntil([&] { return receiver.done(); });
    run.seconds = std::chrono::duration<double>(receiver.doneAt() - start).count();
    run.lateMs = lateness.worstMs();
    run.growthKiB = highest - before;
    // The box must be off again for the next pass: setting a checked box to checked changes
    // nothing, and that pass has a new receiver to connect to.
    form.chkC1->setChecked(false);
    return run;
}

template <typename Work>
double timed(Work work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::prepareWindowRun();
    QApplication application(argc, argv);
    // Declared before the form, so it is destroyed after it, and the directory goes with its files
    // only then.
    QTemporaryDir dir;
    TTcpSrvForm form;
    form.show();

    // 1. A 1 GiB file over a connection.
    const std::uint64_t gib = std::uint64_t{1} << 30;
    const QString big = makeFile(dir, "firmware.bin", gib);
    // Each twice, taking the better: the first pass may meet a colder page cache.
    double bare = 1e9;
    FileRun file{1e9, 0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        bare = std::min(bare, bareFileSend(big, gib));
        const FileRun run = windowFileSend(form, big, gib);
        if (run.seconds < file.seconds)
            file.seconds = run.seconds;
        // Time keeps the better pass, but lateness and memory growth keep the worse, so the
        // printed figures may come from different passes.
        file.lateMs = std::max(file.lateMs, run.lateMs);
        file.growthKiB = std::max(file.growthKiB, run.growthKiB);
    }
    QFile::remove(big);
    std::printf("1 GiB file to a loopback receiver\n");
    // The file is 1,024 MiB, so 1024 / seconds is MiB/s: 0.5 s gives 2,048.
    std::printf("  bare read-and-send loop: %6.2f s (%6.0f MiB/s)\n", bare, 1024 / bare);
    std::printf("  Client 1, Send file:     %6.2f s (%6.0f MiB/s)  time ratio %.2f (aim: at most 2)\n", file.seconds,
                1024 / file.seconds, file.seconds / bare);
    std::printf("  memory growth %.1f MiB (aim: under 32), worst 10 ms timer lateness %.1f ms (aim: at most 50)\n",
                file.growthKiB / 1024.0, file.lateMs);

    // 2. A repeat every 1 ms, 10,000 times.
    {
        DatagramReceiver receiver;
        form.txtUDPIP->setText("127.0.0.1");
        form.txtUDPport->setText(QString::number(receiver.port()));
        form.txtUDPportC->setText("0");
        form.Button3->click();
        form.udpsend->setText("tick");
        bench::TimerLateness lateness;
        form.udpSendField->startRepeat(std::chrono::milliseconds(1), 10000);
        // First the sender finishes, then the receiver catches up with datagrams still queued. The
        // second wait needs all 10,000 to arrive.
        runUntil([&] { return !form.udpSendField->repeating(); });
        runUntil([&] { return receiver.count() >= 10000; });
        std::printf("repeat every 1 ms, 10000 times\n");
        std::printf("  arrived %llu, last after the first: %.3f s (aim: 10 s within 1 s), worst timer lateness %.1f ms\n",
                    static_cast<unsigned long long>(receiver.count()), receiver.spanSeconds(), lateness.worstMs());
    }

    // 3. Reading a field of 1 and 2 MiB.
    for (const auto mode : {sending::SendMode::Hex, sending::SendMode::Escapes}) {
        // The hex unit is 6 characters for two bytes; the escape unit is 8, mixing plain letters,
        // a hex escape and a short one.
        const std::u16string unit = mode == sending::SendMode::Hex ? u"0a 1B " : u"ab\\x41\\r";
        double seconds[2];
        for (int k = 0; k < 2; ++k) {
            std::u16string text;
            // Sizes count UTF-16 characters, and whole units may overshoot slightly: 174,763 hex
            // units make 1,048,578 characters for the 1 MiB text.
            while (text.size() < (std::size_t{1} << 20) << k)
                text += unit;
            // The best of several rounds: the least disturbed by whatever else the machine does.
            seconds[k] = 1e9;
            // Each round times ten readings and divides by ten, which evens out a single short
            // one. Quadratic work would show a ratio near 4.
            for (int round = 0; round < 15; ++round)
                seconds[k] = std::min(seconds[k], timed([&] {
                                          for (int i = 0; i < 10; ++i)
                                              (void)sending::encodeForSending(text, mode, sending::LineEnd::None);
                                      }) / 10);
        }
        std::printf("%s reading: 1 MiB %.2f ms, 2 MiB %.2f ms, ratio %.2f (aim: 1.8 to 2.2)\n",
                    mode == sending::SendMode::Hex ? "hex" : "escape", seconds[0] * 1e3, seconds[1] * 1e3,
                    seconds[1] / seconds[0]);
    }

    // 4. A 100 MiB file as datagrams of 1,472 bytes, at full speed.
    {
        const std::uint64_t size = std::uint64_t{100} << 20;
        const QString path = makeFile(dir, "image.bin", size);
        DatagramReceiver receiver;
        // The new receiver has its own port, so the field is set and the button clicked again
        // before sending.
        form.txtUDPport->setText(QString::number(receiver.port()));
        form.Button3->click();
        const auto start = Clock::now();
        form.udpSendField->sendFile(path, sending::DatagramRequest{1472, 0});
        runUntil([&] { return !form.udpSendField->sendingFile(); });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Lets the receiver's thread empty its socket queue before its count is read; the time was
        // taken before this pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Rounds up for the short last datagram: 104,857,600 bytes make 71,234 full ones and one
        // of 1,152 bytes, so 71,235.
        const std::uint64_t expected = (size + 1471) / 1472;
        // The pane's last line that is not empty; last() needs at least one such line.
        const QString last = form.mUDP->text().split('\n', Qt::SkipEmptyParts).last();
        std::printf("100 MiB as 1472-byte datagrams: %.2f s; the file makes %llu; the pane says: %s\n", seconds,
                    static_cast<unsigned long long>(expected), qPrintable(last));
        // This may be less than was sent, since UDP drops datagrams when the receiving queue is
        // full, even over loopback.
        std::printf("  the loopback receiver took %llu (%llu bytes)\n",
                    static_cast<unsigned long long>(receiver.count()), static_cast<unsigned long long>(receiver.bytes()));
    }
    return 0;
}
