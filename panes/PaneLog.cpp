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
    : QObject(parent), path_(path), file_(path), onFailure_(std::move(onFailure))
{
    // Unbuffered: the entries are gathered here already, and a full disk or a removed device is
    // then found at the write that meets it, not at some later one.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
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
    return file_.errorString();
}

void PaneLog::write(std::string_view stamp, std::string_view text)
{
    if (failed_ || !file_.isOpen())
        return;
    kept_.append(stamp).append(text).append("\r\n");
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
    if (file_.write(kept_.data(), static_cast<qint64>(kept_.size())) != static_cast<qint64>(kept_.size())) {
        fail(file_.errorString());
        return false;
    }
    kept_.clear();
    return true;
}

void PaneLog::fail(const QString& reason)
{
    failed_ = true;
    kept_.clear();
    file_.close();
    if (onFailure_)
        onFailure_(reason);
}

}  // namespace panes
