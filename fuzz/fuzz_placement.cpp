// The window placement keys. Properties: any text in any key decodes without harm; a negative
// "FormVersion" restores nothing; a position is restored only at the same pixels per inch; what
// is encoded decodes to the same position (within reach) and show state, from the sized keys or
// the plain ones, and never to a negative size.
#include "FuzzCheck.h"
#include "settings/IniInteger.h"
#include "settings/PlacementCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

int takeInt(const std::uint8_t*& data, std::size_t& size)
{
    std::int32_t v = 0;
    const std::size_t n = std::min<std::size_t>(4, size);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const settings::ScreenMetrics screen{1024, 768, 96};
    const settings::PlacementRect current{224, 106, 224 + 545, 106 + 568};

    // Arbitrary key texts: "key=value" lines of the input.
    std::map<std::string, std::string> keys;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (const std::size_t eq = line.find('='); eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
        at = end + 1;
    }
    auto reader = [&keys](std::string_view key) {
        const auto it = keys.find(std::string(key));
        return it == keys.end() ? std::string() : it->second;
    };
    const settings::RestorePlan plan = settings::decodePlacement(reader, screen, current);
    const auto version = settings::parseIniInteger(reader("FormVersion"));
    if (version && *version < 0)
        FUZZ_CHECK(!plan.restoreAnything && !plan.movePosition);
    const auto ppi = settings::parseIniInteger(reader("PixelsPerInch"));
    if (ppi && *ppi != screen.pixelsPerInch)
        FUZZ_CHECK(!plan.movePosition);

    // A placement written then read.
    const std::uint8_t* p = data;
    std::size_t left = size;
    settings::PlacementSnapshot window;
    window.normal.left = takeInt(p, left);
    window.normal.top = takeInt(p, left);
    window.normal.right = takeInt(p, left);
    window.normal.bottom = takeInt(p, left);
    window.showCmd = (takeInt(p, left) & 1) ? 2 : 1;
    const bool sizedOnly = left > 0 && (*p & 1);
    std::map<std::string, std::string> saved;
    for (const auto& [key, value] : settings::encodePlacement(window, screen, false)) {
        // Either the sized keys or the plain ones alone must do.
        const bool sized = key.find('(') != std::string::npos;
        if (key.rfind("NormPos", 0) == 0 || key.rfind("MinMaxPos", 0) == 0) {
            if (sized != sizedOnly)
                continue;
        }
        saved[key] = value;
    }
    auto savedReader = [&saved](std::string_view key) {
        const auto it = saved.find(std::string(key));
        return it == saved.end() ? std::string() : it->second;
    };
    const settings::RestorePlan back = settings::decodePlacement(savedReader, screen, current);
    FUZZ_CHECK(back.restoreAnything && back.movePosition);
    // Within reach as it was; beyond, at the edge of the reach.
    const auto reached = [](int position) {
        return std::min(std::max(position, -settings::kFarthestPosition), settings::kFarthestPosition);
    };
    FUZZ_CHECK(back.topLeft.x == reached(window.normal.left) && back.topLeft.y == reached(window.normal.top));
    FUZZ_CHECK(back.outerSize.width >= 0 && back.outerSize.height >= 0);
    FUZZ_CHECK((back.showState == settings::RestoredShowState::Minimized) == (window.showCmd == 2));
    return 0;
}
