#include "panes/PaneFiles.h"

#include "panes/PaneLog.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

namespace panes {

PaneFiles::PaneFiles(QWidget* pane) : QObject(pane)
{
    askPath_ = [pane](const QString& title, const QString& suggested, bool appending) {
        // Logs are only ever added to, never replaced, so choosing an existing one needs no warning.
        return QFileDialog::getSaveFileName(pane, title, suggested, tr("Log files (*.log *.txt);;All files (*)"),
                                            nullptr, appending ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options());
    };
}

PaneFiles::~PaneFiles() = default;

QString PaneFiles::logFile() const
{
    return log_ ? log_->path() : QString();
}

void PaneFiles::startLog(const QString& path, bool resumed)
{
    stopLog();
    auto log = std::make_unique<PaneLog>(path, [this, path](const QString& reason) {
        // Reported once, after the write that failed has returned; the pane goes on without it.
        QMetaObject::invokeMethod(this, [this, path, reason] {
            log_.reset();
            report(tr("Logging to %1 stopped: %2").arg(path, reason));
        }, Qt::QueuedConnection);
    });
    if (!log->isOpen()) {
        report(tr("Cannot log to %1: %2").arg(path, log->errorText()));
        return;
    }
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    log->write({}, (resumed ? "=== log resumed " : "=== log started ") + when.toStdString() + " ===");
    log_ = std::move(log);
}

void PaneFiles::stopLog()
{
    log_.reset();
}

void PaneFiles::log(std::string_view stamp, std::string_view text)
{
    if (log_)
        log_->write(stamp, text);
}

bool PaneFiles::save(const PaneModel& model, const QString& path)
{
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
        report(tr("Cannot save to %1: %2").arg(path, file.errorString()));
    return ok;
}

void PaneFiles::chooseLog()
{
    if (log_) {
        stopLog();
        return;
    }
    const QString path = askPath_ ? askPath_(tr("Log to file"), suggestedPath(QStringLiteral(".log")), true) : QString();
    if (!path.isEmpty())
        startLog(path, false);
}

void PaneFiles::chooseSave(const PaneModel& model)
{
    const QString path = askPath_ ? askPath_(tr("Save as"), suggestedPath(QStringLiteral(".txt")), false) : QString();
    if (!path.isEmpty())
        save(model, path);
}

QString PaneFiles::suggestedPath(const QString& suffix) const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(name_ + QLatin1Char('-') + QDate::currentDate().toString(Qt::ISODate) + suffix);
}

void PaneFiles::report(const QString& text) const
{
    if (failureSink_)
        failureSink_(text);
}

}  // namespace panes
