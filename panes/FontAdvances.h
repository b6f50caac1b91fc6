#pragma once
// The advance of each byte's glyph in a font, as the pane wraps and paints it.
#include "panes/RowWrap.h"

#include <QFont>
#include <QFontMetricsF>

#include <unordered_map>

namespace panes {

// The font a pane paints with: its own font without kerning and shaping, so that a row is as
// wide as the sum of its glyphs' advances, which is how rows are measured.
QFont paneFont(const QFont& font);

// A font whose every printable ASCII character has the same advance, as hex rows need to line
// up, in the size of `sized`: the system's fixed font where it is one (a desktop's "monospace" may
// be a face that is not marked fixed-pitch but is, or, on a system without such a face, one
// that is neither), else the first common monospaced face that is.
QFont fixedPitchFont(const QFont& sized);

// The font at the largest pixel size, no larger than its own, at which `columns` of its digits fit
// `width` pixels as a pane measures them, down to a size still read; as it is for a width of 0.
// A face's advance at a size is the system's: Qt's GDI engine on Windows rounds it to whole
// pixels, where Linux keeps the fraction (DejaVu Sans Mono at 11 pixels: 7, 6.61).
QFont fittingColumns(QFont font, std::size_t columns, int width);

// The advances of paneFont(font), its tab stops, and rows `width` pixels wide.
WrapMetrics wrapMetricsFor(const QFont& paneFont, int width);

// The advances of the characters outside ASCII a pane shows as UTF-8, measured as they first
// come and kept: a console's text repeats a few hundred characters, and measuring one costs far
// more than looking it up. Bounded: past kKept characters the cache starts again.
class CharacterAdvanceCache : public CharacterAdvances {
public:
    static constexpr std::size_t kKept = 65536;

    // Forgets every advance: the pane's font changed.
    void setFont(const QFont& paneFont);
    std::int32_t advanceOf(char32_t codePoint) const override;

private:
    QFontMetricsF metrics_{QFont()};
    mutable std::unordered_map<char32_t, std::int32_t> advances_;
};

}  // namespace panes
