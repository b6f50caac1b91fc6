#pragma once
// A log pane's files: the log that every entry also goes to, and the copy that "Save as" writes;
// the names suggested for them, how the user is asked for one, and where their failures go.
#include "panes/EntryView.h"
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
    // The pane shows a byte stream (a client's): its log is then the bytes received, exactly as
    // they came, so that it compares equal to what the peer sent, with no header. Entries
    // without a peer's bytes (the pane's own lines) go in only with time stamps, which make the
    // log a record of entries, each on a line of its own.
    void setStreamCapture(bool on) { streamCapture_ = on; }
    void setFailureSink(Failure sink) { failureSink_ = std::move(sink); }
    void setAskPath(AskPath ask) { askPath_ = std::move(ask); }

    // The file entries are logged to; empty when none.
    QString logFile() const;
    // Starting a log that cannot be opened, or at something other than a regular file, reports
    // the failure and leaves none. A log of lines begins with a line that says when it started
    // (or resumed, after a restart, when the file holds something already).
    void startLog(const QString& path, bool resumed);
    void stopLog();
    // An entry, with its time stamp ("" without).
    void log(std::string_view stamp, const PaneEntry& entry);

    // Writes the lines, as bytes, each but the last ended by CR LF; false (failure reported) when
    // the file cannot be written.
    bool save(const PaneModel& model, const QString& path);

    // The menu's entries: logging turned off, or on at a file the user picks; a copy saved.
    void chooseLog();
    void chooseSave(const PaneModel& model);

private:
    // "<name>-<today><suffix>" in the folder last chosen in this run, or else the user's
    // documents folder, or else the home folder.
    QString suggestedPath(const QString& suffix) const;
    QString askForPath(const QString& title, const QString& suffix, bool appending);

    void report(const QString& text) const;

    QString name_ = QStringLiteral("pane");
    bool streamCapture_ = false;
    std::unique_ptr<PaneLog> log_;
    Failure failureSink_;
    AskPath askPath_;
};

}  // namespace panes
