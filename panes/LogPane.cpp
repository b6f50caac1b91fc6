#include "panes/LogPane.h"

#include "panes/QtRowMeasure.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace panes {
namespace {

// About one frame: appends in between reach the widget together, in one edit.
constexpr int kFlushIntervalMs = 16;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::FocusIn:
        return true;
    default:
        return false;
    }
}

std::u16string toU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

}  // namespace

LogPane::LogPane(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // A log that grows all day must not keep an undo history of every append.
    setUndoRedoEnabled(false);

    measure_ = std::make_unique<QtRowMeasure>(*this);
    model_ = std::make_unique<PaneModel>(*measure_);
    flushTimer_ = new QTimer(this);
    flushTimer_->setSingleShot(true);
    flushTimer_->setInterval(kFlushIntervalMs);
    connect(flushTimer_, &QTimer::timeout, this, [this] { flush(); });
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { onContentsChange(position, removed, added); });
}

LogPane::~LogPane() = default;

void LogPane::appendBounded(std::string_view text)
{
    if (destroying_)
        return;
    model_->appendBounded(text);
    scheduleFlush();
}

void LogPane::appendLine(std::string_view text)
{
    if (destroying_)
        return;
    model_->appendLine(text);
    scheduleFlush();
}

void LogPane::clearPane()
{
    model_->clear();
    flush();
}

void LogPane::beginUpdate()
{
    ++updateDepth_;
}

void LogPane::endUpdate()
{
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        scheduleFlush();
}

int LogPane::rowCount() const
{
    return model_->rowCount();
}

QString LogPane::text()
{
    flush();
    return toPlainText();
}

void LogPane::setCapacity(std::size_t lines, std::size_t characters)
{
    model_->setCapacity(lines, characters);
    scheduleFlush();
}

void LogPane::scheduleFlush()
{
    if (updateDepth_ == 0 && model_->hasPendingEdit() && !flushTimer_->isActive())
        flushTimer_->start();
}

void LogPane::flush()
{
    flushTimer_->stop();
    if (!model_->hasPendingEdit())
        return;
    const PaneEdit edit = model_->takePendingEdit();
    applying_ = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    if (edit.removeFront > 0) {
        cursor.setPosition(0);
        cursor.setPosition(static_cast<int>(edit.removeFront), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (!edit.append.empty()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QString::fromUtf16(edit.append.data(), static_cast<qsizetype>(edit.append.size())));
    }
    cursor.endEditBlock();
    applying_ = false;
    // The caret goes after the newest entry, dropping any selection, and the pane scrolls to it.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    ensureCursorVisible();
}

bool LogPane::event(QEvent* e)
{
    // The user never edits a pane that lags behind its appends.
    if (isUserInput(e->type()))
        flush();
    return QPlainTextEdit::event(e);
}

bool LogPane::viewportEvent(QEvent* e)
{
    if (isUserInput(e->type()))
        flush();
    return QPlainTextEdit::viewportEvent(e);
}

void LogPane::resizeEvent(QResizeEvent* e)
{
    QPlainTextEdit::resizeEvent(e);
    if (measure_->refresh())
        model_->remeasure();
}

void LogPane::changeEvent(QEvent* e)
{
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange && measure_->refresh())
        model_->remeasure();
}

void LogPane::onContentsChange(int position, int /*removed*/, int added)
{
    if (applying_)
        return;
    // The user edited the pane (it was brought up to date first): the lines the edit touched
    // are read back, so that rows are counted as they are shown.
    const QTextDocument* doc = document();
    const QTextBlock firstBlock = doc->findBlock(position);
    QTextBlock lastBlock = doc->findBlock(position + added);
    if (!lastBlock.isValid())
        lastBlock = doc->lastBlock();
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : 0;
    const int last = lastBlock.blockNumber();
    std::vector<std::u16string> lines;
    for (QTextBlock b = doc->findBlockByNumber(first); b.isValid() && b.blockNumber() <= last; b = b.next())
        lines.push_back(toU16(b.text()));
    const long long grown = static_cast<long long>(doc->blockCount()) - static_cast<long long>(model_->lineCount());
    const long long removedLines = static_cast<long long>(lines.size()) - grown;
    model_->replaceLines(static_cast<std::size_t>(first), static_cast<std::size_t>(std::max(0LL, removedLines)),
                         std::move(lines));
}

}  // namespace panes
