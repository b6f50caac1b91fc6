/*
 * Checks how the reconnect interval and the keep-alive flag pass between INI text and
 * ConnectionChoices. The parameterised cases parse a text and load section client1 from it; the
 * other test goes the opposite way, turning choices into entries, applying them to a document and
 * comparing the serialized text exactly. Its middle steps share one document, so their order
 * matters: the defaults have to be applied after other values were stored.
 */
#include "settings/ConnectionChoices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using settings::ConnectionChoices;

// The braces in expected give reconnectSeconds first, then keepAlive, so {2, true} matches
// reconnect=2 with keepalive=1.
struct LoadCase {
    const char* file;
    ConnectionChoices expected;
};

class ConnectionChoicesLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(ConnectionChoicesLoad, readsWhatTheMenuOffersAndNothingElse)
{
    const settings::IniDocument file = settings::IniDocument::parse(GetParam().file);
    const ConnectionChoices read = settings::loadConnectionChoices(&file, "client1");
    EXPECT_EQ(read.reconnectSeconds, GetParam().expected.reconnectSeconds) << GetParam().file;
    EXPECT_EQ(read.keepAlive, GetParam().expected.keepAlive) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConnectionChoicesLoad,
    testing::Values(LoadCase{"", {0, false}}, LoadCase{"[client1]\r\nreconnect=1\r\n", {1, false}},
                    LoadCase{"[client1]\r\nreconnect=2\r\nkeepalive=1\r\n", {2, true}},
                    LoadCase{"[client1]\r\nreconnect=5\r\n", {5, false}},
                    // Hand edits that name no interval of the menu, and another section's choices.
                    LoadCase{"[client1]\r\nreconnect=3\r\nkeepalive=yes\r\n", {0, false}},
                    LoadCase{"[client1]\r\nreconnect=1s\r\n", {0, false}},
                    LoadCase{"[client1]\r\nreconnect=-1\r\n", {0, false}},
                    LoadCase{"[client2]\r\nreconnect=5\r\nkeepalive=1\r\n", {0, false}}));

TEST(ConnectionChoices, aChoiceAtItsDefaultIsWrittenOnlyOverAStoredOne)
{
    settings::IniDocument untouched = settings::IniDocument::parse("[client1]\r\nip=board\r\n");
    // The braces {} stand for default choices. Neither key is stored yet, so the text must come
    // back without reconnect=0 or keepalive=0.
    settings::applyEntries(untouched, settings::connectionChoiceEntries("client1", {}));
    EXPECT_EQ(untouched.serialize(), "[client1]\r\nip=board\r\n");

    settings::IniDocument chosen = settings::IniDocument::parse("[client1]\r\nip=board\r\n");
    settings::applyEntries(chosen, settings::connectionChoiceEntries("client1", {5, true}));
    EXPECT_EQ(chosen.serialize(), "[client1]\r\nip=board\r\nreconnect=5\r\nkeepalive=1\r\n");

    // Taken back: the stored values become the defaults again.
    settings::applyEntries(chosen, settings::connectionChoiceEntries("client1", {}));
    // Both keys stay and now hold 0. Skipping defaults here as well would leave the old 5 and 1 in
    // force at the next load.
    EXPECT_EQ(chosen.serialize(), "[client1]\r\nip=board\r\nreconnect=0\r\nkeepalive=0\r\n");
    const ConnectionChoices back = settings::loadConnectionChoices(&chosen, "client1");
    EXPECT_EQ(back.reconnectSeconds, 0);
    EXPECT_FALSE(back.keepAlive);

    settings::IniDocument server = settings::IniDocument::parse("[server]\r\nport=5000\r\n");
    settings::applyEntries(server, {settings::keepAliveEntry("server", true)});
    EXPECT_EQ(server.serialize(), "[server]\r\nport=5000\r\nkeepalive=1\r\n");
}

}  // namespace
