/*
 * Turns a Qt key event into the KeyPress that bytesForKey reads. Editing and moving keys are
 * looked up by name first; what is left becomes a Text key with its typed text and its own
 * character, or nothing when it has neither.
 */
#include "serial/PaneKeys.h"

#include <QKeyEvent>

namespace serial {
namespace {

std::optional<Key> namedKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Return;
    case Qt::Key_Backspace: return Key::Backspace;
    case Qt::Key_Tab: return Key::Tab;
    case Qt::Key_Backtab: return Key::BackTab;
    case Qt::Key_Escape: return Key::Escape;
    case Qt::Key_Up: return Key::Up;
    case Qt::Key_Down: return Key::Down;
    case Qt::Key_Right: return Key::Right;
    case Qt::Key_Left: return Key::Left;
    case Qt::Key_Home: return Key::Home;
    case Qt::Key_End: return Key::End;
    case Qt::Key_PageUp: return Key::PageUp;
    case Qt::Key_PageDown: return Key::PageDown;
    case Qt::Key_Insert: return Key::Insert;
    case Qt::Key_Delete: return Key::Delete;
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<KeyPress> keyPressOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers();
    unsigned modifiers = NoModifier;
    if (held & Qt::ShiftModifier)
        modifiers |= Shift;
    if (held & Qt::ControlModifier)
        modifiers |= Control;
    if (held & Qt::AltModifier)
        modifiers |= Alt;
    // A named key goes without text or character, so the key and its modifiers alone tell what it
    // is.
    if (const std::optional<Key> key = namedKey(event.key()))
        return KeyPress{*key, modifiers, {}, 0};
    // Qt names a character's key by its capital (Key_A) and the symbols by their code (Key_At).
    const int code = event.key();
    // Qt numbers keys that bear no character above the last Unicode code point: Key_F1 is
    // 0x01000030 and gives 0 here, while Key_C gives 0x43, 'C'.
    const char32_t character = code > 0 && code < 0x110000 ? static_cast<char32_t>(code) : 0;
    const QByteArray text = event.text().toUtf8();
    if (character == 0 && text.isEmpty())
        return std::nullopt;
    return KeyPress{Key::Text, modifiers, text.toStdString(), character};
}

}  // namespace serial
