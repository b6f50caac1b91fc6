#pragma once
// Bytes the tests send through a line and compare at its far end.
#include <QByteArray>

#include <cstdint>

namespace testsupport {

// 0x00 to 0xFF, once each.
inline QByteArray allByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

// Bytes whose order shows: a piece dropped, doubled or swapped changes what follows it. Each
// seed gives other bytes, so that two streams of a test cannot be taken for each other.
inline QByteArray numberedBytes(qsizetype size, std::uint32_t seed = 12345)
{
    QByteArray bytes(size, '\0');
    std::uint32_t state = seed;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace testsupport
