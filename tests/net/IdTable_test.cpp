#include "net/IdTable.h"

#include <gtest/gtest.h>

namespace {

TEST(IdTable, FindsWhatIsInAndNothingThatLeft)
{
    net::IdTable<int> table;
    int a = 1, b = 2, c = 3;
    const std::uint64_t idA = table.add(&a);
    const std::uint64_t idB = table.add(&b);
    EXPECT_NE(idA, idB);
    EXPECT_EQ(table.find(idA), &a);
    EXPECT_EQ(table.find(idB), &b);

    table.remove(idA);
    EXPECT_EQ(table.find(idA), nullptr);
    // The slot is used again, under a new id: the old one still finds nothing.
    const std::uint64_t idC = table.add(&c);
    EXPECT_NE(idC, idA);
    EXPECT_EQ(table.find(idC), &c);
    EXPECT_EQ(table.find(idA), nullptr);
    EXPECT_EQ(table.size(), 2u);

    // A stale id taken out again changes nothing.
    table.remove(idA);
    EXPECT_EQ(table.find(idC), &c);
    EXPECT_EQ(table.size(), 2u);
}

TEST(IdTable, IdsThatWereNeverHandedOutFindNothing)
{
    net::IdTable<int> table;
    int a = 1;
    table.add(&a);
    for (const std::uint64_t id : {std::uint64_t{0}, std::uint64_t{1}, (std::uint64_t{1} << 32) | 7u, ~std::uint64_t{0}})
        EXPECT_EQ(table.find(id), nullptr) << id;
}

}  // namespace
