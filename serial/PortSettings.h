#pragma once
// How a serial port is set up: the values the "Serial" page's boxes choose, applied at open and
// whenever one changes while the port is open.
#include <cstdint>

namespace serial {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class FlowControl { None, RtsCts, XonXoff };

struct PortSettings {
    std::int32_t baud = 115200;
    int dataBits = 8;  // 5 to 8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    FlowControl flow = FlowControl::None;
    bool operator==(const PortSettings&) const = default;
};

}  // namespace serial
