#pragma once
// How the "UDP" page reads its port fields. The rule is lenient on purpose: a port text never
// fails, it yields the number read up to the first character that does not fit.
#include <cstdint>
#include <string_view>

namespace udp {

// Leading spaces skipped; then "+"/"-" and decimal digits, or "$", "x", "X", "0x", "0X" and
// hexadecimal digits. A minus counts only when the whole text was read; no digit gives 0.
// Digits beyond the 32-bit range wrap around (two's complement), so the low 16 bits always
// equal those of the number as typed.
std::int32_t udpPortValue(std::string_view text);

// The port a value stands for: its low 16 bits.
constexpr std::uint16_t portOf(std::int32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

}  // namespace udp
