#pragma once
// A context menu's entry chosen as a user chooses it: the menu opened from the keyboard
// (Shift+F10) over the focused widget, the entry clicked with the mouse, so that the menu closes
// and is set to be deleted inside the click, as it is on the desktop. And a dialog's answer given
// the way the native file dialog on Windows gives it: after an event loop of its own that
// delivers what was posted, deleting what was set to go.
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace testsupport {

// What the native dialog's loop does while the user picks a file.
inline void runLikeANativeDialog()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Opens `widget`'s own menu and clicks the top-level entry whose text, without its '&', is
// `entry`; false when there is no such menu or entry. `widget` must be in a shown window.
inline bool clickMenuEntry(QWidget* widget, const QString& entry)
{
    // The key goes to the widget itself: the offscreen platform does not make the window active
    // again when a menu over it has closed.
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(widget, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = nullptr;
    for (QMenu* candidate : widget->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (candidate->isVisible())
            menu = candidate;
    if (menu == nullptr || !QTest::qWaitForWindowExposed(menu))
        return false;
    for (QAction* action : menu->actions()) {
        if (action->text().remove('&') == entry) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    menu->close();
    return false;
}

// As clickMenuEntry, for the entry `entry` of the submenu `submenu`: the submenu's entry
// clicked opens it, and its entry is clicked in turn.
inline bool clickSubmenuEntry(QWidget* widget, const QString& submenu, const QString& entry)
{
    if (!clickMenuEntry(widget, submenu))
        return false;
    QMenu* opened = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (QMenu* candidate : widget->findChildren<QMenu*>())
            if (candidate->isVisible() && candidate->title().remove('&') == submenu)
                opened = candidate;
        return opened != nullptr;
    });
    if (!shown || !QTest::qWaitForWindowExposed(opened))
        return false;
    for (QAction* action : opened->actions()) {
        if (action->text().remove('&') == entry) {
            QTest::mouseClick(opened, Qt::LeftButton, {}, opened->actionGeometry(action).center());
            return true;
        }
    }
    opened->close();
    return false;
}

}  // namespace testsupport
