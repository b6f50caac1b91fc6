// How fast a log pane takes appends: 1,000,000 one-row entries through the bounded append, then
// 100,000 entries of two rows, then the same one-row entries through the plain append; each
// beside formatting the same lines into a std::vector<std::string>, in the same run. Then one
// line without a blank of 128 KiB up to 1 MiB, doubling, appended, followed by the next entry
// (which trims it) and painted: the time of each and its ratio to the half as long line (about 2
// when the cost is linear), and the longest the event loop was held. Last, 64 MiB of a boot log
// in reads of 4 KiB through the stream append, as the serial pane takes it (with its text
// choices off, and on), beside a bare loop that copies each read into a buffer and counts its
// line ends; and 32 MiB then 64 MiB of it, for the ratio.
#include "common/BenchUtil.h"
#include "panes/LogPane.h"

#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <cstring>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string lineFor(int i, bool twoRows)
{
    std::string text = "Received from 192.168.0.3: 'line " + std::to_string(i) + "'";
    if (twoRows)
        text += "\r\nsecond row";
    return text;
}

double formatBaseline(int count, bool twoRows)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(lineFor(i, twoRows));
    const double seconds = bench::secondsSince(start);
    std::fprintf(stderr, "%zu\r", lines.size());  // keeps the work from being optimised away
    return seconds;
}

template <typename Append>
double timeAppends(panes::LogPane& pane, int count, bool twoRows, Append append)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        append(pane, lineFor(i, twoRows));
        if (i % 1000 == 999)
            QCoreApplication::processEvents();  // the event loop runs between arrivals
    }
    pane.flush();
    return bench::secondsSince(start);
}

// A line of n bytes without a blank into a pane as wide as the server's, the next entry after it,
// and the pane painted; what that took.
double longLine(std::size_t n)
{
    panes::LogPane pane;
    pane.resize(535, 152);
    pane.show();
    QCoreApplication::processEvents();
    const std::string line(n, 'x');
    const auto start = std::chrono::steady_clock::now();
    pane.appendBounded("Received from 127.0.0.1: '" + line + "'");
    pane.appendBounded("Client disconnecting: 127.0.0.1   Duration: 00:00:01");
    pane.flush();
    (void)pane.grab();
    return bench::secondsSince(start);
}

// A boot log's bytes: kernel lines with colours in some, a progress count rewriting its line.
std::string bootLog(std::size_t size)
{
    std::string log;
    log.reserve(size + 128);
    for (int i = 0; log.size() < size; ++i) {
        log += "[    " + std::to_string(i / 1000) + "." + std::to_string(100000 + i % 1000) + "] ";
        if (i % 7 == 0)
            log += "\x1b[0;32m  OK  \x1b[0m ";
        log += "usb 1-1: new high-speed USB device number " + std::to_string(i % 128) + " using ehci-platform";
        log += i % 11 == 0 ? "\r" + std::to_string(i % 100) + "%\r\n" : "\r\n";
    }
    log.resize(size);
    return log;
}

constexpr std::size_t kReadSize = 4096;

double bareReads(const std::string& log)
{
    std::vector<char> buffer(kReadSize);
    std::size_t lineEnds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < log.size(); at += kReadSize) {
        const std::size_t n = std::min(kReadSize, log.size() - at);
        std::memcpy(buffer.data(), log.data() + at, n);
        lineEnds += static_cast<std::size_t>(std::count(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n), '\n'));
    }
    const double seconds = bench::secondsSince(start);
    std::fprintf(stderr, "%zu\r", lineEnds);  // keeps the work from being optimised away
    return seconds;
}

double streamReads(const std::string& log, bool choices)
{
    panes::LogPane pane;
    pane.resize(535, 152);
    pane.setTextAsUtf8(choices);
    pane.setHideTerminalCodes(choices);
    pane.show();
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    int reads = 0;
    for (std::size_t at = 0; at < log.size(); at += kReadSize) {
        pane.appendStream(std::string_view(log).substr(at, kReadSize));
        if (++reads % 64 == 0)
            QCoreApplication::processEvents();
    }
    pane.flush();
    (void)pane.grab();
    return bench::secondsSince(start);
}

void report(const char* what, int count, double seconds, double baseline)
{
    std::printf("%-34s %9d appends  %8.3f s  %12.0f appends/s  ratio to vector formatting %.2f\n", what, count,
                seconds, count / seconds, seconds / baseline);
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    panes::LogPane pane;
    pane.resize(535, 152);
    pane.show();

    auto bounded = [](panes::LogPane& p, const std::string& text) {
        p.beginUpdate();
        p.appendBounded(text);
        p.endUpdate();
    };
    auto plain = [](panes::LogPane& p, const std::string& text) { p.appendLine(text); };

    const int oneRow = 1000000;
    const int twoRow = 100000;
    report("bounded, one-row entries", oneRow, timeAppends(pane, oneRow, false, bounded), formatBaseline(oneRow, false));
    report("bounded, two-row entries", twoRow, timeAppends(pane, twoRow, true, bounded), formatBaseline(twoRow, true));
    std::printf("rows shown at the end: %d\n", pane.rowCount());

    // The same one-row entries into panes that keep 10,000 and 1,000,000 lines, with a scroll bar:
    // about the same cost a line as the bound of 200 rows, and no more kept than chosen.
    for (const panes::LinesKept& kept : {panes::kTenThousandLines, panes::kMillionLines}) {
        panes::LogPane keeping;
        keeping.resize(535, 152);
        keeping.setLinesKept(kept);
        keeping.show();
        const std::string what = "bounded, " + panes::linesKeptLabel(kept) + " kept";
        report(what.c_str(), oneRow, timeAppends(keeping, oneRow, false, bounded), formatBaseline(oneRow, false));
        const int fed = 2 * oneRow;
        const double twice = timeAppends(keeping, fed, false, bounded);
        std::printf("  then %d more: %.3f s, lines kept %zu, bytes %zu\n", fed, twice,
                    keeping.model().lineCount() - 1, keeping.model().bytes());
    }

    panes::LogPane plainPane;
    plainPane.resize(481, 353);
    plainPane.setCapacity(1000000, std::size_t{32} << 20);
    plainPane.show();
    report("plain (mUDP), one-row entries", oneRow, timeAppends(plainPane, oneRow, false, plain),
           formatBaseline(oneRow, false));
    std::printf("process memory: VmRSS %ld KiB, VmHWM %ld KiB\n", bench::statusKiB("VmRSS"), bench::statusKiB("VmHWM"));

    std::printf("one line without a blank, appended, trimmed by the next entry and painted:\n");
    double previous = 0;
    for (std::size_t n = std::size_t{128} << 10; n <= (std::size_t{1} << 20); n *= 2) {
        const double seconds = longLine(n);
        if (previous > 0)
            std::printf("  %8zu bytes  %8.2f ms  ratio to half as long %.2f (about 2 when linear)\n", n, seconds * 1e3,
                        seconds / previous);
        else
            std::printf("  %8zu bytes  %8.2f ms\n", n, seconds * 1e3);
        previous = seconds;
    }

    std::printf("a boot log through the stream append, in reads of %zu bytes:\n", kReadSize);
    for (bool choices : {false, true}) {
        double half = 0;
        for (std::size_t mib : {32, 64}) {
            const std::string log = bootLog(mib << 20);
            const double bare = bareReads(log);
            const double seconds = streamReads(log, choices);
            std::printf("  %-34s %3zu MiB  %8.3f s  %8.0f MiB/s  ratio to bare reads %.2f", 
                        choices ? "UTF-8, terminal codes hidden" : "choices off", mib, seconds, mib / seconds,
                        seconds / bare);
            if (half > 0)
                std::printf("  ratio to half as much %.2f", seconds / half);
            std::printf("\n");
            half = seconds;
        }
    }
    return 0;
}
