#pragma once
// The window's font for everything the program shows: its dialogs, menus, message boxes and hints
// are windows of their own, which take the application's font rather than the window's, and the
// platform names faces of its own for some of them (a menu face, a message box face: a serif
// under wine, a larger face on a Linux desktop), so that they stood beside the window in another.
class QFont;

namespace app {

void shareFont(const QFont& font);

}  // namespace app
