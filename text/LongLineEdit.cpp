#include "text/LongLineEdit.h"

#include <QAction>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace text {
namespace {

// A text of up to this many UTF-16 units is the field's whole, as in any line edit: laying it out
// takes a few milliseconds. A longer one is held in a window until it is down to half as long
// again, so that typing about the limit does not move it to and fro.
constexpr qsizetype kHeldWhole = 4096;
constexpr qsizetype kHeldWholeAgain = kHeldWhole / 2;
// The window as it is placed, the caret in its middle: many times what the widest field shows,
// so that a click, a drag or a step by words lands within it.
constexpr qsizetype kWindow = 1024;
// The caret keeps this far from an edge of the window that is not the text's, and a window that
// typing grew past twice its length is placed again.
constexpr qsizetype kMargin = 256;
constexpr qsizetype kWindowLongest = 2 * kWindow;

bool isWordStep(QKeyEvent* event)
{
    return event == QKeySequence::MoveToNextWord || event == QKeySequence::MoveToPreviousWord ||
           event == QKeySequence::SelectNextWord || event == QKeySequence::SelectPreviousWord ||
           event == QKeySequence::DeleteEndOfWord || event == QKeySequence::DeleteStartOfWord ||
           (event->key() == Qt::Key_Backspace && (event->modifiers() & Qt::ControlModifier));
}

// Where a step by words from `from` ends, found as the field's own layout finds it, but in pieces
// of the text that double until the step ends within one: a long text is never laid out at once
// for a step that stays near. A step that ends at a piece's edge may have been cut there.
qsizetype wordStepFrom(const QString& whole, qsizetype from, bool forward)
{
    for (qsizetype piece = kWindow;; piece *= 2) {
        const qsizetype start = forward ? from : std::max<qsizetype>(0, from - piece);
        const qsizetype end = forward ? std::min(whole.size(), from + piece) : from;
        const QTextLayout layout(whole.mid(start, end - start));
        const int at = static_cast<int>(from - start);
        const qsizetype reached = start + (forward ? layout.nextCursorPosition(at, QTextLayout::SkipWords)
                                                   : layout.previousCursorPosition(at, QTextLayout::SkipWords));
        if (forward ? reached < end || end == whole.size() : reached > start || start == 0)
            return reached;
    }
}

// A key that types or deletes a character: one undo takes back a run of them.
bool continuesRun(QKeyEvent* event)
{
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.front().isPrint())
        return true;
    return (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && event->modifiers() == Qt::NoModifier;
}

// An entry of the line edit's standard menu, known by its text as the line edit makes it: its
// caption in the line edit's translation, and the shortcut where the desktop shows them. (The
// entries carry no other name in this version of Qt.)
struct StandardEntry {
    const char* caption;
    std::optional<QKeySequence::StandardKey> key;

    bool is(const QAction* action) const
    {
        QString text = QLineEdit::tr(caption);
        if (key && QGuiApplication::styleHints()->showShortcutsInContextMenus())
            text += u'\t' + QKeySequence(*key).toString(QKeySequence::NativeText);
        return action->text() == text;
    }
};

bool extends(const QInputEvent* event) { return (event->modifiers() & Qt::ShiftModifier) != 0; }

}  // namespace

LongLineEdit::LongLineEdit(const QString& initial, QWidget* parent) : QLineEdit(initial, parent)
{
    seen_ = look();
    // What the field's own functions do when called from outside (setText, selectAll, insert, ...):
    // a text set replaces the whole, an edit or a move is settled as one of the user's.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (quiet_ == 0)
            outsideEdit_ = true;
    });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (quiet_ == 0)
            reactToOutsideChange(std::exchange(outsideEdit_, false));
    });
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (quiet_ == 0 && text() == seen_.shown)
            reactToOutsideChange(true);
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (quiet_ == 0 && text() == seen_.shown)
            reactToOutsideChange(true);
    });
}

QString LongLineEdit::wholeText() const
{
    if (!windowed_)
        return text();
    return before_ + text() + after_;
}

// A new text, with nothing of the old one's window, selection or history.
void LongLineEdit::forgetWhole()
{
    before_.clear();
    after_.clear();
    farAnchor_.reset();
    windowed_ = false;
    ownsUndo_ = false;
    edits_.clear();
    continuing_ = false;
}

void LongLineEdit::setWholeText(const QString& whole)
{
    forgetWhole();
    if (whole.size() <= kHeldWhole) {
        // As the field's own: its undo forgotten even when the text is the same.
        ++quiet_;
        setText(whole);
        --quiet_;
    }
    hold(whole, whole.size(), whole.size());
}

void LongLineEdit::setWholeCursorPosition(qsizetype at)
{
    continuing_ = false;
    const QString whole = wholeText();
    at = std::clamp<qsizetype>(at, 0, whole.size());
    hold(whole, at, at);
}

void LongLineEdit::reactToOutsideChange(bool edited)
{
    if (edited) {
        // An edit's or a move's: the field did it as it would for a key.
        if (windowed_ && !seen_.farAnchor && windowSelectedWhole())
            selectWhole();  // selectAll() called on the field
        else
            settle(seen_, {});
        return;
    }
    // setText() or clear(): what the field holds now is the whole text.
    forgetWhole();
    hold(text(), cursorPosition(), cursorPosition());
}

template <typename Handler>
void LongLineEdit::handleThenSettle(Handler handler, Cause cause)
{
    const Look was = look();
    ++quiet_;
    handler();
    --quiet_;
    settle(was, cause);
}

LongLineEdit::Look LongLineEdit::look() const
{
    return {text(), before_.size(), farAnchor_, cursorPosition(), localAnchor()};
}

void LongLineEdit::settle(const Look& was, Cause cause)
{
    if (text() != was.shown)
        settleEdit(was, cause);
    else
        settleSelection(was, cause);
    const qsizetype length = wholeLength();
    if (windowed_ ? length <= kHeldWholeAgain || needsMoving() : length > kHeldWhole)
        hold(wholeText(), wholeCursorPosition(), wholeAnchor());
    else
        seen_ = look();
}

void LongLineEdit::settleEdit(const Look& was, Cause cause)
{
    const QString& old = was.shown;
    const QString now = text();
    const qsizetype shorter = std::min(old.size(), now.size());
    // A selection that ran on past the window was replaced whole: the change reaches the window's
    // edge on that side, and on into the text beyond it.
    const bool farBefore = was.farAnchor && *was.farAnchor < was.start;
    const bool farAfter = was.farAnchor && !farBefore;
    qsizetype head = 0;
    qsizetype tail = 0;
    while (!farBefore && head < shorter && old[head] == now[head])
        ++head;
    while (!farAfter && tail < shorter - head && old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    TextEdit edit{was.start + head, old.mid(head, old.size() - head - tail), now.mid(head, now.size() - head - tail)};
    if (farBefore) {
        edit.at = *was.farAnchor;
        edit.removed.prepend(before_.mid(edit.at));
        before_.truncate(edit.at);
    } else if (farAfter) {
        const qsizetype beyond = *was.farAnchor - (was.start + old.size());
        edit.removed += after_.left(beyond);
        after_.remove(0, beyond);
    }
    farAnchor_.reset();
    if (ownsUndo_ || wholeLength() > kHeldWhole)
        edits_.record(std::move(edit), cause.continues && continuing_);
    continuing_ = cause.continues;
}

void LongLineEdit::settleSelection(const Look& was, Cause cause)
{
    if (cursorPosition() != was.caret || localAnchor() != was.anchor)
        continuing_ = false;
    if (!was.farAnchor)
        return;
    const qsizetype edge = *was.farAnchor < was.start ? 0 : text().size();
    if (hasSelectedText()) {
        // A selection made anew within the window (a double click) no longer runs on past it.
        if (localAnchor() != edge)
            farAnchor_.reset();
        return;
    }
    farAnchor_.reset();
    // Left or Right ends a selection at its start or its end on most desktops: for the field that
    // is its window's edge, for the user where the selection began.
    if (!cause.extends && cursorPosition() == edge && cursorPosition() != was.caret)
        hold(wholeText(), *was.farAnchor, *was.farAnchor);
}

void LongLineEdit::hold(const QString& whole, qsizetype caret, qsizetype anchor)
{
    // The first character in view, in the whole text, while the field still holds the old window.
    const qsizetype firstShown = before_.size() + cursorPositionAt(QPoint(0, height() / 2));
    const qsizetype length = whole.size();
    windowed_ = length > (windowed_ ? kHeldWholeAgain : kHeldWhole);
    qsizetype start = 0;
    qsizetype end = length;
    if (windowed_) {
        ownsUndo_ = true;
        start = std::clamp<qsizetype>(caret - kWindow / 2, 0, length - kWindow);
        end = start + kWindow;
        // The two halves of a character outside the BMP stay together.
        if (start > 0 && whole.at(start).isLowSurrogate())
            --start;
        if (end < length && whole.at(end).isLowSurrogate())
            ++end;
    }
    before_ = whole.left(start);
    after_ = whole.mid(end);
    farAnchor_.reset();
    if (anchor < start || anchor > end)
        farAnchor_ = anchor;
    const auto local = [start](qsizetype at) { return static_cast<int>(at - start); };
    const qsizetype shownAnchor = std::clamp(anchor, start, end);
    ++quiet_;
    if (const QString window = whole.mid(start, end - start); window != text()) {
        setText(window);
        if (isVisible())
            scrollAsBefore(firstShown - start);
    }
    if (shownAnchor == caret)
        setCursorPosition(local(caret));
    else
        setSelection(local(shownAnchor), local(caret) - local(shownAnchor));
    --quiet_;
    seen_ = look();
}

// A line edit keeps its scroll across setText() and moves it only as it paints, by rules that
// come from a stale scroll to a sane one in two paints: the caret at the end brings the text's end
// to the right edge; a caret left of the view then comes to the left edge. So the field is drawn
// twice at once, the second time with the caret on the character that was first in view before
// the window moved: the text stays where it was on the screen, and the caret with it.
void LongLineEdit::scrollAsBefore(qsizetype firstShown)
{
    setCursorPosition(text().size());
    repaint();
    if (firstShown >= 0 && firstShown < text().size()) {
        setCursorPosition(static_cast<int>(firstShown));
        repaint();
    }
}

bool LongLineEdit::needsMoving() const
{
    const qsizetype caret = cursorPosition();
    const qsizetype length = text().size();
    return length > kWindowLongest || (!before_.isEmpty() && caret < kMargin) ||
           (!after_.isEmpty() && length - caret < kMargin);
}

qsizetype LongLineEdit::localAnchor() const
{
    if (!hasSelectedText())
        return cursorPosition();
    return cursorPosition() == selectionStart() ? selectionEnd() : selectionStart();
}

bool LongLineEdit::windowSelectedWhole() const
{
    return hasSelectedText() && selectionStart() == 0 && selectionLength() == text().size();
}

QString LongLineEdit::selectedWhole() const
{
    const qsizetype anchor = wholeAnchor();
    const qsizetype caret = wholeCursorPosition();
    return wholeText().mid(std::min(anchor, caret), std::abs(anchor - caret));
}

void LongLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (keyOnWholeText(event)) {
        event->accept();
        return;
    }
    handleThenSettle([&] { QLineEdit::keyPressEvent(event); }, {continuesRun(event), extends(event)});
    if (event->isAccepted())
        offerSelection();
}

// The keys whose reach is the whole text: the field's own would stop at its window's edges.
bool LongLineEdit::keyOnWholeText(QKeyEvent* event)
{
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
        if (!ownsUndo_)
            return false;
        if (!isReadOnly())
            event == QKeySequence::Undo ? undoWhole() : redoWhole();
        return true;
    }
    if (event == QKeySequence::Paste) {
        // Ctrl+Shift+Insert pastes the desktop's selection, where it keeps one, as the field does.
        const bool selection = event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                               QGuiApplication::clipboard()->supportsSelection();
        return !isReadOnly() && pasteWhole(selection ? QClipboard::Selection : QClipboard::Clipboard);
    }
    if (!windowed_)
        return false;
    if (isWordStep(event)) {
        stepByWords(event);
    } else if (event == QKeySequence::SelectAll) {
        selectWhole();
    } else if (event == QKeySequence::Copy && farAnchor_) {
        copyWhole();
    } else if (event == QKeySequence::Cut && farAnchor_) {
        if (!isReadOnly())
            cutWhole();
    } else if (event == QKeySequence::DeleteEndOfLine) {
        if (!isReadOnly()) {
            hold(wholeText(), wholeLength(), wholeCursorPosition());
            cutWhole();
        }
    } else if (event == QKeySequence::DeleteCompleteLine) {
        if (!isReadOnly()) {
            selectWhole();
            cutWhole();
        }
    } else if (event == QKeySequence::MoveToStartOfLine || event == QKeySequence::MoveToStartOfBlock) {
        moveTo(0, false);
    } else if (event == QKeySequence::MoveToEndOfLine || event == QKeySequence::MoveToEndOfBlock) {
        moveTo(wholeLength(), false);
    } else if (event == QKeySequence::SelectStartOfLine || event == QKeySequence::SelectStartOfBlock) {
        moveTo(0, true);
    } else if (event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfBlock) {
        moveTo(wholeLength(), true);
    } else {
        return false;
    }
    return true;
}

// A step by words, as the field takes it, over the whole text: for the field a word longer than
// the window (a megabyte of hex digits without a blank) would end at the window's edge.
void LongLineEdit::stepByWords(QKeyEvent* event)
{
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    bool forward = event == QKeySequence::DeleteEndOfWord;
    if (event == QKeySequence::MoveToNextWord || event == QKeySequence::SelectNextWord)
        forward = !rightToLeft;
    else if (event == QKeySequence::MoveToPreviousWord || event == QKeySequence::SelectPreviousWord)
        forward = rightToLeft;
    const qsizetype to = wordStepFrom(wholeText(), wholeCursorPosition(), forward);
    if (event == QKeySequence::MoveToNextWord || event == QKeySequence::MoveToPreviousWord) {
        moveTo(to, false);
        return;
    }
    if (event == QKeySequence::SelectNextWord || event == QKeySequence::SelectPreviousWord) {
        moveTo(to, true);
        return;
    }
    // The deletions select up to the step's end, and delete what is selected.
    if (isReadOnly())
        return;
    moveTo(to, true);
    if (wholeAnchor() != wholeCursorPosition())
        replaceSelection(QString());
}

void LongLineEdit::moveTo(qsizetype at, bool extend)
{
    continuing_ = false;
    hold(wholeText(), at, extend ? wholeAnchor() : at);
    offerSelection();
}

void LongLineEdit::selectWhole()
{
    continuing_ = false;
    hold(wholeText(), wholeLength(), 0);
    offerSelection();
}

void LongLineEdit::replaceSelection(const QString& with)
{
    const qsizetype anchor = wholeAnchor();
    const qsizetype caret = wholeCursorPosition();
    const qsizetype from = std::min(anchor, caret);
    apply(TextEdit{from, wholeText().mid(from, std::abs(anchor - caret)), with}, Change::New);
}

void LongLineEdit::apply(const TextEdit& edit, Change change)
{
    QString whole = wholeText();
    whole.replace(edit.at, edit.removed.size(), edit.inserted);
    const qsizetype end = edit.at + edit.inserted.size();
    continuing_ = false;
    // What an undo brings back is selected, as the field's own undo does.
    hold(whole, end, change == Change::Undo ? edit.at : end);
    if (change == Change::New && ownsUndo_)
        edits_.record(edit, false);
    ++quiet_;
    emit textEdited(text());
    --quiet_;
}

bool LongLineEdit::pasteWhole(QClipboard::Mode mode)
{
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    const qsizetype selected = std::abs(wholeAnchor() - wholeCursorPosition());
    // A paste that leaves the text short is the field's own; the field would lay out a long one
    // whole before it could be held here.
    if (!windowed_ && wholeLength() - selected + pasted.size() <= kHeldWhole)
        return false;
    if (!pasted.isEmpty() || selected > 0)
        replaceSelection(pasted);
    return true;
}

void LongLineEdit::copyWhole(QClipboard::Mode mode) const
{
    if (const QString selected = selectedWhole(); !selected.isEmpty() && echoMode() == Normal)
        QGuiApplication::clipboard()->setText(selected, mode);
}

// Where the desktop keeps a selection, a selection made is offered as it, as the field does for
// the part it holds.
void LongLineEdit::offerSelection() const
{
    if (farAnchor_ && QGuiApplication::clipboard()->supportsSelection())
        copyWhole(QClipboard::Selection);
}

void LongLineEdit::cutWhole()
{
    copyWhole();
    replaceSelection(QString());
}

void LongLineEdit::undoWhole()
{
    if (const std::optional<TextEdit> edit = edits_.undo())
        apply(*edit, Change::Undo);
}

void LongLineEdit::redoWhole()
{
    if (const std::optional<TextEdit> edit = edits_.redo())
        apply(*edit, Change::Redo);
}

void LongLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    handleThenSettle([&] { QLineEdit::inputMethodEvent(event); }, {});
}

void LongLineEdit::mousePressEvent(QMouseEvent* event)
{
    const Look was = look();
    ++quiet_;
    QLineEdit::mousePressEvent(event);
    --quiet_;
    // A triple click selects all; no other press without Shift selects the window whole.
    if (windowed_ && !extends(event) && windowSelectedWhole())
        selectWhole();
    else
        settle(was, {false, extends(event)});
}

void LongLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    handleThenSettle([&] { QLineEdit::mouseMoveEvent(event); }, {false, true});
}

void LongLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection()) {
        // The desktop's selection goes in where the press put the caret.
        handleThenSettle([&] { deselect(); }, {});
        if (pasteWhole(QClipboard::Selection))
            return;
    }
    handleThenSettle([&] { QLineEdit::mouseReleaseEvent(event); }, {});
    if (event->button() == Qt::LeftButton)
        offerSelection();
}

void LongLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    handleThenSettle([&] { QLineEdit::mouseDoubleClickEvent(event); }, {false, extends(event)});
}

void LongLineEdit::focusInEvent(QFocusEvent* event)
{
    const Look was = look();
    ++quiet_;
    QLineEdit::focusInEvent(event);
    --quiet_;
    // Coming in with Tab selects all, in a field that had nothing selected.
    const Qt::FocusReason reason = event->reason();
    const bool byKey = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (windowed_ && byKey && was.anchor == was.caret && windowSelectedWhole())
        selectWhole();
    else
        settle(was, {});
}

void LongLineEdit::dragMoveEvent(QDragMoveEvent* event)
{
    handleThenSettle([&] { QLineEdit::dragMoveEvent(event); }, {});
}

void LongLineEdit::dropEvent(QDropEvent* event)
{
    const QString dropped = event->mimeData() != nullptr ? event->mimeData()->text() : QString();
    if (!dropped.isNull() && !isReadOnly() && event->source() != this &&
        (windowed_ || wholeLength() + dropped.size() > kHeldWhole)) {
        const qsizetype at = before_.size() + cursorPositionAt(event->position().toPoint());
        event->acceptProposedAction();
        apply(TextEdit{at, QString(), dropped}, Change::New);
        return;
    }
    handleThenSettle([&] { QLineEdit::dropEvent(event); }, {});
}

void LongLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createEditMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* LongLineEdit::createEditMenu()
{
    QMenu* menu = createStandardContextMenu();
    const qsizetype anchor = wholeAnchor();
    const qsizetype caret = wholeCursorPosition();
    const bool allSelected = std::min(anchor, caret) == 0 && std::max(anchor, caret) == wholeLength();
    struct Entry {
        StandardEntry standard;
        std::function<void()> act;
        std::optional<bool> enabled;  // nothing: as the standard entry
    };
    const Entry entries[] = {
        {{"&Undo", QKeySequence::Undo}, [this] { ownsUndo_ ? undoWhole() : handleThenSettle([this] { undo(); }, {}); },
         !isReadOnly() && canUndo()},
        {{"&Redo", QKeySequence::Redo}, [this] { ownsUndo_ ? redoWhole() : handleThenSettle([this] { redo(); }, {}); },
         !isReadOnly() && canRedo()},
        {{"Cu&t", QKeySequence::Cut}, [this] { farAnchor_ ? cutWhole() : handleThenSettle([this] { cut(); }, {}); }, {}},
        {{"&Copy", QKeySequence::Copy}, [this] { farAnchor_ ? copyWhole() : copy(); }, {}},
        {{"&Paste", QKeySequence::Paste},
         [this] {
             if (!pasteWhole(QClipboard::Clipboard))
                 handleThenSettle([this] { paste(); }, {});
         },
         {}},
        {{"Delete", std::nullopt},
         [this] { farAnchor_ ? replaceSelection(QString()) : handleThenSettle([this] { del(); }, {}); }, {}},
        {{"Select All", QKeySequence::SelectAll},
         [this] { windowed_ ? selectWhole() : handleThenSettle([this] { selectAll(); }, {}); },
         windowed_ ? std::optional<bool>(!allSelected) : std::nullopt},
    };
    for (QAction* standard : menu->actions()) {
        const auto entry = std::find_if(std::begin(entries), std::end(entries),
                                        [&](const Entry& e) { return e.standard.is(standard); });
        if (entry == std::end(entries))
            continue;
        // A new entry in the standard one's place: that one acts on the window alone.
        auto* action = new QAction(standard->icon(), standard->text(), menu);
        action->setObjectName(standard->objectName());
        action->setEnabled(entry->enabled.value_or(standard->isEnabled()));
        connect(action, &QAction::triggered, this, entry->act);
        menu->insertAction(standard, action);
        menu->removeAction(standard);
        delete standard;
    }
    return menu;
}

}  // namespace text
