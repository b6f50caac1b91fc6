#include "settings/PlacementCodec.h"

#include "settings/IniInteger.h"

#include <algorithm>
#include <array>

namespace settings {

namespace {

std::string sizedKey(std::string_view key, const ScreenMetrics& screen)
{
    return std::string(key) + "(" + std::to_string(screen.width) + "x" + std::to_string(screen.height) + ")";
}

// The key for this screen size wins; the plain key, which always holds the last saved value,
// stands in when that one is missing or empty.
std::string readSizedKey(const KeyReader& read, std::string_view key, const ScreenMetrics& screen)
{
    std::string value = read(sizedKey(key, screen));
    if (value.empty())
        value = read(key);
    return value;
}

// "%d,%d,%d,%d"; each number that is missing or no number takes its fallback.
std::array<int, 4> readFourNumbers(std::string_view text, const std::array<int, 4>& fallback)
{
    std::array<int, 4> out = fallback;
    for (std::size_t i = 0; i < out.size() && !text.empty(); ++i) {
        const std::size_t comma = text.find(',');
        if (const auto n = parseIniInteger(text.substr(0, comma)))
            out[i] = *n;
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return out;
}

std::string fourNumbers(int a, int b, int c, int d)
{
    return iniIntegerText(a) + "," + iniIntegerText(b) + "," + iniIntegerText(c) + "," + iniIntegerText(d);
}

int withinReach(int coordinate)
{
    return std::clamp(coordinate, -kFarthestPosition, kFarthestPosition);
}

int distance(int from, int to)
{
    return static_cast<int>(
        std::clamp<long long>(static_cast<long long>(to) - from, 0, 2 * static_cast<long long>(kFarthestPosition)));
}

RestoredShowState showStateOf(int showCmd)
{
    switch (showCmd) {
    case 2:
    case 6:
    case 7:
        return RestoredShowState::Minimized;
    case 3:
        return RestoredShowState::Maximized;
    default:
        return RestoredShowState::Normal;
    }
}

}  // namespace

KeyValues encodePlacement(const PlacementSnapshot& window, const ScreenMetrics& screen, bool visible)
{
    const std::string minMax =
        fourNumbers(window.minPosition.x, window.minPosition.y, window.maxPosition.x, window.maxPosition.y);
    const std::string normal =
        fourNumbers(window.normal.left, window.normal.top, window.normal.right, window.normal.bottom);
    return {
        {"FormVersion", "0"},
        {"Flags", iniIntegerText(window.flags)},
        {"ShowCmd", iniIntegerText(window.showCmd)},
        {"PixelsPerInch", iniIntegerText(screen.pixelsPerInch)},
        {sizedKey("MinMaxPos", screen), minMax},
        {"MinMaxPos", minMax},
        {sizedKey("NormPos", screen), normal},
        {"NormPos", normal},
        {"Visible", visible ? "1" : "0"},
    };
}

RestorePlan decodePlacement(const KeyReader& read, const ScreenMetrics& screen, const PlacementRect& current)
{
    RestorePlan plan;
    if (parseIniInteger(read("FormVersion")).value_or(0) < 0) {
        plan.restoreAnything = false;
        return plan;
    }
    // This window system takes no placement flags and no minimized or maximized positions, but
    // the keys are still read in their place so that one reader serves every platform.
    read("Flags");
    const bool minMaxFound = !readSizedKey(read, "MinMaxPos", screen).empty();
    const std::string normalText = readSizedKey(read, "NormPos", screen);
    const int pixelsPerInch = parseIniInteger(read("PixelsPerInch")).value_or(screen.pixelsPerInch);
    const int showCmd = parseIniInteger(read("ShowCmd")).value_or(1);

    const auto normal = readFourNumbers(normalText, {current.left, current.top, current.right, current.bottom});
    plan.movePosition = (minMaxFound || !normalText.empty()) && pixelsPerInch == screen.pixelsPerInch;
    plan.topLeft = {withinReach(normal[0]), withinReach(normal[1])};
    plan.outerSize = {distance(normal[0], normal[2]), distance(normal[1], normal[3])};
    plan.showState = showStateOf(showCmd);
    return plan;
}

PlacementSize restoredClientSize(PlacementSize outer, PlacementSize frame, PlacementSize smallest, PlacementSize area)
{
    const auto fit = [](int outerLength, int frameLength, int least, int room) {
        const long long inside = static_cast<long long>(std::min(outerLength, room)) - frameLength;
        return static_cast<int>(std::max<long long>(least, std::min<long long>(inside, room)));
    };
    return {fit(outer.width, frame.width, smallest.width, area.width),
            fit(outer.height, frame.height, smallest.height, area.height)};
}

}  // namespace settings
