// The session line framing against a plain memchr scan of the same bytes, in one run:
//   (a) 80-byte lines, in 64 KiB arrivals;
//   (b) no line end at all, in 4 KiB arrivals (bound raised for the run), at two sizes, to show
//       the cost doubles with the bytes rather than growing with the square of them;
//   (c) an editing worst case: a long line's end taken back and given again, over and over,
//       read 1 MiB at a time as a session reads.
//   bench_framing [MiB]      (default 64; (b) and (c) also run at twice that)
#include "common/BenchUtil.h"
#include "net/LineFramer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <string>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

volatile std::size_t sink;  // keeps the work from being optimised away

// Best of three: the figure least disturbed by whatever else the machine does.
template <typename Work>
double best(Work&& work)
{
    double fastest = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        fastest = std::min(fastest, bench::secondsSince(start));
    }
    return fastest;
}

double memchrScan(const std::string& bytes)
{
    return best([&] {
        std::size_t lines = 0;
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++lines;
            p = static_cast<const char*>(hit) + 1;
        }
        sink = lines;
    });
}

// Feeds `arrival` bytes at a time and takes the lines after every `readPerNotification` bytes,
// as a session reads all that waits (up to 1 MiB) before it delivers.
double frame(const std::string& bytes, std::size_t arrival, std::size_t limit, std::size_t readPerNotification = 0)
{
    if (readPerNotification == 0)
        readPerNotification = arrival;
    return best([&] {
        net::LineFramer framer(limit);
        framer.setLineEdit(true);
        std::string line;
        std::size_t lines = 0, total = 0;
        for (std::size_t at = 0; at < bytes.size(); at += arrival) {
            if (!framer.feed(std::string_view(bytes).substr(at, arrival))) {
                std::fprintf(stderr, "bound reached\n");
                std::exit(1);
            }
            if ((at + arrival) % readPerNotification != 0 && at + arrival < bytes.size())
                continue;
            while (framer.nextLine(line)) {
                ++lines;
                total += line.size();
            }
        }
        sink = lines + total + framer.takeRest().size();
    });
}

std::string eightyByteLines(std::size_t size)
{
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; bytes.size() + 80 <= size; ++i) {
        for (int c = 0; c < 78; ++c)
            bytes.push_back(static_cast<char>('!' + (i + static_cast<std::size_t>(c)) % 90));
        bytes += "\r\n";
    }
    return bytes;
}

std::string noLineEnd(std::size_t size)
{
    std::string bytes(size, 'x');
    for (std::size_t i = 0; i < size; i += 97)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

// A long line, its CR LF, then backspace and LF again and again: each backspace takes back the
// line end, each LF gives it back, so the line before it is complete, then not, then complete.
std::string lineEndTakenBack(std::size_t size)
{
    std::string bytes(512 * 1024, 'y');
    bytes += "\r\n";
    while (bytes.size() + 2 <= size)
        bytes += "\b\n";
    return bytes;
}

void report(const char* name, double framing, double scan)
{
    std::printf("%-44s %9.1f ms   memchr %7.1f ms   ratio %6.2f\n", name, framing * 1e3, scan * 1e3, framing / scan);
}

}  // namespace

int main(int argc, char* argv[])
{
    // Freed memory stays with the process, so the best of three runs measures the framing and
    // not the system's cost of handing out fresh pages (large on some virtual machines).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    const std::size_t mib = argc > 1 ? static_cast<std::size_t>(std::atol(argv[1])) : 64;
    const std::size_t size = mib * kMiB;
    const std::size_t unbounded = 4 * size;

    const std::string lines = eightyByteLines(size);
    const double aFraming = frame(lines, 64 * 1024, net::LineFramer::kDefaultLimit);
    const double aScan = memchrScan(lines);
    report("(a) 80-byte lines, 64 KiB arrivals", aFraming, aScan);

    const std::string flat = noLineEnd(size);
    const double bFraming = frame(flat, 4096, unbounded);
    report("(b) no line end, 4 KiB arrivals", bFraming, memchrScan(flat));
    const std::string flat2 = noLineEnd(2 * size);
    const double bFraming2 = frame(flat2, 4096, unbounded);
    report("(b) twice the bytes", bFraming2, memchrScan(flat2));

    const std::string takenBack = lineEndTakenBack(size);
    const double cFraming = frame(takenBack, 64 * 1024, net::LineFramer::kDefaultLimit, kMiB);
    report("(c) line end taken back, 1 MiB per read", cFraming, memchrScan(takenBack));
    const std::string takenBack2 = lineEndTakenBack(2 * size);
    const double cFraming2 = frame(takenBack2, 64 * 1024, net::LineFramer::kDefaultLimit, kMiB);
    report("(c) twice the bytes", cFraming2, memchrScan(takenBack2));

    std::printf("\n%zu MiB; targets: (a) ratio within 4; doubling the bytes about doubles the time\n", mib);
    std::printf("(a) framing / memchr:          %.2f\n", aFraming / aScan);
    std::printf("(b) %zu MiB / %zu MiB:           %.2f\n", 2 * mib, mib, bFraming2 / bFraming);
    std::printf("(c) %zu MiB / %zu MiB:           %.2f\n", 2 * mib, mib, cFraming2 / cFraming);
    return 0;
}
