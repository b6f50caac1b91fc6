// The Linux sender of bench/udp_receive/run.sh: COUNT datagrams of SIZE bytes to 127.0.0.1:PORT,
// as fast as the system takes them (RATE 0) or paced at RATE a second against the clock.
//   bench_udp_send PORT COUNT RATE SIZE
// Prints the rate it reached.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_udp_send PORT COUNT RATE SIZE\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    const double rate = std::atof(argv[3]);
    std::vector<char> payload(static_cast<std::size_t>(std::max(1, std::atoi(argv[4]))), 'u');
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    for (int sent = 0; sent < count;) {
        const int due = rate > 0 ? std::min(count, static_cast<int>(seconds() * rate) + 1) : count;
        if (sent >= due) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            continue;
        }
        for (; sent < due; ++sent) {
            std::snprintf(payload.data(), payload.size(), "%08d", sent);
            if (::sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
                --sent;  // the system's send queue was full: the same datagram again
        }
    }
    std::printf("%.0f\n", count / seconds());
    ::close(fd);
    return 0;
}
