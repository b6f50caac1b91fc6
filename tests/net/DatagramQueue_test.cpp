#include "net/DatagramQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using net::DatagramQueue;

DatagramQueue::Batch batchOf(const std::vector<std::string>& payloads)
{
    DatagramQueue::Batch batch;
    for (const std::string& p : payloads)
        batch.add(p, {net::IpAddress::ipv4(0x7F000001), 5000});
    return batch;
}

// Everything the other side takes, as text: payloads, and "-N" for N datagrams lost.
std::vector<std::string> takeAll(DatagramQueue& queue)
{
    std::vector<std::string> seen;
    DatagramQueue::Batch batch;
    while (queue.take(batch)) {
        for (const auto& e : batch.entries)
            seen.push_back(e.dropped != 0 ? "-" + std::to_string(e.dropped) : std::string(batch.payload(e)));
    }
    return seen;
}

TEST(DatagramQueue, HandsOverInArrivalOrderAndWakesOnlyWhenItWasEmpty)
{
    DatagramQueue queue(1 << 20);
    EXPECT_TRUE(queue.push(batchOf({"a", "b"})));
    EXPECT_FALSE(queue.push(batchOf({"c"})));
    EXPECT_EQ(takeAll(queue), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(queue.push(batchOf({"d"})));
}

TEST(DatagramQueue, WhatDoesNotFitIsCountedWhereItWasLost)
{
    // Room for two of these and their bookkeeping, not three.
    const std::string big(400, 'x');
    DatagramQueue queue(2 * (400 + sizeof(DatagramQueue::Entry)) + 2 * sizeof(DatagramQueue::Entry));
    EXPECT_TRUE(queue.push(batchOf({big, big, big, big})));
    DatagramQueue::Batch first;
    ASSERT_TRUE(queue.take(first));
    EXPECT_EQ(first.entries.size(), 2u);
    // Room again: the loss comes first, then what followed it.
    EXPECT_TRUE(queue.push(batchOf({"after"})));
    EXPECT_EQ(takeAll(queue), (std::vector<std::string>{"-2", "after"}));
}

TEST(DatagramQueue, ALossIsReportedEvenWhenNothingFollows)
{
    DatagramQueue queue(100);
    EXPECT_TRUE(queue.push(batchOf({std::string(50, 'x')})));
    EXPECT_EQ(takeAll(queue).size(), 1u);
    // The queue is empty and the next datagram does not fit: the other side is woken for the loss.
    EXPECT_TRUE(queue.push(batchOf({std::string(200, 'y')})));
    EXPECT_EQ(takeAll(queue), (std::vector<std::string>{"-1"}));
}

TEST(DatagramQueue, LossesSeenByTheReaderKeepTheirPlace)
{
    DatagramQueue queue(1 << 20);
    DatagramQueue::Batch batch = batchOf({"a"});
    batch.addDropped(3);
    batch.add("b", {net::IpAddress::ipv4(1), 2});
    queue.push(std::move(batch));
    EXPECT_EQ(takeAll(queue), (std::vector<std::string>{"a", "-3", "b"}));
}

TEST(DatagramQueue, ClearForgetsQueuedAndCounted)
{
    DatagramQueue queue(100);
    queue.push(batchOf({std::string(60, 'x'), std::string(60, 'y')}));
    queue.clear();
    EXPECT_EQ(takeAll(queue), std::vector<std::string>{});
    EXPECT_EQ(queue.queuedCost(), 0u);
}

}  // namespace
