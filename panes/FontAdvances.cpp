#include "panes/FontAdvances.h"

#include "panes/ByteGlyphs.h"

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

QFont paneFont(const QFont& font)
{
    QFont plain = font;
    plain.setKerning(false);
    plain.setStyleStrategy(QFont::StyleStrategy(plain.styleStrategy() | QFont::PreferNoShaping));
    return plain;
}

WrapMetrics wrapMetricsFor(const QFont& font, int width)
{
    const QFontMetricsF metrics(font);
    WrapMetrics wrap;
    for (int b = 0; b < 256; ++b)
        wrap.advance[static_cast<std::size_t>(b)] = units(metrics.horizontalAdvance(QChar(glyphOf(static_cast<unsigned char>(b)))));
    // Tabs line up columns of digits, eight to a stop, as on a terminal.
    wrap.tabStop = kTabColumns * wrap.advance['0'];
    wrap.advance['\t'] = wrap.tabStop;
    wrap.width = width > 0 ? width * kUnitsPerPixel : 0;
    wrap.finish();
    return wrap;
}

}  // namespace panes
