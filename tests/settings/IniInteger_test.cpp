/*
 * Runs a table of texts through parseIniInteger and checks that each gives its exact int or no
 * value at all.
 */
#include "settings/IniInteger.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseIniInteger, DecimalAndHexOrNothing)
{
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // Blanks and one sign are accepted; -2147483648 is spelled -2147483647 - 1 because 2147483648
    // does not fit an int literal.
    const Case cases[] = {
        {"0", 0},          {"96", 96},         {"-1", -1},           {"+7", 7},
        {" 12 ", 12},      {"0x10", 16},       {"0XfF", 255},        {"-0x10", -16},
        {"", std::nullopt}, {"-", std::nullopt}, {"0x", std::nullopt}, {"12abc", std::nullopt},
        {"1.5", std::nullopt}, {"abc", std::nullopt}, {"--1", std::nullopt}, {"0x-5", std::nullopt},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::parseIniInteger(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
