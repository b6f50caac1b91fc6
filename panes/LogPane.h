#pragma once
// A log pane: a word-wrapped, editable text area without scroll bars, written to by appends.
// Appends go to a model of the pane's rows at memory speed; the widget is brought up to date
// at most once per frame, in one edit, and always before user input reaches it.
#include "panes/PaneModel.h"

#include <QPlainTextEdit>

#include <memory>
#include <string>
#include <string_view>

class QTimer;

namespace panes {

class QtRowMeasure;

class LogPane : public QPlainTextEdit {
public:
    explicit LogPane(QWidget* parent = nullptr);
    ~LogPane() override;

    // The bounded append: trims the oldest rows when more than 200 are shown, then appends.
    void appendBounded(std::string_view text);
    // The plain line append: the text on a new line at the end, caret after it, scrolled into view.
    void appendLine(std::string_view text);
    // Empties the pane.
    void clearPane();

    // Begin and end an update: the widget is not brought up to date while one is open. Nests.
    void beginUpdate();
    void endUpdate();

    // Rows shown (wrapped rows counted, an empty last line left out), as the append rules count.
    int rowCount() const;
    // The pane's whole text, every append included, lines separated by "\n".
    QString text();

    // Oldest lines go beyond this many lines or characters (0: no limit); for panes that are
    // never trimmed otherwise.
    void setCapacity(std::size_t lines, std::size_t characters);

    // Set by the owner as destruction begins: from then on nothing is written to the pane.
    void markDestroying() { destroying_ = true; }

    // Brings the widget up to date now.
    void flush();

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void scheduleFlush();
    void onContentsChange(int position, int removed, int added);

    std::unique_ptr<QtRowMeasure> measure_;
    std::unique_ptr<PaneModel> model_;
    QTimer* flushTimer_ = nullptr;
    int updateDepth_ = 0;
    bool applying_ = false;
    bool destroying_ = false;
};

}  // namespace panes
