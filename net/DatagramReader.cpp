#include "net/DatagramReader.h"

#include "net/SocketError.h"
#include "net/SysPoll.h"
#include "net/SysSocket.h"

#include <memory>
#include <system_error>

namespace net {
namespace {
// Datagrams taken per system call, and room for the largest IPv4 datagram in each.
constexpr int kPerRead = 64;
constexpr std::size_t kSlotBytes = 65536;
}  // namespace

DatagramReader::DatagramReader(int fd, DatagramQueue& queue, int wakeupSignal)
    : fd_(fd), queue_(queue), wakeup_(wakeupSignal)
{
    int error = 0;
    stop_ = openWakeup(error);
    if (stop_ < 0)
        return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        closeWakeup(stop_);
        stop_ = -1;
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
    const auto buffers = std::make_unique<char[]>(kPerRead * kSlotBytes);
    DatagramSlot slots[kPerRead];
    for (int i = 0; i < kPerRead; ++i) {
        slots[i].buffer = buffers.get() + static_cast<std::size_t>(i) * kSlotBytes;
        slots[i].capacity = kSlotBytes;
    }
    std::uint32_t systemDrops = 0;
    while (waitReadableUnlessStopped(fd_, stop_)) {
        for (;;) {
            int error = 0;
            const int n = receiveDatagrams(fd_, slots, kPerRead, error);
            // A failed read (an earlier send the far end refused, for one) carries no datagram.
            if (n <= 0)
                break;
            DatagramQueue::Batch batch;
            for (int i = 0; i < n; ++i) {
                if (slots[i].systemDropsKnown && slots[i].systemDrops != systemDrops) {
                    batch.addDropped(static_cast<std::uint32_t>(slots[i].systemDrops - systemDrops));
                    systemDrops = slots[i].systemDrops;
                }
                batch.add({slots[i].buffer, slots[i].size}, slots[i].from.address, slots[i].from.port);
            }
            if (queue_.push(std::move(batch)))
                raiseWakeup(wakeup_);
            if (n < kPerRead)
                break;
        }
    }
}

}  // namespace net
