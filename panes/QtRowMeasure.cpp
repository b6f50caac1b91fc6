#include "panes/QtRowMeasure.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextLayout>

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
    widestGlyph_ = QFontMetricsF(font_).maxWidth();
    return true;
}

bool QtRowMeasure::fitsOneRowUnmeasured(std::u16string_view line) const
{
    // A line that could not reach the width even in the font's widest glyph is one row; only
    // plain 8-bit characters qualify, since a tab or a symbol may come from another font.
    if (widestGlyph_ <= 0 || static_cast<qreal>(line.size()) * widestGlyph_ > lineWidth_)
        return false;
    for (char16_t c : line) {
        if (c < 0x20 || c > 0xFF)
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
