#pragma once
// Keys typed in the serial pane, sent to the board as a terminal sends them while "Type to the
// port" is on (as it starts): Return as the send field's line end, Backspace as DEL or BS, and
// each shown in the pane too with "Local echo". The menu key and Ctrl+Shift+C (copy) stay the
// pane's; a paste (Ctrl+Shift+V, Shift+Insert, the menu's Paste) goes to the board as typed,
// while Ctrl+V stays its control byte. The choices are the pane menu's own entries.
#include "sending/SendEncoding.h"
#include "serial/KeyBytes.h"
#include "serial/SerialChoices.h"

#include <functional>
#include <string_view>

class QKeyEvent;
class QMenu;
class QString;
namespace panes {
class LogPane;
}

namespace serial {

class PaneTyping {
public:
    struct Hooks {
        std::function<bool(std::string_view bytes)> send;  // false: refused, not sent
        std::function<void(std::string_view bytes)> echo;
        std::function<sending::LineEnd()> lineEnd;
        std::function<void()> used;  // a choice was made
    };

    PaneTyping(panes::LogPane& pane, Hooks hooks);

    // True for a key sent (or copied, or pasting), which the pane then leaves alone.
    bool keyPressed(const QKeyEvent& key);
    // True for a paste sent to the board, which the pane then does not insert.
    bool pasted(const QString& text);
    void extendMenu(QMenu& menu);

    void showKept(const PageChoices& kept);
    void keepIn(PageChoices& choices) const;

private:
    KeyChoices keyChoices() const;

    panes::LogPane& pane_;
    Hooks hooks_;
    bool typeToPort_ = true;
    BackspaceSends backspace_ = BackspaceSends::Del;
    bool localEcho_ = false;
};

}  // namespace serial
