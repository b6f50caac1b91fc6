#include "panes/LogPane.h"

#include "panes/ByteGlyphs.h"
#include "panes/FontAdvances.h"
#include "panes/PaneLog.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace panes {
namespace {

// About one frame: appends in between reach the screen together.
constexpr int kFlushIntervalMs = 16;
// Room between the frame and the text, as a text document keeps.
constexpr int kMargin = 4;
constexpr int kWheelRowsPerStep = 3;
constexpr int kUnitsPerPixel = 64;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::Wheel:
    case QEvent::FocusIn:
        return true;
    default:
        return false;
    }
}

bool before(PaneRow a, PaneRow b)
{
    return a.line < b.line || (a.line == b.line && a.row < b.row);
}

QString glyphText(std::string_view bytes)
{
    const std::u16string glyphs = glyphsOf(bytes);
    return QString::fromUtf16(glyphs.data(), static_cast<qsizetype>(glyphs.size()));
}

// The lines of typed or pasted text: CR LF, CR and LF each end a line.
std::vector<std::string> typedLines(const QString& typed)
{
    std::vector<std::string> lines(1);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const char16_t c = typed[i].unicode();
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < typed.size() && typed[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(byteOfTyped(c));
        }
    }
    return lines;
}

}  // namespace

LogPane::LogPane(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    flushTimer_ = new QTimer(this);
    flushTimer_->setSingleShot(true);
    flushTimer_->setInterval(kFlushIntervalMs);
    connect(flushTimer_, &QTimer::timeout, this, [this] { flush(); });
    askPath_ = [this](const QString& title, const QString& suggested, bool appending) {
        return askWithDialog(this, title, suggested, appending);
    };
    fontChanged();
}

LogPane::~LogPane() = default;

QString LogPane::askWithDialog(QWidget* parent, const QString& title, const QString& suggested, bool appending)
{
    // Logs are only ever added to, never replaced, so choosing an existing one needs no warning.
    return QFileDialog::getSaveFileName(parent, title, suggested, tr("Log files (*.log *.txt);;All files (*)"), nullptr,
                                        appending ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options());
}

// ---- appends ----

void LogPane::appendBounded(std::string_view text)
{
    appendEntry(PaneEntry{text, false, {}, {}}, true);
}

void LogPane::appendLine(std::string_view text)
{
    appendEntry(PaneEntry{text, false, {}, {}}, false);
}

void LogPane::appendEntry(const PaneEntry& entry, bool bounded)
{
    // The bounded append is one update of the pane, however many rows it trims; the plain one
    // has no bracket. Either way the screen follows at the next frame.
    if (bounded)
        beginUpdate();
    struct EndUpdate {
        LogPane* pane;
        ~EndUpdate()
        {
            if (pane)
                pane->endUpdate();
        }
    } endUpdate{bounded ? this : nullptr};
    std::string stamp;
    if (timeStamps_) {
        const QTime now = clock_();
        stamp = timeStamp(now.hour(), now.minute(), now.second(), now.msec());
    }
    if (log_)
        log_->write(stamp, entry.text);
    // The plain view of an entry without a stamp is its text as it stands: no copy.
    std::string shown;
    std::string_view text = entry.text;
    if (hexView_ || !stamp.empty()) {
        shown = stamp + (hexView_ ? panes::hexView(entry) : std::string(entry.text));
        text = shown;
    }
    if (bounded) {
        refreshMetrics();
        model_.appendBounded(text);
    } else {
        model_.appendLine(text);
    }
    scheduleFlush();
}

void LogPane::setHexView(bool on)
{
    if (on == hexView_)
        return;
    hexView_ = on;
    // Columns of hex digits line up only in a fixed-pitch font, of the same size.
    if (on) {
        textFont_ = font();
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (textFont_.pixelSize() > 0)
            fixed.setPixelSize(textFont_.pixelSize());
        else
            fixed.setPointSizeF(textFont_.pointSizeF());
        setFont(fixed);
    } else {
        setFont(textFont_);
    }
}

QString LogPane::logFile() const
{
    return log_ ? log_->path() : QString();
}

void LogPane::startLog(const QString& path, bool resumed)
{
    stopLog();
    auto log = std::make_unique<PaneLog>(path, [this](const QString& reason) {
        // Reported once, after the write that failed has returned; the pane goes on without it.
        QMetaObject::invokeMethod(this, [this, path = log_ ? log_->path() : QString(), reason] {
            log_.reset();
            reportFailure(tr("Logging to %1 stopped: %2").arg(path, reason));
        }, Qt::QueuedConnection);
    });
    if (!log->isOpen()) {
        reportFailure(tr("Cannot log to %1: %2").arg(path, log->errorText()));
        return;
    }
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    log->write({}, (resumed ? "=== log resumed " : "=== log started ") + when.toStdString() + " ===");
    log_ = std::move(log);
}

void LogPane::stopLog()
{
    log_.reset();
}

QString LogPane::suggestedLogPath() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(logName_ + QLatin1Char('-') + QDate::currentDate().toString(Qt::ISODate) +
                                 QStringLiteral(".log"));
}

bool LogPane::saveTo(const QString& path)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    for (std::size_t i = 0; ok && i < model_.lineCount(); ++i) {
        const std::string_view line = model_.line(i);
        const bool last = i + 1 == model_.lineCount();
        ok = file.write(line.data(), static_cast<qint64>(line.size())) == static_cast<qint64>(line.size()) &&
             (last || file.write("\r\n", 2) == 2);
    }
    if (ok)
        ok = file.commit();
    if (!ok)
        reportFailure(tr("Cannot save to %1: %2").arg(path, file.errorString()));
    return ok;
}

void LogPane::reportFailure(const QString& text) const
{
    if (failureSink_)
        failureSink_(text);
}

void LogPane::chooseLogFile()
{
    if (log_) {
        stopLog();
        return;
    }
    const QString path = askPath_ ? askPath_(tr("Log to file"), suggestedLogPath(), true) : QString();
    if (!path.isEmpty())
        startLog(path, false);
}

void LogPane::chooseSaveFile()
{
    QString suggested = suggestedLogPath();
    suggested.replace(QStringLiteral(".log"), QStringLiteral(".txt"));
    const QString path = askPath_ ? askPath_(tr("Save as"), suggested, false) : QString();
    if (!path.isEmpty())
        saveTo(path);
}

void LogPane::clearPane()
{
    model_.clear();
    layout_.forget();
    caret_ = anchor_ = top_ = Mark{model_.firstLineNumber(), 0};
    appendsPending_ = false;
    repaint();
}

void LogPane::setCapacity(std::size_t lines, std::size_t bytes)
{
    model_.setCapacity(lines, bytes);
    scheduleFlush();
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

void LogPane::scheduleFlush()
{
    appendsPending_ = true;
    if (updateDepth_ == 0 && !flushTimer_->isActive())
        flushTimer_->start();
}

void LogPane::flush()
{
    flushTimer_->stop();
    if (!appendsPending_)
        return;
    appendsPending_ = false;
    // Each append leaves the caret after the newest entry, drops any selection and scrolls to it.
    const std::size_t last = model_.lineCount() - 1;
    caret_ = anchor_ = toMark({last, model_.line(last).size()});
    goalX_ = -1;
    ensureCaretVisible();
    repaint();
}

bool LogPane::flushScheduled() const
{
    return flushTimer_->isActive();
}

int LogPane::rowCount() const
{
    const_cast<LogPane*>(this)->refreshMetrics();
    return model_.rowCount();
}

QString LogPane::text()
{
    flush();
    const std::u16string all = model_.text();
    return QString::fromUtf16(all.data(), static_cast<qsizetype>(all.size()));
}

PanePosition LogPane::caret() const
{
    return toPosition(caret_);
}

QString LogPane::selectedText() const
{
    PanePosition from = toPosition(anchor_);
    PanePosition to = toPosition(caret_);
    if (to < from)
        std::swap(from, to);
    QString selected;
    for (std::size_t line = from.line; line <= to.line; ++line) {
        const std::string_view bytes = model_.line(line);
        const std::size_t start = line == from.line ? from.column : 0;
        const std::size_t end = line == to.line ? to.column : bytes.size();
        if (line > from.line)
            selected += QLatin1Char('\n');
        selected += glyphText(bytes.substr(start, end - start));
    }
    return selected;
}

// ---- metrics and positions ----

void LogPane::refreshMetrics()
{
    // The width comes from the pane's own geometry, which is right as soon as it is set, also
    // before the pane is first shown and its viewport laid out.
    const int width = std::max(1, contentsRect().width() - 2 * kMargin);
    if (width == metricsWidth_ && !fontChanged_)
        return;
    metricsWidth_ = width;
    fontChanged_ = false;
    const WrapMetrics metrics = wrapMetricsFor(paintFont_, width);
    if (metrics == measure_.metrics)
        return;
    measure_.metrics = metrics;
    model_.remeasure();
    layout_.forget();
}

void LogPane::repaint()
{
    viewport()->update();
}

PanePosition LogPane::toPosition(Mark mark) const
{
    const std::uint64_t first = model_.firstLineNumber();
    if (mark.line < first)
        return {0, 0};
    const std::size_t index = std::min<std::uint64_t>(mark.line - first, model_.lineCount() - 1);
    std::size_t column = mark.column;
    if (index == 0)
        column = column > model_.frontCut() ? column - model_.frontCut() : 0;
    return {index, std::min(column, model_.line(index).size())};
}

LogPane::Mark LogPane::toMark(PanePosition position) const
{
    return {model_.firstLineNumber() + position.line, position.column + (position.line == 0 ? model_.frontCut() : 0)};
}

PaneRow LogPane::topRow() const
{
    return layout_.rowOf(toPosition(top_));
}

void LogPane::setTopRow(PaneRow row)
{
    // Never further down than needed to show the last row at the bottom.
    PaneRow lowest{model_.lineCount() - 1, 0};
    lowest.row = layout_.rowsOf(lowest.line) - 1;
    layout_.move(lowest, -(visibleRows() - 1));
    if (before(lowest, row))
        row = lowest;
    top_ = toMark({row.line, layout_.span(row).first});
}

int LogPane::rowHeight() const
{
    return rowHeight_;
}

int LogPane::visibleRows() const
{
    return std::max(1, (viewport()->height() - 2 * kMargin) / rowHeight_);
}

QPoint LogPane::rowOrigin(int visibleIndex) const
{
    return {kMargin, kMargin + visibleIndex * rowHeight_};
}

PanePosition LogPane::positionAt(QPoint point) const
{
    PaneRow row = topRow();
    const int offset = point.y() - kMargin;
    const int rows = offset < 0 ? -1 - (-offset - 1) / rowHeight_ : offset / rowHeight_;
    layout_.move(row, rows);
    return layout_.at(row, (point.x() - kMargin) * kUnitsPerPixel);
}

QRect LogPane::caretRect() const
{
    if (caret_.line < model_.firstLineNumber())
        return {};
    const PanePosition position = toPosition(caret_);
    const PaneRow target = layout_.rowOf(position);
    PaneRow row = topRow();
    for (int i = 0; i <= visibleRows(); ++i) {
        if (row == target) {
            const QPoint origin = rowOrigin(i);
            const int x = origin.x() + layout_.xOf(position) / kUnitsPerPixel;
            return {x, origin.y(), 1, rowHeight_};
        }
        if (!layout_.below(row))
            break;
    }
    return {};
}

void LogPane::ensureCaretVisible()
{
    const PaneRow target = layout_.rowOf(toPosition(caret_));
    PaneRow row = topRow();
    if (before(target, row)) {
        setTopRow(target);
        return;
    }
    const int rows = visibleRows();
    for (int i = 0; i < rows; ++i) {
        if (row == target)
            return;
        if (!layout_.below(row))
            return;
    }
    PaneRow top = target;
    layout_.move(top, -(rows - 1));
    setTopRow(top);
}

void LogPane::scrollRows(int rows)
{
    PaneRow top = topRow();
    layout_.move(top, rows);
    setTopRow(top);
    repaint();
}

// ---- painting ----

void LogPane::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(paintFont_);
    PanePosition from = toPosition(anchor_);
    PanePosition to = toPosition(caret_);
    if (to < from)
        std::swap(from, to);
    PaneRow row = topRow();
    for (int i = 0;; ++i) {
        const QPoint origin = rowOrigin(i);
        if (origin.y() >= viewport()->height())
            break;
        paintRow(painter, row, origin, from, to);
        if (!layout_.below(row))
            break;
    }
    if (hasFocus() && caretShown_) {
        const QRect caret = caretRect();
        if (!caret.isNull())
            painter.fillRect(caret, palette().color(QPalette::Text));
    }
}

void LogPane::paintRow(QPainter& painter, PaneRow row, QPoint origin, PanePosition from, PanePosition to) const
{
    const std::string_view line = model_.line(row.line);
    const auto [start, end] = layout_.span(row);
    const int baseline = origin.y() + ascent_;
    const std::size_t selStart = from.line < row.line ? 0 : from.line == row.line ? from.column : SIZE_MAX;
    const std::size_t selEnd = to.line > row.line ? SIZE_MAX : to.line == row.line ? to.column : 0;
    const bool anySelected = from != to && selStart < selEnd;
    // Runs between tabs and selection edges are drawn at the x the wrapping measured.
    std::size_t i = start;
    std::int64_t x = 0;
    while (i < end) {
        const bool selected = anySelected && i >= selStart && i < selEnd;
        std::size_t j = i;
        std::int64_t runEnd = x;
        while (j < end && line[j] != '\t' && (anySelected ? ((j >= selStart && j < selEnd) == selected) : true)) {
            runEnd += measure_.metrics.advance[static_cast<unsigned char>(line[j])];
            ++j;
        }
        if (j == i) {  // a tab
            runEnd = nextTabStop(static_cast<std::int32_t>(x), measure_.metrics.tabStop);
            ++j;
        }
        const int left = origin.x() + static_cast<int>(x / kUnitsPerPixel);
        const int right = origin.x() + static_cast<int>((runEnd + kUnitsPerPixel - 1) / kUnitsPerPixel);
        if (selected) {
            painter.fillRect(QRect(left, origin.y(), right - left, rowHeight_), palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else {
            painter.setPen(palette().color(QPalette::Text));
        }
        if (line[i] != '\t')
            painter.drawText(QPointF(origin.x() + static_cast<qreal>(x) / kUnitsPerPixel, baseline),
                             glyphText(line.substr(i, j - i)));
        x = runEnd;
        i = j;
    }
    // A selected line break shows as a blank after the line's last row.
    if (anySelected && end == line.size() && selEnd == SIZE_MAX && row.line < to.line) {
        const int left = origin.x() + static_cast<int>(x / kUnitsPerPixel);
        painter.fillRect(QRect(left, origin.y(), measure_.metrics.advance[' '] / kUnitsPerPixel + 1, rowHeight_),
                         palette().color(QPalette::Highlight));
    }
}

void LogPane::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    refreshMetrics();
    ensureCaretVisible();
}

void LogPane::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        fontChanged();
}

void LogPane::fontChanged()
{
    paintFont_ = paneFont(font());
    const QFontMetrics metrics(paintFont_);
    ascent_ = metrics.ascent();
    rowHeight_ = std::max(1, metrics.height());
    fontChanged_ = true;
    refreshMetrics();
}

// ---- the user ----

bool LogPane::event(QEvent* e)
{
    // The user never edits a pane that lags behind its appends.
    if (isUserInput(e->type()))
        flush();
    if (e->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the pane while it has the focus, not to window shortcuts.
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste) ||
            key->matches(QKeySequence::SelectAll) || (!key->text().isEmpty() && key->text()[0].isPrint())) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool LogPane::viewportEvent(QEvent* e)
{
    if (isUserInput(e->type()))
        flush();
    return QAbstractScrollArea::viewportEvent(e);
}

void LogPane::moveCaret(PanePosition to, bool select, bool keepGoalX)
{
    caret_ = toMark(to);
    if (!select)
        anchor_ = caret_;
    if (!keepGoalX)
        goalX_ = -1;
    ensureCaretVisible();
    restartBlink();
    repaint();
}

bool LogPane::deleteSelection()
{
    if (caret_.line == anchor_.line && caret_.column == anchor_.column)
        return false;
    replaceSelection({});
    return true;
}

void LogPane::replaceSelection(std::string_view bytes)
{
    std::vector<std::string> lines(1, std::string(bytes));
    const PanePosition end = model_.replace(toPosition(anchor_), toPosition(caret_), std::move(lines));
    layout_.forget();
    caret_ = anchor_ = toMark(end);
    goalX_ = -1;
    ensureCaretVisible();
    restartBlink();
    repaint();
}

void LogPane::insertTyped(const QString& typed)
{
    const PanePosition end = model_.replace(toPosition(anchor_), toPosition(caret_), typedLines(typed));
    layout_.forget();
    caret_ = anchor_ = toMark(end);
    goalX_ = -1;
    ensureCaretVisible();
    restartBlink();
    repaint();
}

void LogPane::copy() const
{
    const QString selected = selectedText();
    if (!selected.isEmpty())
        QApplication::clipboard()->setText(selected);
}

void LogPane::cut()
{
    copy();
    deleteSelection();
}

void LogPane::paste()
{
    const QString pasted = QApplication::clipboard()->text();
    if (!pasted.isEmpty())
        insertTyped(pasted);
}

void LogPane::selectAll()
{
    flush();
    const std::size_t last = model_.lineCount() - 1;
    anchor_ = toMark({0, 0});
    caret_ = toMark({last, model_.line(last).size()});
    ensureCaretVisible();
    repaint();
}

bool LogPane::handleMoveKey(QKeyEvent* e)
{
    const PanePosition caret = toPosition(caret_);
    const std::size_t lineSize = model_.line(caret.line).size();
    auto horizontal = [&](bool forward, bool word) -> PanePosition {
        if (forward) {
            if (caret.column < lineSize)
                return word ? layout_.wordEnd(caret) : PanePosition{caret.line, caret.column + 1};
            return caret.line + 1 < model_.lineCount() ? PanePosition{caret.line + 1, 0} : caret;
        }
        if (caret.column > 0)
            return word ? layout_.wordStart(caret) : PanePosition{caret.line, caret.column - 1};
        return caret.line > 0 ? PanePosition{caret.line - 1, model_.line(caret.line - 1).size()} : caret;
    };
    auto vertical = [&](int rows) {
        if (goalX_ < 0)
            goalX_ = layout_.xOf(caret);
        PaneRow row = layout_.rowOf(caret);
        if (layout_.move(row, rows) == 0)
            return rows < 0 ? PanePosition{0, 0} : PanePosition{model_.lineCount() - 1, model_.line(model_.lineCount() - 1).size()};
        return layout_.at(row, goalX_);
    };
    auto rowEdge = [&](bool end) {
        const PaneRow row = layout_.rowOf(caret);
        const auto [first, past] = layout_.span(row);
        if (!end)
            return PanePosition{caret.line, first};
        return PanePosition{caret.line, past < lineSize && past > first ? past - 1 : past};
    };
    struct Move {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        std::function<PanePosition()> to;
        bool vertical;
    };
    const int page = std::max(1, visibleRows() - 1);
    const Move moves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, [&] { return horizontal(true, false); }, false},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, [&] { return horizontal(false, false); }, false},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, [&] { return horizontal(true, true); }, false},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, [&] { return horizontal(false, true); }, false},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, [&] { return vertical(1); }, true},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, [&] { return vertical(-1); }, true},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, [&] { return vertical(page); }, true},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, [&] { return vertical(-page); }, true},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, [&] { return rowEdge(false); }, false},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, [&] { return rowEdge(true); }, false},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, [&] { return PanePosition{caret.line, 0}; }, false},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, [&] { return PanePosition{caret.line, lineSize}; }, false},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, [&] { return PanePosition{0, 0}; }, false},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
         [&] { return PanePosition{model_.lineCount() - 1, model_.line(model_.lineCount() - 1).size()}; }, false},
    };
    for (const Move& m : moves) {
        const bool select = e->matches(m.select);
        if (!select && !e->matches(m.move))
            continue;
        moveCaret(m.to(), select, m.vertical);
        return true;
    }
    return false;
}

bool LogPane::handleEditKey(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy)) {
        copy();
    } else if (e->matches(QKeySequence::Cut)) {
        cut();
    } else if (e->matches(QKeySequence::Paste)) {
        paste();
    } else if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord)) {
        if (!deleteSelection()) {
            const PanePosition caret = toPosition(caret_);
            anchor_ = toMark(e->matches(QKeySequence::DeleteStartOfWord) ? layout_.wordStart(caret) : layout_.wordEnd(caret));
            deleteSelection();
        }
    } else if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        if (!deleteSelection()) {
            const PanePosition caret = toPosition(caret_);
            const bool back = e->key() == Qt::Key_Backspace;
            PanePosition other = caret;
            if (back && caret.column > 0)
                other.column = caret.column - 1;
            else if (back && caret.line > 0)
                other = {caret.line - 1, model_.line(caret.line - 1).size()};
            else if (!back && caret.column < model_.line(caret.line).size())
                other.column = caret.column + 1;
            else if (!back && caret.line + 1 < model_.lineCount())
                other = {caret.line + 1, 0};
            anchor_ = toMark(other);
            deleteSelection();
        }
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        insertTyped(QStringLiteral("\n"));
    } else if (!e->text().isEmpty() && e->text()[0].isPrint() &&
               !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        insertTyped(e->text());
    } else {
        return false;
    }
    return true;
}

void LogPane::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier) || e->key() == Qt::Key_Menu) {
        // The keyboard's ways to the context menu on this desktop.
        const QRect caret = caretRect();
        const QPoint at = caret.isNull() ? QPoint(kMargin, kMargin) : caret.bottomLeft();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menu);
        return;
    }
    if (handleMoveKey(e) || handleEditKey(e)) {
        e->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void LogPane::mousePressEvent(QMouseEvent* e)
{
    const PanePosition at = positionAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        moveCaret(at, e->modifiers() & Qt::ShiftModifier);
        selecting_ = true;
    } else if (e->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        moveCaret(at, false);
        const QString selection = QApplication::clipboard()->text(QClipboard::Selection);
        if (!selection.isEmpty())
            insertTyped(selection);
    }
}

void LogPane::mouseMoveEvent(QMouseEvent* e)
{
    if (!selecting_ || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint point = e->position().toPoint();
    if (point.y() < 0)
        scrollRows(-1);
    else if (point.y() > viewport()->height())
        scrollRows(1);
    moveCaret(positionAt(point), true);
}

void LogPane::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    selecting_ = false;
    QClipboard* clipboard = QApplication::clipboard();
    const QString selected = selectedText();
    if (clipboard->supportsSelection() && !selected.isEmpty())
        clipboard->setText(selected, QClipboard::Selection);
}

void LogPane::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const PanePosition at = positionAt(e->position().toPoint());
    anchor_ = toMark(layout_.wordStart({at.line, at.column + 1 <= model_.line(at.line).size() ? at.column + 1 : at.column}));
    moveCaret(layout_.wordEnd(at), true);
}

void LogPane::wheelEvent(QWheelEvent* e)
{
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        scrollRows(-steps * kWheelRowsPerStep);
    e->accept();
}

void LogPane::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
    repaint();
}

void LogPane::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    repaint();
}

void LogPane::restartBlink()
{
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void LogPane::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    caretShown_ = !caretShown_;
    viewport()->update(caretRect().adjusted(-1, 0, 1, 0));
}

QMenu* LogPane::createEditMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const bool selected = !(caret_.line == anchor_.line && caret_.column == anchor_.column);
    auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled, auto fn) {
        QAction* action = menu->addAction(text, this, fn);
        action->setShortcut(QKeySequence(key));
        action->setEnabled(enabled);
    };
    add(tr("Cu&t"), QKeySequence::Cut, selected, [this] { cut(); });
    add(tr("&Copy"), QKeySequence::Copy, selected, [this] { copy(); });
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    add(tr("&Paste"), QKeySequence::Paste, clip != nullptr && clip->hasText(), [this] { paste(); });
    add(tr("Delete"), QKeySequence::Delete, selected, [this] { deleteSelection(); });
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, true, [this] { selectAll(); });
    return menu;
}

QMenu* LogPane::createPaneMenu(QWidget* parent)
{
    QMenu* menu = createEditMenu(parent);
    menu->addSeparator();
    QAction* logging = menu->addAction(tr("&Log to file..."), this, [this] { chooseLogFile(); });
    logging->setCheckable(true);
    logging->setChecked(log_ != nullptr);
    menu->addAction(tr("Sa&ve as..."), this, [this] { chooseSaveFile(); });
    menu->addAction(tr("C&lear"), this, [this] { clearPane(); });
    menu->addSeparator();
    QAction* hex = menu->addAction(tr("Show as &hex"), this, [this](bool on) { setHexView(on); });
    hex->setCheckable(true);
    hex->setChecked(hexView_);
    QAction* stamps = menu->addAction(tr("Ti&me stamps"), this, [this](bool on) { setTimeStamps(on); });
    stamps->setCheckable(true);
    stamps->setChecked(timeStamps_);
    return menu;
}

void LogPane::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createPaneMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    e->accept();
}

void LogPane::inputMethodEvent(QInputMethodEvent* e)
{
    if (!e->commitString().isEmpty())
        insertTyped(e->commitString());
    e->accept();
}

QVariant LogPane::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect().translated(viewport()->pos());
    case Qt::ImFont:
        return paintFont_;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
        return static_cast<int>(toPosition(query == Qt::ImCursorPosition ? caret_ : anchor_).column);
    case Qt::ImSurroundingText:
        return glyphText(model_.line(toPosition(caret_).line));
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace panes
