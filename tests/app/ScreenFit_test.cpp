#include "app/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

using app::ScreenArea;
using app::ScreenPoint;

TEST(FitIntoArea, MovesUpAndLeftUntilTheWindowFitsNeverResizing)
{
    // A 1280 x 1024 screen whose top 30 pixels a panel takes; the window is 545 x 568.
    const ScreenArea area{0, 30, 1280, 994};
    struct Case {
        const char* what;
        ScreenPoint wanted;
        ScreenPoint expected;
    };
    const Case cases[] = {
        {"fits where it is", {224, 106}, {224, 106}},
        {"past the right edge", {1000, 106}, {735, 106}},
        {"past the bottom edge", {224, 700}, {224, 456}},
        {"past both", {1200, 1000}, {735, 456}},
        {"above the area: caption under the panel", {224, 0}, {224, 30}},
        {"left of the screen", {-300, 106}, {0, 106}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::fitIntoArea(c.wanted, 545, 568, area), c.expected) << c.what;
}

TEST(FitIntoArea, LargerThanTheAreaGoesToItsTopLeft)
{
    // The window at scale 2 (1090 x 1136) on a 1280 x 1024 screen: taller than it can be shown.
    EXPECT_EQ(app::fitIntoArea({448, 212}, 1090, 1136, {0, 0, 1280, 1024}), (ScreenPoint{190, 0}));
    // Wider and taller, on a second screen to the right of the first.
    EXPECT_EQ(app::fitIntoArea({1500, 300}, 1090, 1136, {1280, 0, 800, 600}), (ScreenPoint{1280, 0}));
}

TEST(ScaledRect, EdgesThatMeetStillMeet)
{
    // GroupBox1 above GroupBox2 in the layout; txtSend1 above mClient1, left and right aligned.
    for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
        const ScreenArea upper = app::scaledRect({0, 201, 537, 161}, scale);
        const ScreenArea lower = app::scaledRect({0, 362, 537, 161}, scale);
        EXPECT_EQ(upper.y + upper.height, lower.y) << scale;
        const ScreenArea send = app::scaledRect({40, 48, 449, 21}, scale);
        const ScreenArea pane = app::scaledRect({40, 72, 449, 81}, scale);
        EXPECT_EQ(send.x, pane.x) << scale;
        EXPECT_EQ(send.x + send.width, pane.x + pane.width) << scale;
    }
}

TEST(ScaledRect, RoundsEachEdge)
{
    const ScreenArea r = app::scaledRect({1, 48, 535, 152}, 1.25);
    // Left 1.25 -> 1, right 536 * 1.25 = 670, top 60, bottom 200 * 1.25 = 250.
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.width, 669);
    EXPECT_EQ(r.y, 60);
    EXPECT_EQ(r.height, 190);
    EXPECT_EQ(app::scaledLength(11, 1.5), 17);
    EXPECT_EQ(app::scaledLength(545, 1.5), 818);
    EXPECT_EQ(app::scaledLength(568, 1.0), 568);
}

}  // namespace

TEST(FittingScale, TheAskedScaleUnlessTheWindowWouldNotFit)
{
    // The 545 x 568 layout with a frame allowance of 16 x 48.
    struct Case {
        const char* what;
        double asked;
        ScreenArea area;
        double expected;
    };
    const Case cases[] = {
        {"fits at 2 on a tall screen", 2.0, {0, 0, 2560, 1440}, 2.0},
        {"1920 x 1080 at 2: largest eighth that fits", 2.0, {0, 0, 1920, 1080}, 1.75},
        {"1920 x 1080 less a panel", 2.0, {0, 32, 1920, 1048}, 1.75},
        {"1280 x 1024 at 2", 2.0, {0, 0, 1280, 1024}, 1.625},
        {"1024 x 768 at 2", 2.0, {0, 0, 1024, 768}, 1.25},
        {"1024 x 768 at 1.25 fits", 1.25, {0, 0, 1024, 768}, 1.25},
        {"800 x 600: never below 1", 1.5, {0, 0, 800, 600}, 1.0},
        {"a screen smaller than the layout at 1", 1.0, {0, 0, 640, 480}, 1.0},
        {"no scaling asked", 1.0, {0, 0, 1920, 1080}, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::fittingScale(c.asked, 545, 568, c.area), c.expected) << c.what;
}

TEST(ScaledFontPixels, RoundedDownSoCaptionsNeverOutgrowTheirControls)
{
    const std::pair<double, int> cases[] = {{1.0, 11}, {1.25, 13}, {1.5, 16}, {1.625, 17}, {1.75, 19}, {2.0, 22}};
    for (const auto& [scale, pixels] : cases)
        EXPECT_EQ(app::scaledFontPixels(11, scale), pixels) << scale;
}

TEST(GrownRect, EachEdgeMovesByItsShareAndSharedEdgesStillMeet)
{
    // The "TCP" page's three stacked containers, sharing 100 more pixels of height a third each.
    const ScreenArea panel = app::grownRect({0, 0, 537, 201}, {0, 0, 1, 1.0 / 3}, 50, 100);
    const ScreenArea group1 = app::grownRect({0, 201, 537, 161}, {0, 1.0 / 3, 1, 2.0 / 3}, 50, 100);
    const ScreenArea group2 = app::grownRect({0, 362, 537, 161}, {0, 2.0 / 3, 1, 1}, 50, 100);
    EXPECT_EQ(panel.y + panel.height, group1.y);
    EXPECT_EQ(group1.y + group1.height, group2.y);
    EXPECT_EQ(group2.y + group2.height, 523 + 100);
    EXPECT_EQ(panel.height + group1.height + group2.height, 201 + 161 + 161 + 100);
    EXPECT_EQ(panel.width, 587);
    // A button kept at the right: it moves, its size stays; a label stays altogether.
    const ScreenArea button = app::grownRect({470, 3, 63, 21}, {1, 0, 1, 0}, 50, 100);
    EXPECT_EQ(button.x, 520);
    EXPECT_EQ(button.width, 63);
    EXPECT_EQ(button.y, 3);
    const ScreenArea label = app::grownRect({8, 16, 19, 13}, {}, 50, 100);
    EXPECT_EQ(label.x, 8);
    EXPECT_EQ(label.width, 19);
    // Not grown: as laid out.
    const ScreenArea pane = app::grownRect({40, 72, 449, 81}, {0, 0, 1, 1}, 0, 0);
    EXPECT_EQ(pane.x, 40);
    EXPECT_EQ(pane.y, 72);
    EXPECT_EQ(pane.width, 449);
    EXPECT_EQ(pane.height, 81);
}
