/*
 * Checks how a window placement becomes INI keys and how those keys become a plan for restoring
 * it. Encoding yields an ordered list of pairs; decoding pulls keys one at a time through a reader
 * callback, which Section backs with a map and a log of the keys asked for. The decoder also gets
 * the current screen and window rectangle, and the latter fills in for stored numbers that are
 * missing. A last step turns the planned outer size into a client size that fits the screen.
 */
#include "settings/PlacementCodec.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

using namespace settings;

// Width, height and pixels per inch. The first two form the suffix of the sized keys, as in
// NormPos(1024x768); the third is compared with the stored PixelsPerInch.
const ScreenMetrics kScreen{1024, 768, 96};
// Left, top, right and bottom, not a width and height: 769 - 224 = 545 wide and 674 - 106 = 568
// high. Changing it alters the expected results wherever a case leaves numbers out.
const PlacementRect kCurrent{224, 106, 769, 674};

// The section as a map, remembering which keys were read in which order.
struct Section {
    std::map<std::string, std::string> keys;
    // Keys that are not found are logged as well, which is how a test sees the fallback from a
    // sized key to the plain one.
    std::vector<std::string> reads;

    KeyReader reader()
    {
        // The callback holds a pointer to this Section, so the Section must stay alive and in
        // place for as long as the reader is used. A missing key is answered with an empty string
        // and thus looks the same to the decoder as a key stored without a value.
        return [this](std::string_view key) {
            reads.emplace_back(key);
            const auto it = keys.find(std::string(key));
            return it == keys.end() ? std::string() : it->second;
        };
    }
    RestorePlan decode(const ScreenMetrics& screen = kScreen) { return decodePlacement(reader(), screen, kCurrent); }
};

TEST(EncodePlacement, WritesTheKeysInOrderAndFormat)
{
    PlacementSnapshot window;
    window.flags = 0;
    window.showCmd = 2;
    window.minPosition = {-1, -1};
    window.maxPosition = {-1, -1};
    window.normal = {300, 200, 845, 768};
    const KeyValues expected = {
        {"FormVersion", "0"},
        {"Flags", "0"},
        {"ShowCmd", "2"},
        {"PixelsPerInch", "120"},
        {"MinMaxPos(1920x1080)", "-1,-1,-1,-1"},
        {"MinMaxPos", "-1,-1,-1,-1"},
        {"NormPos(1920x1080)", "300,200,845,768"},
        {"NormPos", "300,200,845,768"},
        {"Visible", "0"},
    };
    EXPECT_EQ(encodePlacement(window, {1920, 1080, 120}, false), expected);
    // Visible comes last in the list, so back() picks out the one entry that the final argument
    // controls.
    EXPECT_EQ(encodePlacement(window, {1920, 1080, 120}, true).back(), (std::pair<std::string, std::string>{"Visible", "1"}));
}

TEST(DecodePlacement, ReadsInItsOrderTheSizedKeyFirst)
{
    // With the sized keys present, the plain MinMaxPos and NormPos must not be asked for at all.
    Section sizedFound{{{"MinMaxPos(1024x768)", "-1,-1,-1,-1"}, {"NormPos(1024x768)", "1,2,3,4"}}, {}};
    sizedFound.decode();
    EXPECT_EQ(sizedFound.reads, (std::vector<std::string>{"FormVersion", "Flags", "MinMaxPos(1024x768)",
                                                          "NormPos(1024x768)", "PixelsPerInch", "ShowCmd"}));
    Section nothing;
    nothing.decode();
    EXPECT_EQ(nothing.reads,
              (std::vector<std::string>{"FormVersion", "Flags", "MinMaxPos(1024x768)", "MinMaxPos",
                                        "NormPos(1024x768)", "NormPos", "PixelsPerInch", "ShowCmd"}));
}

TEST(DecodePlacement, VersionBelowZeroRestoresNothingAndReadsNoFurther)
{
    // NormPos and ShowCmd hold usable values here, so the plan stays at its defaults because of
    // the version alone, not for lack of data.
    Section s{{{"FormVersion", "-1"}, {"NormPos", "10,20,0,0"}, {"ShowCmd", "2"}}, {}};
    const RestorePlan plan = s.decode();
    EXPECT_FALSE(plan.restoreAnything);
    EXPECT_FALSE(plan.movePosition);
    EXPECT_EQ(plan.showState, RestoredShowState::Normal);
    EXPECT_EQ(s.reads, std::vector<std::string>{"FormVersion"});
}

// The coordinates x and y are compared only if moves is true. In the case where pixels per inch
// differ, the 10 and 20 are therefore never checked.
struct PositionCase {
    const char* what;
    std::map<std::string, std::string> keys;
    bool moves;
    int x;
    int y;
};

// A failing case shows as text: its keys and what it expects.
void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.what << ": " << ::testing::PrintToString(c.keys);
    if (c.moves)
        *os << " moves to " << c.x << "," << c.y;
    else
        *os << " does not move";
}

TEST(DecodePlacement, PositionRules)
{
    const PositionCase cases[] = {
        {"nothing stored", {}, false, 224, 106},
        {"plain key", {{"NormPos", "10,20,555,588"}}, true, 10, 20},
        {"this screen's key wins", {{"NormPos(1024x768)", "30,40,0,0"}, {"NormPos", "10,20,0,0"}}, true, 30, 40},
        {"an empty screen key gives way", {{"NormPos(1024x768)", ""}, {"NormPos", "10,20,0,0"}}, true, 10, 20},
        {"another screen's key is not used", {{"NormPos(800x600)", "30,40,0,0"}, {"NormPos", "10,20,0,0"}}, true, 10, 20},
        {"pixels per inch match", {{"NormPos", "10,20,0,0"}, {"PixelsPerInch", "96"}}, true, 10, 20},
        {"pixels per inch differ", {{"NormPos", "10,20,0,0"}, {"PixelsPerInch", "120"}}, false, 10, 20},
        {"pixels per inch no number: counts as missing", {{"NormPos", "10,20,0,0"}, {"PixelsPerInch", "x"}}, true, 10, 20},
        {"hexadecimal numbers", {{"NormPos", "0x20,0x10,0,0"}}, true, 32, 16},
        {"missing or bad numbers keep the current ones", {{"NormPos", "x,50"}}, true, 224, 50},
        {"only the min/max key: the window stays where it is", {{"MinMaxPos", "-1,-1,-1,-1"}}, true, 224, 106},
        {"version not a number counts as 0", {{"FormVersion", "new"}, {"NormPos", "10,20,0,0"}}, true, 10, 20},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        Section s{c.keys, {}};
        const RestorePlan plan = s.decode();
        // True even with no keys stored: a missing FormVersion does not block restoring, unlike a
        // negative one. Whether the position moves is decided separately.
        EXPECT_TRUE(plan.restoreAnything);
        EXPECT_EQ(plan.movePosition, c.moves);
        if (c.moves) {
            EXPECT_EQ(plan.topLeft.x, c.x);
            EXPECT_EQ(plan.topLeft.y, c.y);
        }
    }
}

TEST(DecodePlacement, ShowState)
{
    // Numbers outside the minimized and maximized groups, text that is no number and an empty
    // value all end as Normal, so a damaged entry cannot leave the window in an unexpected state.
    const std::pair<const char*, RestoredShowState> cases[] = {
        {"1", RestoredShowState::Normal},    {"5", RestoredShowState::Normal},    {"9", RestoredShowState::Normal},
        {"2", RestoredShowState::Minimized}, {"6", RestoredShowState::Minimized}, {"7", RestoredShowState::Minimized},
        {"3", RestoredShowState::Maximized}, {"4", RestoredShowState::Normal},    {"0", RestoredShowState::Normal},
        {"x", RestoredShowState::Normal},    {"", RestoredShowState::Normal},
    };
    for (const auto& [text, state] : cases) {
        Section s{{{"ShowCmd", text}}, {}};
        EXPECT_EQ(s.decode().showState, state) << '"' << text << '"';
    }
    // The show state applies even where the position does not.
    Section otherDpi{{{"ShowCmd", "2"}, {"PixelsPerInch", "144"}, {"NormPos", "1,2,3,4"}}, {}};
    const RestorePlan plan = otherDpi.decode();
    EXPECT_FALSE(plan.movePosition);
    EXPECT_EQ(plan.showState, RestoredShowState::Minimized);
}

TEST(DecodePlacement, ReadsBackWhatWasSaved)
{
    PlacementSnapshot window;
    window.normal = {412, 87, 957, 655};
    Section s;
    // The pairs go through a map and lose their order, which does no harm because the decoder
    // looks keys up by name.
    for (const auto& [key, value] : encodePlacement(window, kScreen, false))
        s.keys[key] = value;
    const RestorePlan plan = s.decode();
    EXPECT_TRUE(plan.movePosition);
    EXPECT_EQ(plan.topLeft.x, 412);
    EXPECT_EQ(plan.topLeft.y, 87);
    // The size is derived from the stored corners: 957 - 412 = 545 and 655 - 87 = 568.
    EXPECT_EQ(plan.outerSize, (PlacementSize{545, 568}));
    EXPECT_EQ(plan.showState, RestoredShowState::Normal);
}

TEST(DecodePlacement, TheSizeIsTheStoredRectanglesOrTheCurrentOne)
{
    // The current outer rectangle is 545 x 568.
    const std::pair<std::map<std::string, std::string>, PlacementSize> cases[] = {
        {{{"NormPos", "10,20,810,620"}}, {800, 600}},
        {{{"NormPos", "10,20"}}, {224 + 545 - 10, 106 + 568 - 20}},  // right and bottom stay where they are
        {{}, {545, 568}},
        // Nonsense from a file edited by hand: no size, or at most twice the farthest position.
        {{{"NormPos", "10,20,5,8"}}, {0, 0}},
        {{{"NormPos", "-2147483648,-2147483648,2147483647,2147483647"}}, {33554432, 33554432}},
    };
    for (const auto& [keys, size] : cases) {
        Section s{keys, {}};
        EXPECT_EQ(s.decode().outerSize, size) << ::testing::PrintToString(keys);
    }
}

TEST(RestoredClientSize, TheStoredOuterSizeWithinTheScreenNeverBelowTheSmallest)
{
    struct Case {
        const char* what;
        PlacementSize outer;
        PlacementSize frame;
        PlacementSize expected;
    };
    // The smallest client size is 545 x 568, the screen's available area 1280 x 994.
    const Case cases[] = {
        {"as stored, without a frame", {800, 700}, {0, 0}, {800, 700}},
        {"as stored, inside its frame", {816, 739}, {16, 39}, {800, 700}},
        {"written before the window could grow: the layout's size", {561, 607}, {16, 39}, {545, 568}},
        {"smaller than the layout's", {300, 200}, {16, 39}, {545, 568}},
        {"larger than the screen: the screen's, frame and all", {3000, 2000}, {16, 39}, {1264, 955}},
        {"nonsense from a hand-edited file", {-5, -9}, {0, 0}, {545, 568}},
    };
    for (const Case& c : cases) {
        // The last two arguments are the smallest client size and the available screen area; the
        // first is a size without a frame, the second has to hold the frame as well.
        const PlacementSize got = restoredClientSize(c.outer, c.frame, {545, 568}, {1280, 994});
        EXPECT_EQ(got, c.expected) << c.what << ": " << got.width << " x " << got.height;
    }
}

}  // namespace
