// 64 MiB of a board's boot log through a pseudo-terminal, read by a bare read loop on the
// slave, then by the window's "Serial" page opened on another one by its controls, in rounds
// (default 5) of several streams each (default 3), the two readers in turn, the same writer
// thread feeding both; then keys typed in the page's pane, each timed to its byte at the
// master, beside a bare one-byte write on the slave:
//   bench_serial_console [rounds] [streams per round] [keys]
// Prints for each round both readers' times and speeds, their ratio, the reading threads'
// processor times, the writer's processor time and its time waiting for room (a writer that
// mostly waits is not the limit), and the process's resident memory; then the median of the
// rounds' ratios, the memory's growth over the run, and the keys' p50, p99 and worst times.
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/SettingsApart.h"
#include "panes/LogPane.h"
#include "serial/SerialDevice.h"
#include "serial_console/BootLog.h"
#include "serial_console/Pty.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kStreamBytes = std::size_t{64} << 20;
constexpr double kMiB = 1 << 20;

// Counts what the page reads from the system's port and says when the whole stream is in: the
// one thing the benchmark adds between the page and its device.
struct Tally {
    std::uint64_t read = 0;
    std::uint64_t wanted = 0;
    std::function<void()> complete;
};

class CountingDevice : public serial::SerialDevice {
public:
    explicit CountingDevice(Tally& tally) : inner_(serial::makeSystemSerialDevice()), tally_(tally) {}
    void setHandlers(Handlers handlers) override { inner_->setHandlers(std::move(handlers)); }
    bool open(const std::string& path, const serial::PortSettings& settings, std::string& why) override
    {
        return inner_->open(path, settings, why);
    }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    bool apply(const serial::PortSettings& settings, std::string& why) override { return inner_->apply(settings, why); }
    std::size_t read(char* room, std::size_t size) override
    {
        const std::size_t got = inner_->read(room, size);
        const bool was = tally_.read >= tally_.wanted;
        tally_.read += got;
        if (!was && tally_.read >= tally_.wanted && tally_.complete)
            tally_.complete();
        return got;
    }
    bool write(std::string_view bytes, std::string& why) override { return inner_->write(bytes, why); }
    std::size_t waiting() const override { return inner_->waiting(); }
    bool setDtr(bool on, std::string& why) override { return inner_->setDtr(on, why); }
    bool setRts(bool on, std::string& why) override { return inner_->setRts(on, why); }
    bool setBreak(bool on, std::string& why) override { return inner_->setBreak(on, why); }
    std::optional<serial::ModemStatus> modemStatus(std::string& why) override { return inner_->modemStatus(why); }

private:
    std::unique_ptr<serial::SerialDevice> inner_;
    Tally& tally_;
};

struct Reading {
    double seconds = 0;
    bench::ThreadTimes reader;
    bench::StreamWriter::Figures writer;
    std::size_t got = 0;
    Reading& operator+=(const Reading& other)
    {
        seconds += other.seconds;
        reader = reader + other.reader;
        writer.cpu = writer.cpu + other.writer.cpu;
        writer.waitedSeconds += other.writer.waitedSeconds;
        writer.writes += other.writer.writes;
        writer.written += other.writer.written;
        got += other.got;
        return *this;
    }
};

// What a good engineer would write to take a console's stream: the port opened raw, read() of
// 64 KiB at a time into one buffer, the bytes counted.
Reading bareReadLoop(const std::string& text)
{
    const bench::Pty pty;
    const int fd = pty.openSlave();
    static char buffer[64 * 1024];
    Reading reading;
    const auto start = std::chrono::steady_clock::now();
    const bench::ThreadTimes cpuStart = bench::threadTimes();
    bench::StreamWriter writer(pty.master(), text, kStreamBytes);
    while (reading.got < kStreamBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reading.got += static_cast<std::size_t>(n);
    }
    reading.seconds = bench::secondsSince(start);
    reading.reader = bench::threadTimes() - cpuStart;
    reading.writer = writer.finish();
    ::close(fd);
    return reading;
}

bool openPage(TTcpSrvForm& form, const bench::Pty& pty)
{
    form.cmbSerialPort->setEditText(QString::fromStdString(pty.slavePath()));
    form.chkOpen->setChecked(true);
    return form.chkOpen->isChecked();
}

// The page's port opened on the slave as a user opens it, the stream read until all of it is
// in the pane.
Reading pageRead(TTcpSrvForm& form, Tally& tally, const std::string& text)
{
    const bench::Pty pty;
    Reading reading;
    tally = {0, kStreamBytes, {}};
    if (!openPage(form, pty)) {
        std::printf("the page did not open %s\n", pty.slavePath().c_str());
        return reading;
    }
    QEventLoop loop;
    // Once the read that completes the stream has been handled whole.
    tally.complete = [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); };
    QTimer::singleShot(std::chrono::seconds(120), &loop, &QEventLoop::quit);
    const auto start = std::chrono::steady_clock::now();
    const bench::ThreadTimes cpuStart = bench::threadTimes();
    bench::StreamWriter writer(pty.master(), text, kStreamBytes);
    loop.exec();
    form.mSerial->flush();
    reading.seconds = bench::secondsSince(start);
    reading.reader = bench::threadTimes() - cpuStart;
    reading.writer = writer.finish();
    reading.got = tally.read;
    tally.complete = {};
    form.chkOpen->setChecked(false);
    return reading;
}

void printReading(const char* who, const Reading& r, double mib)
{
    std::printf("  %-18s %7.3f s (%7.1f MiB/s); reading thread busy %.3f s (own code %.3f s, system %.3f s)\n", who,
                r.seconds, mib / r.seconds, r.reader.total(), r.reader.user, r.reader.system);
    std::printf("  %-18s writer busy %.3f s, waited for room %.3f s (%.0f%% of the time), %zu writes of %.0f KiB on average\n",
                "", r.writer.cpu.total(), r.writer.waitedSeconds, 100 * r.writer.waitedSeconds / r.seconds,
                r.writer.writes, r.writer.writes > 0 ? static_cast<double>(r.writer.written) / r.writer.writes / 1024 : 0.0);
    if (r.got != r.writer.written)
        std::printf("  %-18s read %zu bytes of %zu written\n", "", r.got, r.writer.written);
}

// A thread blocked in read() on a master, noting when each byte arrives and waking the GUI
// thread for it. It ends when the slave's last holder closes it: the master's read() then fails.
class ByteArrivals {
public:
    ByteArrivals(int master, QObject* wake) : thread_([this, master, wake] { run(master, wake); }) {}
    ~ByteArrivals() { thread_.join(); }
    std::size_t count() const { return count_.load(); }
    std::chrono::steady_clock::time_point at(std::size_t i) const { return times_[i]; }

private:
    void run(int master, QObject* wake)
    {
        char bytes[256];
        for (;;) {
            const ssize_t n = ::read(master, bytes, sizeof bytes);
            const auto now = std::chrono::steady_clock::now();
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n && count_ < times_.size(); ++i) {
                times_[count_.load()] = now;
                ++count_;
            }
            QMetaObject::invokeMethod(wake, [] {}, Qt::QueuedConnection);
        }
    }

    std::vector<std::chrono::steady_clock::time_point> times_ = std::vector<std::chrono::steady_clock::time_point>(1 << 16);
    std::atomic<std::size_t> count_{0};
    std::thread thread_;
};

struct Spread {
    double p50 = 0, p99 = 0, worst = 0;
};

Spread spreadOf(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    if (us.empty())
        return {};
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)], us.back()};
}

// Each key from before its event to its byte at the master; `press` makes the key's byte go,
// `closeSlave` ends the slave's use at the end.
std::vector<double> keyTimes(int keys, const bench::Pty& pty, const std::function<void(int)>& press,
                             const std::function<void()>& closeSlave)
{
    QObject wake;
    ByteArrivals arrivals(pty.master(), &wake);
    std::vector<double> us;
    for (int i = 0; i < keys; ++i) {
        const auto start = std::chrono::steady_clock::now();
        press(i);
        QElapsedTimer bound;
        bound.start();
        while (arrivals.count() < static_cast<std::size_t>(i + 1) && bound.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (arrivals.count() < static_cast<std::size_t>(i + 1)) {
            std::printf("  key %d did not reach the master\n", i);
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(arrivals.at(static_cast<std::size_t>(i)) - start).count());
    }
    closeSlave();
    return us;
}

void printKeys(const char* who, const std::vector<double>& us)
{
    const Spread s = spreadOf(us);
    // Which key was the slowest: the first one pays for what is made at the first use.
    const auto worst = std::max_element(us.begin(), us.end()) - us.begin();
    std::printf("  %-34s %5zu keys: p50 %7.1f us, p99 %7.1f us, worst %8.1f us (key %td)\n", who, us.size(), s.p50, s.p99,
                s.worst, worst + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::prepareWindowRun();
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // A stream takes well under a second: with one a round, the rounds' ratios spread from 0.72
    // to 1.10 on a machine shared with builds; with three (about 4 s a round), from 0.81 to 1.11.
    const int streams = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int keys = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2000;

    const bench::BootLog log = bench::bootLog(std::size_t{4} << 20);
    std::printf("stream: %.0f MiB of a boot log through a pseudo-terminal (%zu lines of %.1f bytes on average in %.0f MiB "
                "repeated; %.0f%% with SGR colours, %.0f%% with UTF-8), %d rounds of %d streams\n",
                kStreamBytes / kMiB, log.lines, static_cast<double>(log.text.size()) / log.lines, log.text.size() / kMiB,
                100.0 * log.coloured / log.lines, 100.0 * log.utf8 / log.lines, rounds, streams);

    Tally tally;
    TTcpSrvForm form;
    form.MakeSerialDevice = [&tally] { return std::make_unique<CountingDevice>(tally); };
    form.show();
    form.PageControl1->setCurrentWidget(form.TabSheet3);
    QCoreApplication::processEvents();
    const long rssStart = bench::statusKiB("VmRSS");

    std::vector<double> speeds;
    const double mib = kStreamBytes / kMiB * streams;
    for (int round = 1; round <= rounds; ++round) {
        Reading bare;
        Reading page;
        for (int stream = 0; stream < streams; ++stream) {
            bare += bareReadLoop(log.text);
            page += pageRead(form, tally, log.text);
        }
        speeds.push_back(bare.seconds / page.seconds);
        std::printf("round %d (%.0f MiB each)\n", round, mib);
        printReading("bare read loop:", bare, mib);
        printReading("Serial page + pane:", page, mib);
        std::printf("  speed page/bare: %5.2f; reading thread's processor time, bare/page: %.2f; pane rows: %d; VmRSS %ld KiB\n",
                    speeds.back(), bare.reader.total() / page.reader.total(), form.mSerial->rowCount(),
                    bench::statusKiB("VmRSS"));
        std::fflush(stdout);
    }
    std::printf("speed page/bare, median of %d rounds: %.2f (lowest %.2f, highest %.2f; aim: at least 0.8)\n", rounds,
                bench::median(speeds), *std::min_element(speeds.begin(), speeds.end()),
                *std::max_element(speeds.begin(), speeds.end()));
    const long rssEnd = bench::statusKiB("VmRSS");
    std::printf("resident memory: %ld KiB with the window shown, %ld KiB after the streams: grew %.1f MiB (aim: under 32 MiB); "
                "VmHWM %ld KiB\n",
                rssStart, rssEnd, (rssEnd - rssStart) / 1024.0, bench::statusKiB("VmHWM"));
    std::fflush(stdout);

    // Keys: the pane focused, typing to the port as it does by default.
    std::printf("keys: each timed from before its event to its byte read at the master by a thread blocked there\n");
    {
        const bench::Pty pty(true);
        if (!openPage(form, pty)) {
            std::printf("the page did not open %s\n", pty.slavePath().c_str());
            return 1;
        }
        QApplication::setActiveWindow(&form);
        form.mSerial->setFocus(Qt::OtherFocusReason);
        const std::vector<double> page = keyTimes(keys, pty, [&form](int i) {
            QTest::keyClick(form.mSerial, static_cast<char>('a' + i % 26));
        }, [&form] { form.chkOpen->setChecked(false); });

        const bench::Pty barePty(true);
        const int slave = barePty.openSlave();
        const std::vector<double> bare = keyTimes(keys, barePty, [slave](int i) {
            const char byte = static_cast<char>('a' + i % 26);
            (void)!::write(slave, &byte, 1);
        }, [slave] { ::close(slave); });
        printKeys("bare write() of a byte to the slave:", bare);
        printKeys("key clicked in the Serial pane:", page);
        const Spread b = spreadOf(bare), p = spreadOf(page);
        std::printf("  pane/bare: p50 %.1f, p99 %.1f (aim: p99 under 1000 us)\n", p.p50 / b.p50, p.p99 / b.p99);
    }
    return 0;
}
