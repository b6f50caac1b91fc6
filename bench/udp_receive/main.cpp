// One receiving side of bench/udp_receive/run.sh, which runs it as the Linux build and as the
// Windows build under wine, against the same Linux sender (bench_udp_send):
//   bench_udp_receive component|bare COUNT PORT_FILE RESULT_FILE
// component: the "UDP" page's socket (TNMUDP: its reader thread and queue, every datagram handed
// to the handler on the event loop, which reads it as the page's handler does); bare: a blocking
// receive loop (BareReceiver.h). Writes the port it listens on to PORT_FILE once it can receive,
// and the number of datagrams that reached the handler (or the loop) to RESULT_FILE, once COUNT
// came or none came for a second. Files, not standard output: the run under wine may have none.
#include "BareReceiver.h"
#include "net/TNMUDP.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kQuietMs = 1000;
// As the page's socket asks for (TNMUDP.cpp).
constexpr int kReceiveQueueBytes = 4 * 1024 * 1024;

void writeNumber(const char* path, long value)
{
    std::ofstream(path) << value << '\n';
}

int componentReceive(int argc, char* argv[], int count, const char* portFile)
{
    QCoreApplication application(argc, argv);
    TNMUDP udp;
    udp.Open();
    int received = 0;
    static char datagram[TNMUDP::kMaxDatagram];
    udp.OnDataReceived = [&](TNMUDP& sender, int, const std::string&, int) {
        int length = sizeof datagram;
        sender.ReadBuffer(datagram, length);
        if (++received == count)
            QCoreApplication::quit();
    };
    // Ends a second after the last datagram: looked at every 100 ms, so that the count costs the
    // handler nothing.
    int seen = 0;
    int quietTicks = 0;
    QTimer quiet;
    QObject::connect(&quiet, &QTimer::timeout, [&] {
        quietTicks = received != seen || received == 0 ? 0 : quietTicks + 1;
        seen = received;
        if (quietTicks * 100 >= kQuietMs)
            QCoreApplication::quit();
    });
    quiet.start(100);
    writeNumber(portFile, udp.BoundPort());
    QCoreApplication::exec();
    return received;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 5 || (std::strcmp(argv[1], "component") != 0 && std::strcmp(argv[1], "bare") != 0)) {
        std::fprintf(stderr, "usage: bench_udp_receive component|bare COUNT PORT_FILE RESULT_FILE\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    const char* portFile = argv[3];
    const int received = std::strcmp(argv[1], "bare") == 0
                             ? bench::bareReceive(kReceiveQueueBytes, count, kQuietMs,
                                                  [&](std::uint16_t port) { writeNumber(portFile, port); })
                             : componentReceive(argc, argv, count, portFile);
    writeNumber(argv[4], received);
    return received < 0 ? 1 : 0;
}
