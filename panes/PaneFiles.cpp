#include "panes/PaneFiles.h"

#include "base/DialogFolder.h"
#include "panes/FileNames.h"
#include "panes/PaneLog.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QSaveFile>

namespace panes {

PaneFiles::PaneFiles(QWidget* pane) : QObject(pane)
{
    askPath_ = [pane](const QString& title, const QString& suggested, bool appending) {
        // Logs are only ever added to, never replaced, so choosing an existing one needs no warning.
        // "All files" is chosen at first: wine's dialog adds the chosen filter's first extension
        // to every name that does not end in it ("saved.txt.log"), and none for this one; the
        // default suffix is added to a name without one afterwards, alike on every system.
        return QFileDialog::getSaveFileName(pane, title, suggested, tr("All files (*);;Log files (*.log *.txt)"),
                                            nullptr, appending ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options());
    };
}

// Defined here because the header only declares PaneLog, and unique_ptr needs the complete type to
// delete it.
PaneFiles::~PaneFiles() = default;

QString PaneFiles::logFile() const
{
    return log_ ? log_->path() : QString();
}

void PaneFiles::startLog(const QString& path, bool resumed)
{
    // The old log goes first, so its gathered entries are written before a file is opened again,
    // and a failed start leaves no log running.
    stopLog();
    auto log = std::make_unique<PaneLog>(path, [this, path](const QString& reason) {
        // Reported once, after the write that failed has returned; the pane goes on without it.
        QMetaObject::invokeMethod(this, [this, path, reason] {
            // PaneLog calls back from inside its own flush; deleting it there directly would
            // destroy an object whose method is still running.
            log_.reset();
            report(tr("Logging to %1 stopped: %2").arg(QDir::toNativeSeparators(path), reason));
        }, Qt::QueuedConnection);
    });
    if (!log->isOpen()) {
        report(tr("Cannot log to %1: %2").arg(QDir::toNativeSeparators(path), log->errorText()));
        return;
    }
    if (!streamCapture_) {
        const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        const bool goesOn = resumed && !log->beganEmpty();
        log->write((goesOn ? "=== log resumed " : "=== log started ") + when.toStdString() + " ===", "\r\n");
    }
    log_ = std::move(log);
}

void PaneFiles::stopLog()
{
    log_.reset();
}

void PaneFiles::log(std::string_view stamp, const PaneEntry& entry)
{
    if (!log_)
        return;
    // Captured bytes go in without a line end; with a stamp, the entry's text is written as a line
    // below instead.
    if (streamCapture_ && stamp.empty()) {
        if (entry.hasData)
            log_->write(entry.data);
        return;
    }
    log_->write(stamp, entry.text, "\r\n");
}

bool PaneFiles::save(const PaneModel& model, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a save that
    // fails halfway keeps the earlier file.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    for (std::size_t i = 0; ok && i < model.lineCount(); ++i) {
        const std::string_view line = model.line(i);
        const bool last = i + 1 == model.lineCount();
        ok = file.write(line.data(), static_cast<qint64>(line.size())) == static_cast<qint64>(line.size()) &&
             (last || file.write("\r\n", 2) == 2);
    }
    if (ok)
        ok = file.commit();
    if (!ok)
        report(tr("Cannot save to %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return ok;
}

void PaneFiles::chooseLog()
{
    if (log_) {
        stopLog();
        return;
    }
    const QString path = askForPath(tr("Log to file"), QStringLiteral(".log"), true);
    if (!path.isEmpty())
        startLog(path, false);
}

void PaneFiles::chooseSave(const PaneModel& model)
{
    const QString path = askForPath(tr("Save as"), QStringLiteral(".txt"), false);
    if (!path.isEmpty())
        save(model, path);
}

namespace {
// Where the user last chose a log or a copy, for every pane, for this run.
QString& lastChosenFolder()
{
    static QString folder;
    return folder;
}
}  // namespace

QString PaneFiles::askForPath(const QString& title, const QString& suffix, bool appending)
{
    const QString given = askPath_ ? askPath_(title, suggestedPath(suffix), appending) : QString();
    const QString path = QString::fromStdString(withDefaultSuffix(given.toStdString(), suffix.toStdString()));
    if (!path.isEmpty())
        lastChosenFolder() = QFileInfo(path).absolutePath();
    return path;
}

QString PaneFiles::suggestedPath(const QString& suffix) const
{
    const QString name = name_ + QLatin1Char('-') + QDate::currentDate().toString(Qt::ISODate) + suffix;
    return QDir(base::dialogFolder(lastChosenFolder())).filePath(name);
}

void PaneFiles::report(const QString& text) const
{
    if (failureSink_)
        failureSink_(text);
}

}  // namespace panes
