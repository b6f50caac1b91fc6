#pragma once
// The window within the screen's available area.
class QWidget;

namespace app {

// Moves the window up and left until it lies within the available area of the screen it is on
// (see fitIntoArea); never resizes it.
void fitOnScreen(QWidget& window);

}  // namespace app
