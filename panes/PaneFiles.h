#pragma once
// A log pane's files: the log that every entry also goes to, and the copy that "Save as" writes;
// the names suggested for them, how the user is asked for one, and where their failures go.
#include "panes/PaneModel.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>

class QWidget;

namespace panes {

class PaneLog;

class PaneFiles : public QObject {
public:
    // Asks the user for a file, starting at a suggested path; empty when the user cancels. A file
    // to append to needs no warning that it exists.
    using AskPath = std::function<QString(const QString& title, const QString& suggested, bool appending)>;
    using Failure = std::function<void(const QString& text)>;

    // Asks with the desktop's file dialog over `pane`.
    explicit PaneFiles(QWidget* pane);
    ~PaneFiles() override;

    void setName(const QString& name) { name_ = name; }
    void setFailureSink(Failure sink) { failureSink_ = std::move(sink); }
    void setAskPath(AskPath ask) { askPath_ = std::move(ask); }

    // The file entries are logged to; empty when none.
    QString logFile() const;
    // Starting a log that cannot be opened reports the failure and leaves none; a log begins
    // with a line that says when it started (or resumed, after a restart).
    void startLog(const QString& path, bool resumed);
    void stopLog();
    void log(std::string_view stamp, std::string_view text);

    // Writes the lines, as bytes, each but the last ended by CR LF; false (failure reported) when
    // the file cannot be written.
    bool save(const PaneModel& model, const QString& path);

    // The menu's entries: logging turned off, or on at a file the user picks; a copy saved.
    void chooseLog();
    void chooseSave(const PaneModel& model);

private:
    // "<name>-<today><suffix>" in the user's documents folder.
    QString suggestedPath(const QString& suffix) const;

    void report(const QString& text) const;

    QString name_ = QStringLiteral("pane");
    std::unique_ptr<PaneLog> log_;
    Failure failureSink_;
    AskPath askPath_;
};

}  // namespace panes
