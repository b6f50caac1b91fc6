#pragma once
// A log pane: a word-wrapped, editable text area written to by appends, with a vertical scroll
// bar only where it keeps more than about 200 rows. It shows a PaneModel directly and lays out
// only the rows on screen, so appending, trimming, scrolling and painting cost what the new bytes
// or the screen cost, whatever the pane holds and however long a line is. Appends reach the
// screen at most once per frame; the caret and the scrolling follow them, except in a pane with a
// scroll bar while the user has scrolled away from the end to read.
// The user can place the caret, select with mouse and keyboard, type, delete, cut, copy and
// paste; Tab leaves the pane.
#include "panes/EntryView.h"
#include "panes/FontAdvances.h"
#include "panes/LinesKept.h"
#include "panes/PaneFiles.h"
#include "panes/PaneLayout.h"
#include "panes/PaneModel.h"
#include "panes/TerminalCodeFilter.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QKeyEvent;
class QMenu;
class QTimer;

namespace panes {


class LogPane : public QAbstractScrollArea {
public:
    explicit LogPane(QWidget* parent = nullptr);
    ~LogPane() override;

    // The bounded append: trims the oldest rows when more than 200 are shown, then appends.
    void appendBounded(std::string_view text);
    // The plain line append: the text on a new line at the end, caret after it, scrolled into view.
    void appendLine(std::string_view text);
    // Either append of an entry that may carry a peer's bytes (shown as such in the hex view).
    void appendEntry(const PaneEntry& entry, bool bounded);
    // The bounded append of `size` bytes of a peer's, with no label, which `fill` writes (see
    // PaneModel::Fill): where the pane shows them as they are, straight into its store.
    void appendReceived(std::size_t size, const PaneModel::Fill& fill);
    // The stream append, of a console's bytes as they are read: they continue the pane's last
    // line, an LF (with the CR before it) starts a new one, time stamps (when chosen) begin each
    // line; bounded as appendBounded is. The hex view shows each read as an entry.
    void appendStream(std::string_view bytes);

    // What the user chose in the pane's menu, also set by the owner from the settings.
    bool hexView() const { return hexView_; }
    void setHexView(bool on);
    // The narrowest the pane gets (its width at the window's smallest size): the hex view's rows
    // of 16 bytes fit it on one row each, in a smaller font where the text's would not let them.
    // 0, as at first: the hex view keeps the text's size.
    void setNarrowestWidth(int width) { narrowestWidth_ = width; }
    bool timeStamps() const { return timeStamps_; }
    void setTimeStamps(bool on) { timeStamps_ = on; }
    // A peer's bytes as UTF-8 text, and a terminal's codes left out of them. The setters give the
    // owner's default (and the choice, until the user or the settings make another); the choose
    // forms are the user's, from the menu or kept in the settings.
    bool textAsUtf8() const { return textAsUtf8_; }
    bool textAsUtf8ByDefault() const { return textAsUtf8ByDefault_; }
    void setTextAsUtf8(bool on);
    void chooseTextAsUtf8(bool on);
    bool hideTerminalCodes() const { return hideTerminalCodes_; }
    bool hideTerminalCodesByDefault() const { return hideTerminalCodesByDefault_; }
    void setHideTerminalCodes(bool on);
    void chooseHideTerminalCodes(bool on);
    // The file every entry is also written to; empty when none. Starting one that cannot be
    // opened reports the failure and leaves the pane without a log.
    QString logFile() const;
    void startLog(const QString& path, bool resumed);
    void stopLog();

    // The pane's files, and how they are named, chosen and reported on: "server" as their name
    // gives "server-2026-12-16.log"; failures go where the window says (its error box).
    void setLogName(const QString& name) { files_->setName(name); }
    // The pane shows a peer's byte stream: its log holds the bytes as received (see PaneFiles).
    void setStreamCapture(bool on) { files_->setStreamCapture(on); }
    void setFailureSink(PaneFiles::Failure sink) { files_->setFailureSink(std::move(sink)); }
    void setAskPath(PaneFiles::AskPath ask) { files_->setAskPath(std::move(ask)); }
    // The local time of day, for time stamps.
    void setClock(std::function<QTime()> clock) { clock_ = std::move(clock); }
    // Empties the pane.
    void clearPane();

    // Begin and end an update: nothing is repainted while one is open. Nests.
    void beginUpdate();
    void endUpdate();

    // Rows shown (wrapped rows counted, an empty last line left out), as the append rules count.
    int rowCount() const;
    // The pane's whole text as shown, lines separated by "\n".
    QString text();
    QString selectedText() const;
    // The caret, as line index and byte offset within the line.
    PanePosition caret() const;
    const PaneModel& model() const { return model_; }

    // Beyond this many lines or bytes the oldest lines go whole (0: no limit), for a pane that
    // is never trimmed by rows.
    void setCapacity(std::size_t lines, std::size_t bytes);

    // How much the pane keeps by default, set by its owner (about 200 rows unless it says
    // otherwise): also what it keeps until the user chooses.
    void setLinesKept(const LinesKept& kept);
    const LinesKept& defaultLinesKept() const { return defaultKept_; }
    // The user's choice in the pane's menu, or from the settings.
    void chooseLinesKept(const LinesKept& kept);
    const LinesKept& linesKept() const { return kept_; }

    // Brings caret, scrolling and screen up to date with the appends now.
    void flush();
    // Appends wait for the next frame to reach the screen.
    bool flushScheduled() const;

    // The standard editing menu; the caller owns it.
    QMenu* createEditMenu(QWidget* parent);
    // The editing menu and the pane's own entries: log, save, clear, hex view, time stamps.
    QMenu* createPaneMenu(QWidget* parent);

    // Where the caret is, among other things an input method asks: public, as in every widget.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // An owner that takes key presses before the pane (the serial pane sends them to the port):
    // true for a key it took, which the pane then neither edits with nor moves the focus by.
    using KeyTaker = std::function<bool(const QKeyEvent& key)>;
    void setKeyTaker(KeyTaker taker) { keyTaker_ = std::move(taker); }
    // An owner's own entries at the end of the pane's menu.
    using MenuExtender = std::function<void(QMenu& menu)>;
    void setMenuExtender(MenuExtender extender) { menuExtender_ = std::move(extender); }
    // An owner that takes what is pasted before the pane (the serial pane sends it to the port),
    // whichever way it is pasted: true for a text it took, which the pane then does not insert.
    using PasteTaker = std::function<bool(const QString& text)>;
    void setPasteTaker(PasteTaker taker) { pasteTaker_ = std::move(taker); }

    void copy() const;
    void cut();
    void paste();
    void selectAll();

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Positions that stay true while lines leave the front: line numbers counted since the start.
    struct Mark {
        std::uint64_t line = 0;
        std::size_t column = 0;
    };

    // The time stamp an entry begins with now, or nothing.
    std::string stampNow() const;
    // A read of a peer's that the pane shows otherwise than as it came.
    void appendPeerRead(std::string_view bytes);
    // The start of a character held back from the last read, shown now as it stands.
    void releaseHeldTail();
    QString glyphText(std::string_view bytes) const;
    void scheduleFlush();
    void refreshMetrics();
    void fontChanged();
    PanePosition toPosition(Mark mark) const;
    Mark toMark(PanePosition position) const;
    PaneRow topRow() const;
    void setTopRow(PaneRow row);
    // The top row that shows the last row at the bottom: the furthest the view goes down.
    PaneRow lowestTop() const;
    // The scroll bar's place for a top row: the top line's index, or one more than the last
    // line to start a row at the top when the view is at the end part-way into a wrapped line.
    int barValueOf(PaneRow top, PaneRow lowest) const;
    void syncScrollBar();
    void scrollBarAction(int action);
    int scrollBarWidth() const;
    int visibleRows() const;
    QPoint rowOrigin(int visibleIndex) const;
    PanePosition positionAt(QPoint point) const;
    QRect caretRect() const;
    void ensureCaretVisible();
    void scrollRows(int rows);
    void moveCaret(PanePosition to, bool select, bool keepGoalX = false);
    // The selection (or nothing, at the caret) replaced by what was typed.
    void insertTyped(const QString& typed);
    // A paste, offered to the owner first.
    void insertPasted(const QString& pasted);
    bool hasSelection() const;
    bool deleteSelection();
    bool handleMoveKey(QKeyEvent* e);
    bool handleEditKey(QKeyEvent* e);
    void restartBlink();
    // "Lines kept" and its choices, the one in force ticked.
    void addLinesKeptMenu(QMenu* menu);
    void paintRow(QPainter& painter, PaneRow row, QPoint origin, PanePosition from, PanePosition to) const;

    MetricsRowMeasure measure_;
    PaneModel model_{measure_};
    PaneLayout layout_{model_, measure_};
    QFont paintFont_;
    int ascent_ = 0;
    int rowHeight_ = 1;
    int metricsWidth_ = -1;     // the width the metrics were made for
    int measuredOuterWidth_ = -1;  // the pane's own width then; -1 once its margins changed
    bool fontChanged_ = true;
    QTimer* flushTimer_ = nullptr;
    QBasicTimer blink_;
    bool caretShown_ = true;
    Mark caret_;
    Mark anchor_;
    Mark top_;          // the first row on screen, by where it starts
    bool followsEnd_ = true;  // the view was at the end: appends keep it there
    bool syncingBar_ = false;  // the bar is being set to the view, not the view to the bar
    LinesKept kept_;
    LinesKept defaultKept_;
    std::int32_t goalX_ = -1;  // x kept while the caret moves up and down
    bool selecting_ = false;   // a mouse drag is selecting
    int updateDepth_ = 0;
    bool appendsPending_ = false;
    bool hexView_ = false;
    int narrowestWidth_ = 0;
    bool timeStamps_ = false;
    bool textAsUtf8_ = false;
    bool textAsUtf8ByDefault_ = false;
    bool hideTerminalCodes_ = false;
    bool hideTerminalCodesByDefault_ = false;
    CharacterAdvanceCache characterAdvances_;
    // Carried from read to read: a sequence begun, and the start of a character still to come.
    TerminalCodeFilter codes_;
    std::string heldTail_;
    std::string shown_;  // what a stream's read shows, kept for the next read's room
    QFont textFont_;  // the pane's font while the hex view shows a fixed-pitch one
    PaneFiles* files_ = nullptr;
    std::function<QTime()> clock_ = [] { return QTime::currentTime(); };
    KeyTaker keyTaker_;
    MenuExtender menuExtender_;
    PasteTaker pasteTaker_;
};

}  // namespace panes
