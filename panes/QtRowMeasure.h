#pragma once
// Rows a text line wraps into in a QPlainTextEdit, measured the way its document layout wraps.
#include "panes/PaneModel.h"

#include <QFont>

#include <array>

class QPlainTextEdit;

namespace panes {

class QtRowMeasure : public RowMeasure {
public:
    explicit QtRowMeasure(const QPlainTextEdit& edit);

    // Takes the edit's current font and width; true when either changed.
    bool refresh();

    int rowsOf(std::u16string_view line) const override;
    std::size_t firstRowLength(std::u16string_view line) const override;

private:
    bool fitsOneRowUnmeasured(std::u16string_view line) const;

    const QPlainTextEdit& edit_;
    QFont font_;
    qreal lineWidth_ = 0;
    qreal widestGlyph_ = 0;
    std::array<qreal, 256> advances_{};  // -1 for characters that are always laid out
};

}  // namespace panes
