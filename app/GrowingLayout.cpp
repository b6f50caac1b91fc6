/*
 * Records each control's geometry beside its source's size, then computes every placement from
 * that record rather than from the last one, so rounding errors don't add up over repeated
 * resizes.
 */
#include "app/GrowingLayout.h"

#include <QWidget>

namespace app {

void GrowingLayout::add(QWidget* control, const EdgeShares& shares, QWidget* source)
{
    entries_.push_back({control, control->geometry(), shares, source, source->size()});
}

void GrowingLayout::apply()
{
    for (const Entry& e : entries_) {
        const QSize grown = e.source->size() - e.sourceLaidOut;
        // A source smaller than its recorded size counts as zero growth.
        const ScreenArea r = grownRect({e.laidOut.x(), e.laidOut.y(), e.laidOut.width(), e.laidOut.height()}, e.shares,
                                       std::max(0, grown.width()), std::max(0, grown.height()));
        e.control->setGeometry(r.x, r.y, r.width, r.height);
    }
}

}  // namespace app
