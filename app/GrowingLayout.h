#pragma once
// The window's controls as the window grows beyond the layout's size: each keeps its place and
// size as laid out, and its edges follow its container's growth by their shares (see
// EdgeShares), so that the extra room goes to the panes and the fields beside them while labels
// and check boxes stay where they are. At the layout's size every control is where the layout put it.
#include "app/ScreenFit.h"

#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace app {

class GrowingLayout {
public:
    // The control as it is placed now; its edges follow the growth of `source` (its container,
    // or what the container grows with) beyond the size `source` has now. Containers are added
    // before what they hold.
    void add(QWidget* control, const EdgeShares& shares, QWidget* source);
    // Places every control for the size its source has now, in the order they were added.
    void apply();

private:
    struct Entry {
        QWidget* control;
        QRect laidOut;
        EdgeShares shares;
        QWidget* source;
        QSize sourceLaidOut;
    };
    std::vector<Entry> entries_;
};

}  // namespace app
