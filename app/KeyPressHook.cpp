/*
 * An event filter that reduces a key press to one 8-bit character, passes it to the handler by
 * reference and swallows the event if it comes back as 0.
 */
#include "app/KeyPressHook.h"

#include "base/Guarded.h"

#include <QKeyEvent>
#include <QWidget>

namespace app {

KeyPressHook::KeyPressHook(QWidget* control, Handler handler) : QObject(control), handler_(std::move(handler)) {}

void KeyPressHook::install(QWidget* control, Handler handler)
{
    control->installEventFilter(new KeyPressHook(control, std::move(handler)));
}

bool KeyPressHook::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* press = static_cast<QKeyEvent*>(event);
    char key = 0;
    if (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter) {
        key = '\r';
    } else {
        const QString text = press->text();
        // Arrow keys and others without text, and characters above 0xFF, go straight to the
        // control without the handler being asked.
        if (text.size() != 1 || text[0].unicode() > 0xFF)
            return false;
        key = static_cast<char>(text[0].unicode());
    }
    base::runGuarded([&] { handler_(key); });
    return key == 0;
}

}  // namespace app
