// When a client tries which address of a name: RFC 8305's order, told as scripts of what happens
// to the attempts and what the race asks for next.
#include "net/ConnectRace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A script: "next" asks for the address to try, "begun" and "cannot" tell how that went, "failed"
// ends a pending attempt without a connection. Each step's answer is written down as it comes:
// "0" the address to try, "-" none left, "wait" the delay starts, "still" nothing to do, "over"
// every address has failed.
std::vector<std::string> run(std::size_t addresses, const std::vector<std::string>& steps)
{
    net::ConnectRace race(addresses);
    std::vector<std::string> answers;
    for (const std::string& step : steps) {
        if (step == "next") {
            const auto index = race.next();
            answers.push_back(index ? std::to_string(*index) : "-");
        } else if (step == "begun") {
            answers.push_back(race.begun() ? "wait" : "still");
        } else if (step == "cannot") {
            answers.push_back(race.failedToBegin() ? "over" : "still");
        } else if (step == "failed") {
            answers.push_back(race.failed() ? "over" : "still");
        }
    }
    return answers;
}

struct Script {
    const char* what;
    std::size_t addresses;
    std::vector<std::string> steps;
    std::vector<std::string> answers;
};

TEST(ConnectRace, TriesEachAddressInTurnAndFailsOnlyWhenAllHave)
{
    const Script scripts[] = {
        {"one address, it fails: over at once", 1, {"next", "begun", "failed"}, {"0", "still", "over"}},
        {"one address that cannot be tried", 1, {"next", "cannot"}, {"0", "over"}},
        {"the first refuses: the second at once, and its failure ends it",
         2,
         {"next", "begun", "failed", "next", "begun", "failed"},
         {"0", "wait", "still", "1", "still", "over"}},
        {"the first hangs: after the delay the second, and both pending",
         3,
         {"next", "begun", "next", "begun", "next", "begun", "next"},
         {"0", "wait", "1", "wait", "2", "still", "-"}},
        {"a late failure of the first, the second still pending: not over",
         2,
         {"next", "begun", "next", "begun", "failed", "next", "failed"},
         {"0", "wait", "1", "still", "still", "-", "over"}},
        {"an address that cannot be tried passes to the next at once",
         3,
         {"next", "cannot", "next", "begun", "failed", "next", "cannot"},
         {"0", "still", "1", "wait", "still", "2", "over"}},
        {"the last cannot be tried while one is pending: not over until it ends",
         2,
         {"next", "begun", "next", "cannot", "next", "failed"},
         {"0", "wait", "1", "still", "-", "over"}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(run(s.addresses, s.steps), s.answers);
    }
}

}  // namespace
