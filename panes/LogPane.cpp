#include "panes/LogPane.h"

#include "base/Guarded.h"
#include "panes/ByteGlyphs.h"
#include "panes/CaretMoves.h"
#include "panes/FontAdvances.h"
#include "panes/PaneFiles.h"
#include "panes/RowRuns.h"
#include "panes/Utf8Text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QActionGroup>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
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
// Has to equal the constant of the same name in FontAdvances.cpp, which scales the advances: mouse
// positions are multiplied by it and row positions divided by it.
constexpr int kUnitsPerPixel = 64;

// Picks the events that flush pending appends before they are handled. Mouse moves and releases
// are not among them, so a drag under way leaves the flush to the timer.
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

// A key held with Alt, Control or Meta is a shortcut (a mnemonic, a window's command), never
// text for the pane, whatever character it carries.
bool typesText(const QKeyEvent* key)
{
    return !key->text().isEmpty() && key->text()[0].isPrint() &&
           !(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
}

// Order on screen: by line first, then by wrapped row within the line.
bool before(PaneRow a, PaneRow b)
{
    return a.line < b.line || (a.line == b.line && a.row < b.row);
}

QString fromUtf16(const std::u16string& glyphs)
{
    return QString::fromUtf16(glyphs.data(), static_cast<qsizetype>(glyphs.size()));
}

// An update of the pane (see beginUpdate) for as long as it lives; none for no pane.
class UpdateScope {
public:
    explicit UpdateScope(LogPane* pane) : pane_(pane)
    {
        if (pane_)
            pane_->beginUpdate();
    }
    ~UpdateScope()
    {
        if (pane_)
            pane_->endUpdate();
    }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;

private:
    LogPane* pane_;
};

bool isControlPicture(char32_t c)
{
    return (c >= 0x2400 && c < 0x2420) || c == 0x2421;
}

// The lines of typed or pasted text: CR LF, CR and LF each end a line. In a pane that shows
// UTF-8, a character outside ASCII goes in as UTF-8 (a control's picture still as its byte).
std::vector<std::string> typedLines(const QString& typed, bool utf8)
{
    std::vector<std::string> lines(1);
    const QList<uint> characters = typed.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const auto c = static_cast<char32_t>(characters[i]);
        if (c == U'\r' || c == U'\n') {
            if (c == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n')
                ++i;
            lines.emplace_back();
        } else if (utf8 && c >= 0x80 && !isControlPicture(c)) {
            appendUtf8(lines.back(), c);
        } else {
            lines.back().push_back(c > 0xFFFF ? '?' : byteOfTyped(static_cast<char16_t>(c)));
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
    // The width is asked for at every append; a pane inside a desktop window has no unsafe
    // area to keep clear of, and looking for one walks up to the window each time.
    setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    viewport()->setCursor(Qt::IBeamCursor);
    flushTimer_ = new QTimer(this);
    flushTimer_->setSingleShot(true);
    flushTimer_->setInterval(kFlushIntervalMs);
    connect(flushTimer_, &QTimer::timeout, this, [this] { flush(); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { scrollBarAction(action); });
    files_ = new PaneFiles(this);
    fontChanged();
}

LogPane::~LogPane() = default;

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
    const UpdateScope update(bounded ? this : nullptr);
    releaseHeldTail();
    const std::string stamp = stampNow();
    files_->log(stamp, entry);
    // The plain view of an entry without a stamp is its text as it stands: no copy.
    std::string shown;
    std::string_view text = entry.text;
    if (hexView_) {
        shown = stamp + panes::hexView(entry);
        text = shown;
    } else if (hideTerminalCodes_ && entry.hasData) {
        // An entry that quotes a peer's bytes is read on its own: a sequence one datagram or
        // session left open must not swallow the next entry, of another peer perhaps.
        shown = stamp;
        TerminalCodeFilter(textAsUtf8_).feed(entry.text, shown);
        text = shown;
    } else if (!stamp.empty()) {
        shown = stamp + std::string(entry.text);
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

void LogPane::appendReceived(std::size_t size, const PaneModel::Fill& fill)
{
    if (hexView_ || timeStamps_ || textAsUtf8_ || hideTerminalCodes_) {
        // Shown otherwise than as they came: read aside, then appended.
        std::string bytes(size, '\0');
        bytes.resize(size == 0 ? 0 : std::min(fill(bytes.data(), size), size));
        appendPeerRead(bytes);
        return;
    }
    const UpdateScope update(this);
    refreshMetrics();
    const std::string_view received = model_.appendBounded(size, fill);
    // Logged once they are in the pane: what the log does cannot reach the room they were read into.
    files_->log({}, PaneEntry{received, true, {}, received});
    scheduleFlush();
}

void LogPane::appendPeerRead(std::string_view bytes)
{
    if (hexView_ || (!textAsUtf8_ && !hideTerminalCodes_)) {
        appendEntry(PaneEntry{bytes, true, {}, bytes}, true);
        return;
    }
    // Each read an entry of its own, as it comes, but a terminal's sequence and a character
    // split between two reads are carried to the next.
    const UpdateScope update(this);
    const std::string stamp = stampNow();
    files_->log(stamp, PaneEntry{bytes, true, {}, bytes});
    std::string shown = stamp + heldTail_;
    heldTail_.clear();
    if (hideTerminalCodes_)
        codes_.feed(bytes, shown);
    else
        shown.append(bytes);
    if (textAsUtf8_) {
        const std::size_t open = utf8OpenTail(shown);
        heldTail_.assign(shown, shown.size() - open, open);
        shown.resize(shown.size() - open);
    }
    // A read that shows nothing (a colour change, the first byte of a character) adds no line.
    if (!bytes.empty() && shown.size() == stamp.size())
        return;
    refreshMetrics();
    model_.appendBounded(shown);
    scheduleFlush();
}

void LogPane::releaseHeldTail()
{
    if (heldTail_.empty())
        return;
    const std::string tail = std::move(heldTail_);
    heldTail_.clear();
    refreshMetrics();
    model_.appendBounded(stampNow() + tail);
}

void LogPane::appendStream(std::string_view bytes)
{
    if (hexView_) {
        appendEntry(PaneEntry{bytes, true, {}, bytes}, true);
        return;
    }
    const UpdateScope update(this);
    releaseHeldTail();
    const std::string stamp = stampNow();
    files_->log(stamp, PaneEntry{bytes, true, {}, bytes});
    std::string_view shown = bytes;
    if (hideTerminalCodes_) {
        shown_.clear();
        codes_.feed(bytes, shown_);
        shown = shown_;
    }
    refreshMetrics();
    model_.appendStream(shown, stamp);
    scheduleFlush();
}

std::string LogPane::stampNow() const
{
    if (!timeStamps_)
        return {};
    const QTime now = clock_();
    return timeStamp(now.hour(), now.minute(), now.second(), now.msec());
}

void LogPane::setHexView(bool on)
{
    if (on == hexView_)
        return;
    hexView_ = on;
    // Columns of hex digits line up only in a fixed-pitch font, of the same size.
    if (on) {
        textFont_ = font();
        // The rows' room at the narrowest: the pane's width less its frame and margins.
        ensurePolished();
        const int room = narrowestWidth_ > 0
                             ? std::max(1, narrowestWidth_ - (width() - contentsRect().width()) - scrollBarWidth() - 2 * kMargin)
                             : 0;
        setFont(fittingColumns(fixedPitchFont(textFont_), hexRowColumns(), room));
    } else {
        setFont(textFont_);
    }
}

void LogPane::setTextAsUtf8(bool on)
{
    textAsUtf8ByDefault_ = on;
    chooseTextAsUtf8(on);
}

void LogPane::chooseTextAsUtf8(bool on)
{
    if (on == textAsUtf8_)
        return;
    if (!on)
        releaseHeldTail();
    textAsUtf8_ = on;
    codes_.setUtf8(on);
    // What the pane holds is shown again in the new way: its rows, its caret's places.
    measure_.metrics.characters = on ? &characterAdvances_ : nullptr;
    model_.remeasure();
    layout_.forget();
    scheduleFlush();
    viewport()->update();
}

void LogPane::setHideTerminalCodes(bool on)
{
    hideTerminalCodesByDefault_ = on;
    chooseHideTerminalCodes(on);
}

void LogPane::chooseHideTerminalCodes(bool on)
{
    if (on == hideTerminalCodes_)
        return;
    hideTerminalCodes_ = on;
    // A sequence begun while they showed is not one to look for the end of.
    codes_.reset();
}

QString LogPane::logFile() const
{
    return files_->logFile();
}

void LogPane::startLog(const QString& path, bool resumed)
{
    files_->startLog(path, resumed);
}

void LogPane::stopLog()
{
    files_->stopLog();
}

void LogPane::clearPane()
{
    heldTail_.clear();
    model_.clear();
    layout_.forget();
    caret_ = anchor_ = top_ = Mark{model_.firstLineNumber(), 0};
    appendsPending_ = false;
    followsEnd_ = true;
    syncScrollBar();
    viewport()->update();
}

void LogPane::setCapacity(std::size_t lines, std::size_t bytes)
{
    model_.setCapacity(lines, bytes);
    scheduleFlush();
}

void LogPane::setLinesKept(const LinesKept& kept)
{
    defaultKept_ = kept;
    chooseLinesKept(kept);
}

void LogPane::chooseLinesKept(const LinesKept& kept)
{
    flush();
    kept_ = kept;
    const bool bar = scrollsBack(kept);
    setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The rows are as wide as the bar leaves them (see refreshMetrics), and the bound counts rows.
    measuredOuterWidth_ = -1;
    refreshMetrics();
    model_.setLinesKept(kept);
    layout_.forget();
    followsEnd_ = true;
    appendsPending_ = true;
    flush();
}

void LogPane::beginUpdate()
{
    ++updateDepth_;
}

void LogPane::endUpdate()
{
    // Only the outermost end schedules the flush, and an end without a begin is ignored, so the
    // depth does not go below zero.
    if (updateDepth_ > 0 && --updateDepth_ == 0)
        scheduleFlush();
}

void LogPane::scheduleFlush()
{
    appendsPending_ = true;
    // A running timer is not started again, so a steady stream of appends cannot keep pushing the
    // flush back. Inside an update only the flag is set, and endUpdate() starts the timer.
    if (updateDepth_ == 0 && !flushTimer_->isActive())
        flushTimer_->start();
}

void LogPane::flush()
{
    flushTimer_->stop();
    if (!appendsPending_)
        return;
    appendsPending_ = false;
    if (scrollsBack(kept_) && !followsEnd_) {
        // The user reads further up, as in a terminal: the view, the caret and the selection
        // stay where they are (where their lines went, at the oldest kept).
        syncScrollBar();
        viewport()->update();
        return;
    }
    // Each append leaves the caret after the newest entry, drops any selection and scrolls to it.
    const std::size_t last = model_.lineCount() - 1;
    caret_ = anchor_ = toMark({last, model_.line(last).size()});
    goalX_ = -1;
    ensureCaretVisible();
    syncScrollBar();
    viewport()->update();
}

bool LogPane::flushScheduled() const
{
    return flushTimer_->isActive();
}

int LogPane::rowCount() const
{
    // Counts depend on the wrap width, so a changed width is taken in first, even from this const
    // method.
    const_cast<LogPane*>(this)->refreshMetrics();
    return model_.rowCount();
}

QString LogPane::text()
{
    flush();
    return fromUtf16(model_.text(textAsUtf8_));
}

PanePosition LogPane::caret() const
{
    return toPosition(caret_);
}

QString LogPane::selectedText() const
{
    PanePosition from = toPosition(anchor_);
    PanePosition to = toPosition(caret_);
    // The caret may stand before the anchor when the user selected backwards.
    if (to < from)
        std::swap(from, to);
    QString selected;
    // For lines "abcd", "ef" and "ghi" with a selection from {0, 2} to {2, 1}, the pieces are
    // "cd", "ef" and "g", joined by LF.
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
    // before the pane is first shown and its viewport laid out. Asked at every append: the
    // pane's own width tells at once whether anything can have changed, its contents' width
    // (through the frame's and the style's margins) takes far longer to work out.
    if (width() == measuredOuterWidth_ && !fontChanged_)
        return;
    measuredOuterWidth_ = width();
    const int rowWidth = std::max(1, contentsRect().width() - scrollBarWidth() - 2 * kMargin);
    if (rowWidth == metricsWidth_ && !fontChanged_)
        return;
    metricsWidth_ = rowWidth;
    fontChanged_ = false;
    WrapMetrics metrics = wrapMetricsFor(paintFont_, rowWidth);
    metrics.characters = measure_.metrics.characters;
    if (metrics == measure_.metrics)
        return;
    measure_.metrics = metrics;
    model_.remeasure();
    layout_.forget();
}

// Turns a mark into a position that exists in the model now. With first line number 100 and 10
// bytes cut from that line's front, mark {103, 5} becomes {3, 5} and mark {100, 25} becomes {0,
// 15}. Marks in lines or bytes already gone land on {0, 0}, and those past the end are clamped to
// it.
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

// The reverse of toPosition: with the same numbers, {0, 15} becomes {100, 25}. Adding the front
// cut keeps the mark on its byte when more is cut later.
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
    const PaneRow lowest = lowestTop();
    if (before(lowest, row))
        row = lowest;
    top_ = toMark({row.line, layout_.span(row).first});
    followsEnd_ = row == lowest;
    syncScrollBar();
}

PaneRow LogPane::lowestTop() const
{
    PaneRow lowest{model_.lineCount() - 1, 0};
    lowest.row = layout_.rowsOf(lowest.line) - 1;
    layout_.move(lowest, -(visibleRows() - 1));
    return lowest;
}

int LogPane::barValueOf(PaneRow top, PaneRow lowest) const
{
    if (top == lowest)
        return static_cast<int>(lowest.line) + (lowest.row > 0 ? 1 : 0);
    return static_cast<int>(top.line);
}

int LogPane::scrollBarWidth() const
{
    // Asked before the viewport is laid out: the width the scroll area gives the bar, where the
    // style draws the frame around both (else the frame's rectangle leaves the bar out already).
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn ||
        style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
        return 0;
    return verticalScrollBar()->sizeHint().width();
}

void LogPane::syncScrollBar()
{
    // In lines, not rows: the rows of lines far off screen are never laid out. The ends are
    // exact: 0 shows the oldest kept line at the top, the maximum the newest row at the bottom.
    if (!scrollsBack(kept_))
        return;
    const PaneRow lowest = lowestTop();
    QScrollBar* bar = verticalScrollBar();
    syncingBar_ = true;
    bar->setRange(0, barValueOf(lowest, lowest));
    bar->setPageStep(visibleRows());
    bar->setValue(barValueOf(topRow(), lowest));
    syncingBar_ = false;
}

void LogPane::scrollContentsBy(int, int)
{
    // The bar was moved by the user (dragged, clicked or turned by the wheel over it).
    if (syncingBar_)
        return;
    const int value = verticalScrollBar()->value();
    const PaneRow lowest = lowestTop();
    if (value == barValueOf(topRow(), lowest))
        return;  // the bar names the view already
    if (value > static_cast<int>(lowest.line))
        setTopRow(lowest);
    else
        setTopRow({static_cast<std::size_t>(std::max(0, value)), 0});
    viewport()->update();
}

void LogPane::scrollBarAction(int action)
{
    // The bar's arrows and the track beside its handle go by rows, as the wheel and the keys do;
    // a line of a hundred rows is not one step.
    int rows = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: rows = 1; break;
    case QAbstractSlider::SliderSingleStepSub: rows = -1; break;
    case QAbstractSlider::SliderPageStepAdd: rows = std::max(1, visibleRows() - 1); break;
    case QAbstractSlider::SliderPageStepSub: rows = -std::max(1, visibleRows() - 1); break;
    default: return;
    }
    scrollRows(rows);
    // The slider then takes the place the view now has, not one a step from the old.
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->value());
}

int LogPane::visibleRows() const
{
    // Counts whole rows only, and at least one: a height of 208 with rows of 16 gives 200 / 16, so
    // 12.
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
    // Rounds down on both sides of zero. With rows of 16, offsets -1 to -16 give row -1 and -17
    // gives -2; plain division would turn -1 into 0, the top row itself.
    const int rows = offset < 0 ? -1 - (-offset - 1) / rowHeight_ : offset / rowHeight_;
    layout_.move(row, rows);
    return layout_.at(row, (point.x() - kMargin) * kUnitsPerPixel);
}

QRect LogPane::caretRect() const
{
    // toPosition() would move a caret whose line is gone to {0, 0} and so show it where it is not.
    // Callers have to expect the null rectangle, returned as well when the caret is scrolled out
    // of view.
    if (caret_.line < model_.firstLineNumber())
        return {};
    const PanePosition position = toPosition(caret_);
    const PaneRow target = layout_.rowOf(position);
    PaneRow row = topRow();
    // One row more than visibleRows(), as the last row may be cut off by the bottom edge.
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

// Scrolls no further than needed: a caret above the view gets the top row, one below it gets the
// bottom row, and one already in view changes nothing.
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
    // Going up rows - 1 from the caret's row puts that row last among the whole rows.
    layout_.move(top, -(rows - 1));
    setTopRow(top);
}

void LogPane::scrollRows(int rows)
{
    PaneRow top = topRow();
    layout_.move(top, rows);
    setTopRow(top);
    viewport()->update();
}

// ---- painting ----

QString LogPane::glyphText(std::string_view bytes) const
{
    return fromUtf16(textAsUtf8_ ? utf8Glyphs(bytes, glyphOf) : glyphsOf(bytes));
}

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
        // Goes by pixels rather than visibleRows(), so a row cut off at the bottom is painted too.
        if (origin.y() >= viewport()->height())
            break;
        paintRow(painter, row, origin, from, to);
        if (!layout_.below(row))
            break;
    }
    // Painted last, so that neither text nor highlight covers it.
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
    const std::size_t selectionFrom = from.line < row.line ? 0 : from.line == row.line ? from.column : SIZE_MAX;
    const std::size_t selectionTo = to.line > row.line ? SIZE_MAX : to.line == row.line ? to.column : 0;
    auto pixels = [&origin](std::int64_t units) { return origin.x() + static_cast<int>(units / kUnitsPerPixel); };
    std::int64_t x = 0;
    for (const RowRun& run : rowRuns(line, start, end, measure_.metrics, selectionFrom, selectionTo)) {
        if (run.selected) {
            // Rounded up to a whole pixel while the left edge is rounded down, so the highlight
            // covers the full glyphs: a run from 70 to 130 units is filled from pixel 1 up to
            // pixel 3.
            const int right = pixels(run.right + kUnitsPerPixel - 1);
            painter.fillRect(QRect(pixels(run.left), origin.y(), right - pixels(run.left), rowHeight_),
                             palette().color(QPalette::Highlight));
        }
        if (!run.tab) {
            painter.setPen(palette().color(run.selected ? QPalette::HighlightedText : QPalette::Text));
            painter.drawText(QPointF(origin.x() + static_cast<qreal>(run.left) / kUnitsPerPixel, origin.y() + ascent_),
                             glyphText(line.substr(run.from, run.to - run.from)));
        }
        // Stays 0 for an empty line, whose selected line break is then drawn at the left margin.
        x = run.right;
    }
    // A selected line break shows as a blank after the line's last row.
    if (from != to && end == line.size() && selectionTo == SIZE_MAX && selectionFrom <= end && row.line < to.line) {
        painter.fillRect(QRect(pixels(x), origin.y(), measure_.metrics.advance[' '] / kUnitsPerPixel + 1, rowHeight_),
                         palette().color(QPalette::Highlight));
    }
}

void LogPane::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    refreshMetrics();
    ensureCaretVisible();
    syncScrollBar();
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
    characterAdvances_.setFont(paintFont_);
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
    if (e->type() == QEvent::ContentsRectChange)
        measuredOuterWidth_ = -1;
    // Before Tab's move of the focus, which a terminal's owner sends on as any other key.
    if (e->type() == QEvent::KeyPress && keyTaker_ && keyTaker_(*static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the pane while it has the focus, not to window shortcuts.
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste) ||
            key->matches(QKeySequence::SelectAll) || typesText(key)) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// A scroll area receives its viewport's mouse, wheel and context menu events here, while keys and
// focus arrive in event(), so both places flush.
bool LogPane::viewportEvent(QEvent* e)
{
    if (isUserInput(e->type()))
        flush();
    return QAbstractScrollArea::viewportEvent(e);
}

// Without select the anchor follows the caret, which drops the selection. goalX_ is the x that
// moves between rows aim for; any other move sets it to -1, meaning none.
void LogPane::moveCaret(PanePosition to, bool select, bool keepGoalX)
{
    caret_ = toMark(to);
    if (!select)
        anchor_ = caret_;
    if (!keepGoalX)
        goalX_ = -1;
    ensureCaretVisible();
    restartBlink();
    viewport()->update();
}

bool LogPane::hasSelection() const
{
    return caret_.line != anchor_.line || caret_.column != anchor_.column;
}

bool LogPane::deleteSelection()
{
    if (!hasSelection())
        return false;
    // No text is one empty line to the model, so the selection is replaced by nothing.
    insertTyped({});
    return true;
}

void LogPane::insertTyped(const QString& typed)
{
    const PanePosition end = model_.replace(toPosition(anchor_), toPosition(caret_), typedLines(typed, textAsUtf8_));
    layout_.forget();
    caret_ = anchor_ = toMark(end);
    goalX_ = -1;
    ensureCaretVisible();
    syncScrollBar();
    restartBlink();
    viewport()->update();
}

void LogPane::copy() const
{
    const QString selected = selectedText();
    // An empty selection leaves the clipboard's content as it is.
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
    insertPasted(QApplication::clipboard()->text());
}

void LogPane::insertPasted(const QString& pasted)
{
    if (pasted.isEmpty() || (pasteTaker_ && pasteTaker_(pasted)))
        return;
    insertTyped(pasted);
}

void LogPane::selectAll()
{
    // Appends still pending would otherwise move the caret to the end at the next flush and drop
    // this selection.
    flush();
    const std::size_t last = model_.lineCount() - 1;
    anchor_ = toMark({0, 0});
    caret_ = toMark({last, model_.line(last).size()});
    ensureCaretVisible();
    viewport()->update();
}

bool LogPane::handleMoveKey(QKeyEvent* e)
{
    struct KeyMove {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        CaretMove to;
    };
    // Each entry pairs a plain move with the same move while selecting; both lead to one target,
    // and only the anchor's treatment differs.
    static constexpr KeyMove kMoves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, CaretMove::NextCharacter},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, CaretMove::PreviousCharacter},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, CaretMove::NextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, CaretMove::PreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, CaretMove::NextRow},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, CaretMove::PreviousRow},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, CaretMove::NextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, CaretMove::PreviousPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, CaretMove::RowStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, CaretMove::RowEnd},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, CaretMove::LineStart},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, CaretMove::LineEnd},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, CaretMove::Start},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, CaretMove::End},
    };
    for (const KeyMove& m : kMoves) {
        const bool select = e->matches(m.select);
        if (!select && !e->matches(m.move))
            continue;
        // One row less than the view, so a row of the old page stays in sight: with 12 visible
        // rows a page is 11.
        const int page = std::max(1, visibleRows() - 1);
        // goalX_ goes into movedCaret() first; moveCaret() then keeps it for vertical moves, so
        // going down past a short row can return to the old x.
        moveCaret(movedCaret(model_, layout_, toPosition(caret_), m.to, page, goalX_), select, isVerticalMove(m.to));
        return true;
    }
    return false;
}

bool LogPane::handleEditKey(QKeyEvent* e)
{
    // Alt with any key is the window's: a mnemonic no control took edits nothing either.
    if (e->modifiers() & Qt::AltModifier)
        return false;
    if (e->matches(QKeySequence::Copy)) {
        copy();
    } else if (e->matches(QKeySequence::Cut)) {
        cut();
    } else if (e->matches(QKeySequence::Paste)) {
        paste();
    } else if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord) ||
               e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        // Without a selection, what goes is the caret's neighbour: a character or a word back
        // or forward, a line break at a line's edge.
        if (!deleteSelection()) {
            const bool word = e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord);
            const bool back = e->matches(QKeySequence::DeleteStartOfWord) || e->key() == Qt::Key_Backspace;
            const CaretMove to = word ? (back ? CaretMove::PreviousWord : CaretMove::NextWord)
                                      : (back ? CaretMove::PreviousCharacter : CaretMove::NextCharacter);
            std::int32_t unusedX = -1;
            anchor_ = toMark(movedCaret(model_, layout_, toPosition(caret_), to, 1, unusedX));
            deleteSelection();
        }
    } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        insertTyped(QStringLiteral("\n"));
    } else if (typesText(e)) {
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
        // A caret out of view has no rectangle, so the menu opens at the text's top left corner.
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
        insertPasted(QApplication::clipboard()->text(QClipboard::Selection));
    }
}

void LogPane::mouseMoveEvent(QMouseEvent* e)
{
    if (!selecting_ || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint point = e->position().toPoint();
    // Each move event outside the view scrolls one row. The scroll comes before positionAt(),
    // which has to map the point with the new top row.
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
    // Only platforms with a separate mouse selection get it, and a mere click, which selects
    // nothing, does not overwrite it.
    if (clipboard->supportsSelection() && !selected.isEmpty())
        clipboard->setText(selected, QClipboard::Selection);
}

void LogPane::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const PanePosition at = positionAt(e->position().toPoint());
    anchor_ = toMark(layout_.wordStart(layout_.nextCharacter(at)));
    moveCaret(layout_.wordEnd(at), true);
}

void LogPane::wheelEvent(QWheelEvent* e)
{
    // Qt reports 120 for one notch of a common wheel. A delta of 240 is 2 steps and scrolls by -6
    // rows, which is up; the caret stays where it is in the text.
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        scrollRows(-steps * kWheelRowsPerStep);
    e->accept();
}

void LogPane::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
    viewport()->update();
}

void LogPane::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    blink_.stop();
    viewport()->update();
}

void LogPane::restartBlink()
{
    // Shown at once after each move, so the caret does not vanish while the user types or moves
    // it.
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    // Half the flash time on and half off: 1000 ms gives a tick every 500 ms. A time of zero or
    // less means no blinking, and the caret stays shown.
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
}

void LogPane::timerEvent(QTimerEvent* e)
{
    // The base class may run timers of its own, so their events must reach it.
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
    // States are taken when the menu is built, so a menu serves for one showing and
    // contextMenuEvent() makes a new one each time.
    const bool selected = hasSelection();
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
    // The dialogs come once the menu has returned (see base::postedSlot).
    QAction* logging = menu->addAction(tr("&Log to file..."), this, base::postedSlot(this, [this] { files_->chooseLog(); }));
    logging->setCheckable(true);
    logging->setChecked(!files_->logFile().isEmpty());
    menu->addAction(tr("Sa&ve as..."), this, base::postedSlot(this, [this] { files_->chooseSave(model_); }));
    menu->addAction(tr("Cl&ear"), this, [this] { clearPane(); });
    menu->addSeparator();
    QAction* hex = menu->addAction(tr("Show as &hex"), this, [this](bool on) { setHexView(on); });
    hex->setCheckable(true);
    hex->setChecked(hexView_);
    QAction* stamps = menu->addAction(tr("Ti&me stamps"), this, [this](bool on) { setTimeStamps(on); });
    stamps->setCheckable(true);
    stamps->setChecked(timeStamps_);
    QAction* utf8 = menu->addAction(tr("Text as &UTF-8"), this, [this](bool on) { chooseTextAsUtf8(on); });
    utf8->setCheckable(true);
    utf8->setChecked(textAsUtf8_);
    QAction* codes = menu->addAction(tr("Hide terminal co&des"), this, [this](bool on) { chooseHideTerminalCodes(on); });
    codes->setCheckable(true);
    codes->setChecked(hideTerminalCodes_);
    addLinesKeptMenu(menu);
    return menu;
}

void LogPane::addLinesKeptMenu(QMenu* menu)
{
    QMenu* kept = menu->addMenu(tr("Lines &kept"));
    auto* group = new QActionGroup(kept);
    std::vector<LinesKept> choices(kLinesKeptChoices.begin(), kLinesKeptChoices.end());
    // A pane its owner keeps otherwise (the UDP pane's datagrams) offers that too.
    if (std::find(choices.begin(), choices.end(), defaultKept_) == choices.end())
        choices.push_back(defaultKept_);
    // The keys of the entries: a letter or a digit of their own.
    static const char* const kKeys[] = {"&About", "1&0,000", "&1,000,000"};
    for (std::size_t i = 0; i < choices.size(); ++i) {
        const LinesKept choice = choices[i];
        QString label = QString::fromStdString(linesKeptLabel(choice));
        if (i < std::size(kKeys))
            label.replace(QString(kKeys[i]).remove('&'), kKeys[i]);
        QAction* action = kept->addAction(label, this, [this, choice] { chooseLinesKept(choice); });
        action->setCheckable(true);
        action->setChecked(choice == kept_);
        group->addAction(action);
    }
}

void LogPane::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createPaneMenu(this);
    if (menuExtender_)
        menuExtender_(*menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    e->accept();
}

void LogPane::inputMethodEvent(QInputMethodEvent* e)
{
    // Only committed text enters the pane; text still being composed is not shown.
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
    case Qt::ImAnchorPosition: {
        const PanePosition at = toPosition(query == Qt::ImCursorPosition ? caret_ : anchor_);
        // An input method counts in the surrounding text's UTF-16 units; in UTF-8 a character's
        // bytes are fewer of them.
        if (textAsUtf8_)
            return static_cast<int>(glyphText(model_.line(at.line).substr(0, at.column)).size());
        return static_cast<int>(at.column);
    }
    case Qt::ImSurroundingText:
        return glyphText(model_.line(toPosition(caret_).line));
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace panes
