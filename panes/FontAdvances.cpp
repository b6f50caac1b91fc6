/*
 * Measures fonts for the panes in whole 64ths of a pixel, so that sums of advances are exact
 * integers. Fonts are chosen and shrunk by measuring them through paneFont(), the same form that
 * is painted, and wrapMetricsFor() then fills the byte table for wrapping. Characters beyond that
 * table are measured on demand by the cache.
 */
#include "panes/FontAdvances.h"

#include "panes/ByteGlyphs.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>

namespace panes {
namespace {
constexpr int kUnitsPerPixel = 64;
constexpr int kTabColumns = 8;

std::int32_t units(qreal pixels)
{
    return static_cast<std::int32_t>(std::lround(pixels * kUnitsPerPixel));
}
}  // namespace

namespace {

QFont ofSize(QFont font, const QFont& sized)
{
    // A QFont is sized in pixels or in points, and pixelSize() is -1 for the latter, so whichever
    // was set is copied.
    if (sized.pixelSize() > 0)
        font.setPixelSize(sized.pixelSize());
    else
        font.setPointSizeF(sized.pointSizeF());
    return font;
}

bool printableAsciiAllOneWidth(const QFont& font)
{
    const QFontMetricsF metrics(paneFont(font));
    const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char c = ' '; c < 0x7F; ++c) {
        if (metrics.horizontalAdvance(QLatin1Char(c)) != width)
            return false;
    }
    return width > 0;
}

}  // namespace

QFont fixedPitchFont(const QFont& sized)
{
    const QFont system = ofSize(QFontDatabase::systemFont(QFontDatabase::FixedFont), sized);
    if (printableAsciiAllOneWidth(system))
        return system;
    // Qt substitutes another face for a family that is not installed, so each candidate is judged
    // by its measured widths and not by its name.
    for (const char* family : {"Consolas", "Courier New", "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
                               "Cousine", "Courier"}) {
        QFont candidate(QString::fromLatin1(family));
        candidate.setStyleHint(QFont::Monospace);
        candidate = ofSize(candidate, sized);
        if (printableAsciiAllOneWidth(candidate))
            return candidate;
    }
    return system;
}

QFont fittingColumns(QFont font, std::size_t columns, int width)
{
    constexpr int kSmallestPixels = 6;
    if (width <= 0)
        return font;
    const auto fits = [&] {
        const qreal advance = QFontMetricsF(paneFont(font)).horizontalAdvance(QLatin1Char('0'));
        // The same rounded units as the wrapping, in 64 bits against overflow: an advance of 6.61
        // is 423 units, so 66 columns take 27918 and fit 437 pixels (27968) but not 436 (27904).
        return static_cast<std::int64_t>(units(advance)) * static_cast<std::int64_t>(columns) <=
               static_cast<std::int64_t>(width) * kUnitsPerPixel;
    };
    // QFontInfo gives a pixel size even for a font set in points. The font stays untouched if it
    // already fits, and at 6 pixels the loop ends whether it fits or not.
    for (int pixels = QFontInfo(font).pixelSize(); pixels > kSmallestPixels && !fits();)
        font.setPixelSize(--pixels);
    return font;
}

QFont paneFont(const QFont& font)
{
    QFont plain = font;
    plain.setKerning(false);
    plain.setStyleStrategy(QFont::StyleStrategy(plain.styleStrategy() | QFont::PreferNoShaping));
    return plain;
}

WrapMetrics wrapMetricsFor(const QFont& font, int width)
{
    // Measures the font as passed, so the caller must already have put it through paneFont().
    const QFontMetricsF metrics(font);
    WrapMetrics wrap;
    for (int b = 0; b < 256; ++b)
        wrap.advance[static_cast<std::size_t>(b)] = units(metrics.horizontalAdvance(QChar(glyphOf(static_cast<unsigned char>(b)))));
    // Tabs line up columns of digits, eight to a stop, as on a terminal.
    wrap.tabStop = kTabColumns * wrap.advance['0'];
    // Replaces the width measured for the tab's glyph.
    wrap.advance['\t'] = wrap.tabStop;
    wrap.width = width > 0 ? width * kUnitsPerPixel : 0;
    wrap.finish();
    return wrap;
}

}  // namespace panes

namespace panes {

void CharacterAdvanceCache::setFont(const QFont& paneFont)
{
    metrics_ = QFontMetricsF(paneFont);
    advances_.clear();
}

std::int32_t CharacterAdvanceCache::advanceOf(char32_t codePoint) const
{
    const auto found = advances_.find(codePoint);
    if (found != advances_.end())
        return found->second;
    // Emptied before the insertion, so the map never exceeds kKept entries. This const method
    // changes the map, so calls must not overlap between threads.
    if (advances_.size() >= kKept)
        advances_.clear();
    // A string and not a QChar, since a code point above U+FFFF takes two UTF-16 units.
    const std::int32_t advance = units(metrics_.horizontalAdvance(QString::fromUcs4(&codePoint, 1)));
    advances_.emplace(codePoint, advance);
    return advance;
}

}  // namespace panes
