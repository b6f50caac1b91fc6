#pragma once
// A line edit that stays quick with a text of any length in it.
//
// Qt lays out a line edit's whole text at every change and draws it whole at every paint, each
// blink of the caret included: with a megabyte in the field a key takes most of a second and the
// idle window a third of a core. So a text longer than a few pages is held here, beside the field,
// and the field holds only a window of it around the caret: what it shows and edits. Typing,
// deleting, moving and selecting within the window are the field's own; whatever reaches past it
// (Home and End, select all, a selection that runs on past the window, copy, cut, paste, drop,
// undo) is done here on the whole text. The window moves with the caret well before the caret
// comes near its edge, so the field never shows an edge that is not the text's. A short text is
// the field's alone and behaves as in any line edit.
//
// It declares no meta-object of its own: to styles, tests and the layout it is a QLineEdit.
// The field's text() is the window; text/FieldText gives the whole text.
#include "text/TextEdits.h"

#include <QClipboard>
#include <QLineEdit>

#include <optional>

class QMenu;

namespace text {

class LongLineEdit : public QLineEdit {
public:
    explicit LongLineEdit(const QString& initial, QWidget* parent = nullptr);

    QString wholeText() const;
    // As setText(): the caret at the end, nothing to undo.
    void setWholeText(const QString& whole);
    // The caret's place in the whole text, in UTF-16 units.
    qsizetype wholeCursorPosition() const { return before_.size() + cursorPosition(); }
    void setWholeCursorPosition(qsizetype at);
    // The standard edit menu, its entries acting on the whole text.
    QMenu* createEditMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // What the field held when it last settled, or before an event.
    struct Look {
        QString shown;
        qsizetype start = 0;
        std::optional<qsizetype> farAnchor;
        qsizetype caret = 0;   // in the window
        qsizetype anchor = 0;
    };
    // What an event meant for the history and the selection.
    struct Cause {
        bool continues = false;  // typing or deleting on: one undo takes the run back
        bool extends = false;    // Shift was held: a selection grows rather than ends
    };

    enum class Change { New, Undo, Redo };

    Look look() const;
    template <typename Handler>
    void handleThenSettle(Handler handler, Cause cause);
    void settle(const Look& was, Cause cause);
    void settleEdit(const Look& was, Cause cause);
    void settleSelection(const Look& was, Cause cause);
    void forgetWhole();
    void reactToOutsideChange(bool edited);
    void hold(const QString& whole, qsizetype caret, qsizetype anchor);
    void scrollAsBefore(qsizetype firstShown);
    bool needsMoving() const;

    qsizetype wholeLength() const { return before_.size() + text().size() + after_.size(); }
    qsizetype localAnchor() const;
    qsizetype wholeAnchor() const { return farAnchor_ ? *farAnchor_ : before_.size() + localAnchor(); }
    bool windowSelectedWhole() const;
    QString selectedWhole() const;

    bool keyOnWholeText(QKeyEvent* event);
    void stepByWords(QKeyEvent* event);
    void moveTo(qsizetype at, bool extend);
    void selectWhole();
    void replaceSelection(const QString& with);
    void apply(const TextEdit& edit, Change change);
    bool pasteWhole(QClipboard::Mode mode);
    void copyWhole(QClipboard::Mode mode = QClipboard::Clipboard) const;
    void offerSelection() const;
    void cutWhole();
    void undoWhole();
    void redoWhole();
    bool canUndo() const { return ownsUndo_ ? edits_.canUndo() : isUndoAvailable(); }
    bool canRedo() const { return ownsUndo_ ? edits_.canRedo() : isRedoAvailable(); }

    QString before_;  // the whole text before the window, and after it
    QString after_;
    bool windowed_ = false;
    // Where a selection that runs on past the window began, in the whole text; the field selects
    // from its window's edge on that side.
    std::optional<qsizetype> farAnchor_;
    // Once a text has been long, undo is this class's, over the whole text: the field's own
    // forgets at each move of the window.
    bool ownsUndo_ = false;
    TextEdits edits_;
    bool continuing_ = false;  // the last change may be joined by the next
    int quiet_ = 0;            // the field is being changed by this class, or handles an event
    bool outsideEdit_ = false;
    Look seen_;                // what the field held when it last settled
};

}  // namespace text
