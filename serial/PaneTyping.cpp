/*
 * Decides for a key or a paste in the pane whether it is the port's, and if so turns it into
 * bytes, offers them to the send hook and echoes what was taken. The bool handed back tells the
 * pane whether the event is used up. The choices that steer this are changed by the menu's entries
 * and carried to and from PageChoices.
 */
#include "serial/PaneTyping.h"

#include "panes/LogPane.h"
#include "serial/PaneKeys.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>

#include <utility>

namespace serial {

PaneTyping::PaneTyping(panes::LogPane& pane, Hooks hooks) : pane_(pane), hooks_(std::move(hooks)) {}

KeyChoices PaneTyping::keyChoices() const
{
    KeyChoices choices;
    choices.backspace = backspace_;
    // Return goes as the send field's line end; "none" would make Enter send nothing at all.
    const sending::LineEnd end = hooks_.lineEnd();
    // Whatever is neither CrLf nor Lf, "none" included, falls to Cr.
    choices.returnSends = end == sending::LineEnd::CrLf ? ReturnSends::CrLf
                          : end == sending::LineEnd::Lf ? ReturnSends::Lf
                                                        : ReturnSends::Cr;
    return choices;
}

bool PaneTyping::keyPressed(const QKeyEvent& key)
{
    if (!typeToPort_)
        return false;
    // The modifiers are compared for equality below, so the keypad's flag has to go first:
    // Shift+Insert on the keypad would otherwise not count as a paste.
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    // The pane's own ways to its menu and to copying stay its own.
    if (key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && held == Qt::ShiftModifier))
        return false;
    if (key.key() == Qt::Key_C && held == (Qt::ControlModifier | Qt::ShiftModifier)) {
        pane_.copy();
        return true;
    }
    // A terminal's ways to paste; the pane offers the clipboard's text back through pasted().
    if ((key.key() == Qt::Key_V && held == (Qt::ControlModifier | Qt::ShiftModifier)) ||
        (key.key() == Qt::Key_Insert && held == Qt::ShiftModifier)) {
        pane_.paste();
        return true;
    }
    const std::optional<KeyPress> press = keyPressOf(key);
    if (!press)
        return false;
    const std::optional<std::string> bytes = bytesForKey(*press, keyChoices());
    if (!bytes)
        return false;
    // Echoed only where it went: a refused key shows why instead.
    if (hooks_.send(*bytes) && localEcho_)
        hooks_.echo(*bytes);
    // True after a refused send too: the key was meant for the port, and the pane must not act on
    // it as well.
    return true;
}

bool PaneTyping::pasted(const QString& text)
{
    if (!typeToPort_)
        return false;
    const std::string bytes = bytesForPaste(text.toUtf8().toStdString(), keyChoices().returnSends);
    if (hooks_.send(bytes) && localEcho_)
        hooks_.echo(bytes);
    return true;
}

void PaneTyping::extendMenu(QMenu& menu)
{
    menu.addSeparator();
    // The entries' handlers hold `this`, so the menu must not be used once this object has gone.
    QAction* type = menu.addAction(QObject::tr("T&ype to the port"), [this](bool on) {
        hooks_.used();
        typeToPort_ = on;
    });
    type->setCheckable(true);
    // addAction connects the handler to triggered, which setChecked does not emit: showing the
    // present choice does not count as making one.
    type->setChecked(typeToPort_);
    QAction* echo = menu.addAction(QObject::tr("Local ec&ho"), [this](bool on) {
        hooks_.used();
        localEcho_ = on;
    });
    echo->setCheckable(true);
    echo->setChecked(localEcho_);
    QMenu* erase = menu.addMenu(QObject::tr("&Backspace sends"));
    // The group is exclusive by default, so checking one entry unchecks the other; as the
    // submenu's child it goes when the submenu does.
    auto* group = new QActionGroup(erase);
    for (const auto& [choice, title] : {std::pair{BackspaceSends::Del, "DEL (0x7F)"}, std::pair{BackspaceSends::Bs, "BS (0x08)"}}) {
        QAction* action = erase->addAction(QString::fromLatin1(title), [this, choice = choice] {
            hooks_.used();
            backspace_ = choice;
        });
        action->setCheckable(true);
        action->setChecked(backspace_ == choice);
        group->addAction(action);
    }
}

// Sets the choices without calling used(), since taking over kept ones is no choice made in the
// menu. Menus built later show them.
void PaneTyping::showKept(const PageChoices& kept)
{
    typeToPort_ = kept.typeToPort;
    backspace_ = kept.backspace;
    localEcho_ = kept.localEcho;
}

void PaneTyping::keepIn(PageChoices& choices) const
{
    choices.typeToPort = typeToPort_;
    choices.backspace = backspace_;
    choices.localEcho = localEcho_;
}

}  // namespace serial
