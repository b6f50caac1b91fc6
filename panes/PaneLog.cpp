#include "panes/PaneLog.h"

#include <QFileInfo>
#include <QTimer>

namespace panes {
namespace {
// Written at least this often, and whenever this much has gathered.
constexpr int kFlushIntervalMs = 1000;
constexpr std::size_t kFlushBytes = 1 << 20;
}  // namespace

PaneLog::PaneLog(const QString& path, Failure onFailure, QObject* parent)
    : QObject(parent), path_(path), file_(base::UserFile::openForAppending(path)), onFailure_(std::move(onFailure))
{
    // The entries are gathered here and written unbuffered, so a full disk or a removed device is
    // found at the write that meets it, not at some later one.
    if (!file_.isOpen())
        return;
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(kFlushIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] { flush(); });
}

PaneLog::~PaneLog()
{
    flush();
}

QString PaneLog::errorText() const
{
    const QString problem = QString::fromStdString(file_.problem());
    if (file_.status() == base::UserFile::Status::NotAFile)
        return tr("it is %1, not a regular file").arg(problem);
    return problem;
}

void PaneLog::write(std::string_view first, std::string_view second, std::string_view third)
{
    if (failed_ || !file_.isOpen())
        return;
    kept_.append(first).append(second).append(third);
    if (kept_.size() >= kFlushBytes)
        flush();
    else if (!timer_->isActive())
        timer_->start();
}

bool PaneLog::flush()
{
    if (failed_ || !file_.isOpen())
        return !failed_;
    if (timer_)
        timer_->stop();
    if (kept_.empty())
        return true;
    // A file removed or renamed meanwhile would take the entries where nobody finds them.
    if (!QFileInfo::exists(path_)) {
        fail(QStringLiteral("the file is no longer there"));
        return false;
    }
    if (!file_.writeAll(kept_.data(), kept_.size())) {
        fail(QString::fromStdString(file_.problem()));
        return false;
    }
    kept_.clear();
    return true;
}

void PaneLog::fail(const QString& reason)
{
    failed_ = true;
    kept_.clear();
    if (onFailure_)
        onFailure_(reason);
}

}  // namespace panes
