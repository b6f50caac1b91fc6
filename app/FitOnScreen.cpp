/*
 * Takes the window's frame, title bar included, and its screen's free area, lets fitIntoArea
 * compute the position, and moves the window only if that differs.
 */
#include "app/FitOnScreen.h"

#include "app/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace app {

void fitOnScreen(QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    // A frame whose centre lies on no screen uses the screen Qt assigns to the window.
    if (screen == nullptr)
        screen = window.screen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const ScreenPoint place = fitIntoArea({frame.x(), frame.y()}, frame.width(), frame.height(),
                                          {area.x(), area.y(), area.width(), area.height()});
    if (place != ScreenPoint{frame.x(), frame.y()})
        window.move(place.x, place.y);
}

}  // namespace app
