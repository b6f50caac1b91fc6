#include "panes/QtRowMeasure.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace panes {
namespace {

QString viewOf(std::u16string_view line)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(line.data()), static_cast<qsizetype>(line.size()));
}

}  // namespace

QtRowMeasure::QtRowMeasure(const QPlainTextEdit& edit) : edit_(edit)
{
    refresh();
}

bool QtRowMeasure::refresh()
{
    // The plain text layout wraps at the viewport's width less the document margin on each side.
    const QTextDocument* document = edit_.document();
    qreal width = edit_.viewport()->width();
    if (width <= 0)
        width = INT_MAX;
    width -= 2 * document->documentMargin();
    const QFont font = document->defaultFont();
    if (font == font_ && width == lineWidth_)
        return false;
    font_ = font;
    lineWidth_ = width;
    // Advances of the 8-bit characters, measured once per font: a line of them is summed
    // instead of laid out. The font's own widest glyph may be some wide symbol far beyond what
    // 8-bit text uses, so the widest of these is the margin kept for kerning.
    const QFontMetricsF metrics(font_);
    widestGlyph_ = 0;
    advances_.fill(-1);
    for (char16_t c = 0x20; c <= 0xFF; ++c) {
        if (c < 0x7F || c >= 0xA0) {
            advances_[c] = metrics.horizontalAdvance(QChar(c));
            widestGlyph_ = std::max(widestGlyph_, advances_[c]);
        }
    }
    return true;
}

bool QtRowMeasure::fitsOneRowUnmeasured(std::u16string_view line) const
{
    // Only plain 8-bit characters qualify: a tab or a symbol may come from another font.
    if (static_cast<qreal>(line.size()) * widestGlyph_ + widestGlyph_ <= lineWidth_) {
        for (char16_t c : line) {
            if (c > 0xFF || advances_[c] < 0)
                return false;
        }
        return true;
    }
    qreal width = widestGlyph_;
    for (char16_t c : line) {
        if (c > 0xFF || advances_[c] < 0)
            return false;
        width += advances_[c];
        if (width > lineWidth_)
            return false;
    }
    return true;
}

int QtRowMeasure::rowsOf(std::u16string_view line) const
{
    if (line.empty() || fitsOneRowUnmeasured(line))
        return 1;
    QTextLayout layout(viewOf(line), font_);
    layout.setTextOption(edit_.document()->defaultTextOption());
    layout.beginLayout();
    int rows = 0;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(lineWidth_);
        ++rows;
    }
    layout.endLayout();
    return rows > 0 ? rows : 1;
}

std::size_t QtRowMeasure::firstRowLength(std::u16string_view line) const
{
    if (line.empty() || fitsOneRowUnmeasured(line))
        return line.size();
    QTextLayout layout(viewOf(line), font_);
    layout.setTextOption(edit_.document()->defaultTextOption());
    layout.beginLayout();
    QTextLine row = layout.createLine();
    std::size_t length = line.size();
    if (row.isValid()) {
        row.setLineWidth(lineWidth_);
        length = static_cast<std::size_t>(row.textLength());
    }
    layout.endLayout();
    return length;
}

}  // namespace panes
