#include "net/DatagramReader.h"

#include "net/SocketError.h"
#include "net/Wakeup.h"
#include "net/SysSocket.h"

#include <chrono>
#include <memory>
#include <system_error>

namespace net {
namespace {
// Datagrams taken per system call, and room for the largest IPv4 datagram in each.
constexpr int kPerRead = 64;
constexpr std::size_t kSlotBytes = 65536;
constexpr std::chrono::microseconds kWakeInterval{1000};
}  // namespace

DatagramReader::DatagramReader(std::vector<SocketHandle> sockets, DatagramQueue& queue, SocketHandle wakeupSignal)
    : sockets_(std::move(sockets)), queue_(queue), wakeup_(wakeupSignal)
{
    int error = 0;
    stop_ = openWakeup(error);
    if (stop_ < 0)
        return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        closeWakeup(stop_);
        stop_ = kNoSocket;
    }
}

DatagramReader::~DatagramReader()
{
    if (thread_.joinable()) {
        raiseWakeup(stop_);
        thread_.join();
    }
    if (stop_ >= 0)
        closeWakeup(stop_);
}

void DatagramReader::run()
{
    // Not zero-filled: the system writes each slot before it is read, and memory it never writes
    // (all but the first slots, while datagrams come one at a time) is never touched.
    const std::unique_ptr<char[]> buffers(new char[kPerRead * kSlotBytes]);
    DatagramSlot slots[kPerRead];
    for (int i = 0; i < kPerRead; ++i) {
        slots[i].buffer = buffers.get() + static_cast<std::size_t>(i) * kSlotBytes;
        slots[i].capacity = kSlotBytes;
    }
    // The system counts what it dropped for each socket apart.
    std::vector<std::uint32_t> systemDrops(sockets_.size(), 0);
    // The event loop is woken at most once a millisecond: each wake-up costs its thread more
    // than a thousand datagrams do, and this thread needs the processor when datagrams pour in.
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastWake{};
    bool wakeOwed = false;
    for (;;) {
        int timeoutMs = -1;
        if (wakeOwed) {
            const auto left = kWakeInterval - (Clock::now() - lastWake);
            timeoutMs = left <= Clock::duration::zero()
                            ? 0
                            : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        }
        const WaitOutcome outcome =
            timeoutMs == 0 ? WaitOutcome::TimedOut : waitReadableUnlessStopped(sockets_, stop_, timeoutMs);
        if (outcome == WaitOutcome::Stopped)
            return;
        if (outcome == WaitOutcome::Readable) {
            // A full read from each socket in turn, until none gave a full one: a flood on one
            // family does not keep the other's datagrams waiting.
            for (bool more = true; more;) {
                more = false;
                for (std::size_t s = 0; s < sockets_.size(); ++s)
                    more = readInto(sockets_[s], slots, systemDrops[s], wakeOwed) == kPerRead || more;
            }
        }
        if (wakeOwed && Clock::now() - lastWake >= kWakeInterval) {
            raiseWakeup(wakeup_);
            lastWake = Clock::now();
            wakeOwed = false;
        }
    }
}

int DatagramReader::readInto(SocketHandle fd, DatagramSlot* slots, std::uint32_t& systemDrops, bool& wakeOwed)
{
    int error = 0;
    const int n = receiveDatagrams(fd, slots, kPerRead, error);
    // A failed read (an earlier send the far end refused, for one) carries no datagram.
    if (n <= 0)
        return 0;
    DatagramQueue::Batch batch;
    for (int i = 0; i < n; ++i) {
        if (slots[i].systemDropsKnown && slots[i].systemDrops != systemDrops) {
            batch.addDropped(static_cast<std::uint32_t>(slots[i].systemDrops - systemDrops));
            systemDrops = slots[i].systemDrops;
        }
        batch.add({slots[i].buffer, slots[i].size}, slots[i].from);
    }
    wakeOwed = queue_.push(std::move(batch)) || wakeOwed;
    return n;
}

}  // namespace net
