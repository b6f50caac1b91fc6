// The queue gives back every byte once, in the order given, however appends and partial writes
// interleave and its storage is moved as it grows.
#include "net/SendQueue.h"

#include <gtest/gtest.h>

#include <string>

TEST(SendQueue, GivesBackEveryByteInOrderAcrossGrowthAndPartialWrites)
{
    net::SendQueue queue;
    std::string given;
    std::string written;
    unsigned seed = 12345;
    auto next = [&seed](unsigned below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int step = 0; step < 2000; ++step) {
        std::string piece(next(5000), '\0');
        for (char& c : piece)
            c = static_cast<char>(given.size() + (&c - piece.data()));
        given += piece;
        queue.append(piece);
        // The connection takes some of what waits, at times none.
        const std::size_t taken = queue.pending().size() == 0 ? 0 : next(static_cast<unsigned>(queue.pending().size()) + 1);
        written.append(queue.pending().substr(0, taken));
        queue.consume(taken);
        ASSERT_EQ(queue.size(), given.size() - written.size());
    }
    while (!queue.empty()) {
        written.append(queue.pending());
        queue.consume(queue.pending().size());
    }
    EXPECT_EQ(written, given);
}
