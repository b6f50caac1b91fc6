#include "sending/FileSend.h"

#include "net/SocketError.h"
#include "sending/SendReport.h"

#include <QFileInfo>
#include <QPointer>

#include <chrono>

namespace sending {
namespace {

constexpr int kProgressMs = 1000;
// A turn of the event loop sends datagrams for this long at most, so the window stays live.
constexpr auto kTurn = std::chrono::milliseconds(8);

}  // namespace

FileSend::FileSend(const QString& path, Report report, Ended ended, QObject* parent)
    : QObject(parent), path_(path), name_(QFileInfo(path).fileName().toStdString()), report_(std::move(report)),
      ended_(std::move(ended)), file_(base::UserFile::openForReading(path))
{
    progressTimer_.setInterval(kProgressMs);
    connect(&progressTimer_, &QTimer::timeout, this, [this] { progress(); });
    retryTimer_.setSingleShot(true);
    retryTimer_.setTimerType(Qt::PreciseTimer);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { pumpDatagrams(); });
}

bool FileSend::open()
{
    active_ = true;
    if (!file_.isOpen()) {
        const std::string why = file_.status() == base::UserFile::Status::NotAFile
                                    ? "it is " + file_.problem() + ", not a regular file"
                                    : file_.problem();
        finish(fileStoppedLine(name_, 0, why));
        return false;
    }
    size_ = file_.sizeAtOpen();
    buffer_.resize(kChunk);
    elapsed_.start();
    progressTimer_.start();
    return true;
}

void FileSend::startStream(SendChannel& channel)
{
    channel_ = &channel;
    if (open())
        pumpStream();
}

void FileSend::startDatagrams(DatagramTarget& target, std::size_t size, unsigned perSecond)
{
    target_ = &target;
    datagramSize_ = size;
    buffer_.resize(size);
    if (!open())
        return;
    // A host name is looked up while the event loop runs, and the send may be canceled there and
    // this object let go.
    const QPointer<FileSend> self(this);
    const auto problem = target.aim();
    if (!self || !active_)
        return;
    if (problem) {
        finish(fileStoppedLine(name_, 0, *problem));
        return;
    }
    if (perSecond > 0)
        pace_.emplace(std::chrono::nanoseconds(1'000'000'000 / perSecond), 0, std::chrono::steady_clock::now());
    pumpDatagrams();
}

void FileSend::stop(const std::string& why)
{
    // Of what a connection was given, what it still held when last looked at has not gone.
    if (active_)
        finish(fileStoppedLine(name_, sent_ - std::min<std::uint64_t>(sent_, lastWaiting_), why));
}

void FileSend::dataTaken()
{
    if (active_ && channel_ != nullptr)
        pumpStream();
}

std::optional<std::string_view> FileSend::readPiece(std::size_t most)
{
    const long long got = file_.read(buffer_.data(), std::min(most, buffer_.size()));
    if (got < 0) {
        finish(fileStoppedLine(name_, sent_, "the file cannot be read: " + file_.problem()));
        return std::nullopt;
    }
    if (got == 0 && sent_ < size_) {
        finish(fileStoppedLine(name_, sent_, "the file shrank to " + sizeText(static_cast<std::uint64_t>(QFileInfo(path_).size()))));
        return std::nullopt;
    }
    return std::string_view(buffer_.data(), static_cast<std::size_t>(got));
}

void FileSend::pumpStream()
{
    // A send may report the connection's end at once, which stops this send from inside.
    if (pumping_)
        return;
    pumping_ = true;
    while (active_ && (lastWaiting_ = channel_->waiting()) < kMostWaiting) {
        if (sent_ >= size_) {
            // What the file held when the send began is what goes.
            if (channel_->waiting() == 0)
                finish(fileDoneLine(name_, sent_, elapsed_.elapsed() / 1000.0));
            break;
        }
        const auto piece = readPiece(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size_ - sent_)));
        if (!piece)
            break;
        std::string why;
        if (!channel_->send(*piece, why)) {
            finish(fileStoppedLine(name_, sent_, why));
            break;
        }
        sent_ += piece->size();
    }
    pumping_ = false;
}

void FileSend::pumpDatagrams()
{
    if (!active_ || pumping_)
        return;
    pumping_ = true;
    const auto turnEnds = std::chrono::steady_clock::now() + kTurn;
    while (active_) {
        if (sent_ >= size_) {
            finish(fileDoneLine(name_, sent_, elapsed_.elapsed() / 1000.0, datagrams_));
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (pace_ && pace_->dueBy(now) <= datagrams_) {
            const auto wait = pace_->dueAt(datagrams_) - now;
            retryTimer_.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
            break;
        }
        if (now >= turnEnds) {
            retryTimer_.start(0);
            break;
        }
        if (held_ == 0) {
            const auto piece = readPiece(static_cast<std::size_t>(std::min<std::uint64_t>(datagramSize_, size_ - sent_)));
            if (!piece)
                break;
            held_ = piece->size();
        }
        const int error = target_->sendOne(std::string_view(buffer_.data(), held_));
        if (error == net::kWouldBlock || error == net::kNoBufferSpace) {
            // The system's queue is full: the same datagram goes again in a moment, none is dropped.
            retryTimer_.start(1);
            break;
        }
        if (error != 0) {
            finish(fileStoppedLine(name_, sent_, net::socketErrorMessage(error, "SendTo")));
            break;
        }
        sent_ += held_;
        held_ = 0;
        ++datagrams_;
    }
    pumping_ = false;
}

void FileSend::progress()
{
    if (!active_)
        return;
    // A file removed or renamed meanwhile is no longer the one the user chose.
    if (!QFileInfo::exists(path_)) {
        finish(fileStoppedLine(name_, sent_, "the file is no longer there"));
        return;
    }
    report_(fileProgressLine(name_, sent_, size_));
}

void FileSend::finish(const std::string& line)
{
    active_ = false;
    progressTimer_.stop();
    retryTimer_.stop();
    std::vector<char>().swap(buffer_);
    report_(line);
    if (ended_)
        ended_();
}

}  // namespace sending
