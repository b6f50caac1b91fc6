#pragma once
// How far what a program handed to a connection has got: the bytes handed over, and how many of
// them the peer has. Where the system tells what the peer acknowledged, that is what it has;
// where it does not, only what the system took from the program is known.
#include <cstdint>

namespace net {

struct Delivery {
    std::uint64_t handed = 0;
    std::uint64_t reached = 0;
    bool acknowledged = false;  // reached counts what the peer acknowledged, not what the system took
    bool ended = false;         // the connection is gone: the counts are as they stood at its end

    // What can still reach the peer.
    std::uint64_t onTheirWay() const { return ended ? 0 : handed - reached; }
};

}  // namespace net
