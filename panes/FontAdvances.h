#pragma once
// The advance of each byte's glyph in a font, as the pane wraps and paints it.
#include "panes/RowWrap.h"

#include <QFont>

namespace panes {

// The font a pane paints with: its own font without kerning and shaping, so that a row is as
// wide as the sum of its glyphs' advances, which is how rows are measured.
QFont paneFont(const QFont& font);

// The advances of paneFont(font), its tab stops, and rows `width` pixels wide.
WrapMetrics wrapMetricsFor(const QFont& paneFont, int width);

}  // namespace panes
