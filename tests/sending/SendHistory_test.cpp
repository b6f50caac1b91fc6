/*
 * Checks a list of sent texts that can be walked in both directions. older() is given the text now
 * in the field, keeps it when a walk begins, and newer() hands it back after the newest entry;
 * both give no value when there is nowhere further to go. Recording a text ends the walk.
 */
#include "sending/SendHistory.h"

#include <gtest/gtest.h>

using sending::SendHistory;

TEST(SendHistory, WalksBackAndForthAndBringsBackWhatWasTyped)
{
    SendHistory history;
    EXPECT_EQ(history.older("typed"), std::nullopt);
    for (const char* text : {"time", "who", "who", "exit"})
        history.record(text);
    EXPECT_EQ(history.texts(), (std::vector<std::string>{"time", "who", "exit"}));  // no repeat in a row
    EXPECT_EQ(history.older("half typ"), "exit");
    EXPECT_EQ(history.older("exit"), "who");
    EXPECT_EQ(history.older("who"), "time");
    EXPECT_EQ(history.older("time"), std::nullopt);  // the oldest stays
    EXPECT_EQ(history.newer(), "who");
    EXPECT_EQ(history.newer(), "exit");
    EXPECT_EQ(history.newer(), "half typ");  // past the newest
    EXPECT_EQ(history.newer(), std::nullopt);
    // A send ends the walk: the next step back starts from the newest again.
    EXPECT_EQ(history.older(""), "exit");
    history.record("time");
    EXPECT_EQ(history.older("x"), "time");
}

TEST(SendHistory, KeepsTheLastHundred)
{
    SendHistory history;
    for (int i = 0; i < 250; ++i)
        history.record("t" + std::to_string(i));
    const auto texts = history.texts();
    ASSERT_EQ(texts.size(), 100u);
    // Of t0 to t249 the first 150 have dropped out, oldest first.
    EXPECT_EQ(texts.front(), "t150");
    EXPECT_EQ(texts.back(), "t249");
    SendHistory restored;
    restored.setTexts(texts);
    EXPECT_EQ(restored.texts(), texts);
    EXPECT_EQ(restored.older(""), "t249");
}
