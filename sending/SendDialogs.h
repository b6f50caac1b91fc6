#pragma once
// What a send field asks the user before a repeat or a file send, through dialogs of its own;
// tests put answers of their own in place of the dialogs.
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace sending {

struct RepeatRequest {
    std::chrono::milliseconds interval{1000};
    std::uint64_t count = 0;  // 0: until stopped
};

struct DatagramRequest {
    std::size_t size = 1472;  // the payload of one Ethernet frame
    unsigned perSecond = 0;   // 0: as fast as they go
};

struct SendAskers {
    std::function<std::optional<RepeatRequest>(QWidget* over)> repeat;
    // The file to send; empty when the user cancels.
    std::function<QString(QWidget* over)> file;
    std::function<std::optional<DatagramRequest>(QWidget* over)> datagrams;
};

// The dialogs. The last folder and the last answers are kept for the next question.
SendAskers dialogAskers();

// The largest payload of an IPv4 datagram, and the longest interval offered.
inline constexpr std::size_t kLargestDatagram = 65507;
inline constexpr std::chrono::hours kLongestInterval{24};

}  // namespace sending
