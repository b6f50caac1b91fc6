#include "sending/FileSend.h"

#include "net/SocketError.h"
#include "sending/SendReport.h"
#include "text/FieldText.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <chrono>

namespace sending {
namespace {

// A progress line a second by the send's clock, looked for more often so that a moved clock shows.
constexpr auto kProgressEvery = std::chrono::seconds(1);
constexpr int kProgressLookMs = 100;
// The system tells nothing when the peer acknowledges bytes: how often it is asked meanwhile.
constexpr int kDeliveryLookMs = 20;
// A turn of the event loop sends datagrams for this long at most, so the window stays live.
constexpr auto kTurn = std::chrono::milliseconds(8);

}  // namespace

std::string shownPathOf(const QString& path)
{
    return text::bytesOfText(QDir::toNativeSeparators(path));
}

FileSend::FileSend(const QString& path, Report report, Ended ended, Clock clock, QObject* parent)
    : QObject(parent), path_(path), name_(text::bytesOfText(QFileInfo(path).fileName())), shownPath_(shownPathOf(path)),
      report_(std::move(report)), ended_(std::move(ended)), clock_(std::move(clock)),
      file_(base::UserFile::openForReading(path))
{
    progressTimer_.setInterval(kProgressLookMs);
    connect(&progressTimer_, &QTimer::timeout, this, [this] { progress(); });
    retryTimer_.setSingleShot(true);
    retryTimer_.setTimerType(Qt::PreciseTimer);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { pumpDatagrams(); });
    deliveryTimer_.setInterval(kDeliveryLookMs);
    connect(&deliveryTimer_, &QTimer::timeout, this, [this] { checkDelivered(); });
}

bool FileSend::open()
{
    active_ = true;
    if (!file_.isOpen()) {
        const std::string why = file_.status() == base::UserFile::Status::NotAFile
                                    ? "it is " + file_.problem() + ", not a regular file"
                                    : file_.problem();
        finish(fileStoppedLine(shownPath_, 0, why));
        return false;
    }
    size_ = file_.sizeAtOpen();
    buffer_.resize(kChunk);
    elapsed_.start();
    nextProgress_ = clock_() + kProgressEvery;
    progressTimer_.start();
    return true;
}

void FileSend::startStream(SendChannel& channel)
{
    channel_ = &channel;
    handedBefore_ = channel.delivery().handed;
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
        finish(fileStoppedLine(shownPath_, 0, *problem));
        return;
    }
    if (perSecond > 0)
        pace_.emplace(std::chrono::nanoseconds(1'000'000'000 / perSecond), 0, clock_());
    pumpDatagrams();
}

void FileSend::stop(const std::string& why)
{
    // Nothing handed to the connection is taken back: all of it goes.
    if (active_)
        stopAfter(sent_, why);
}

void FileSend::connectionEnded()
{
    if (!active_)
        return;
    // A close that waited for the peer to have the file may come before the look that finds it has.
    if (awaitingPeer_ && reached() >= size_ && (channel_ == nullptr || !channel_->spread(size_)))
        checkDelivered();
    else
        endWithoutReceivers(channel_ != nullptr ? channel_->endedText() : "the connection ended");
}

void FileSend::endWithoutReceivers(const std::string& why)
{
    const auto spread = channel_ != nullptr ? channel_->spread(size_) : std::nullopt;
    if (!spread) {
        stopAfter(reached(), why);
        return;
    }
    finish(spread->hadAll == 0 ? fileEveryoneEndedLine(shownPath_, spread->most) : sentLine(spread));
}

std::string FileSend::sentLine(const std::optional<SendChannel::Spread>& spread) const
{
    const double seconds = static_cast<double>(elapsed_.elapsed()) / 1000.0;
    const bool acknowledged = channel_->delivery().acknowledged;
    if (spread && spread->hadAll < spread->began)
        return fileSentToSomeLine(name_, spread->hadAll, spread->began, sent_, seconds, acknowledged);
    return acknowledged ? fileDoneLine(name_, sent_, seconds) : fileHandedOverLine(name_, sent_, seconds);
}

void FileSend::dataTaken()
{
    if (active_ && channel_ != nullptr)
        pumpStream();
}

std::uint64_t FileSend::reached() const
{
    if (channel_ == nullptr)
        return sent_;
    // The connection delivers in order: what it had been given before the file reaches the peer first.
    const std::uint64_t reachedAll = channel_->delivery().reached;
    return std::min(sent_, reachedAll > handedBefore_ ? reachedAll - handedBefore_ : 0);
}

bool FileSend::fileStillThere()
{
    // Looked for once a piece: a file removed or renamed is no longer the one the user chose, and
    // what it held must not go on.
    if (sent_ < nextCheck_)
        return true;
    nextCheck_ = sent_ + kChunk;
    if (QFileInfo::exists(path_))
        return true;
    stopAfter(sent_, "the file is no longer there");
    return false;
}

std::optional<std::string_view> FileSend::readPiece(std::size_t most)
{
    if (!fileStillThere())
        return std::nullopt;
    const long long got = file_.read(buffer_.data(), std::min(most, buffer_.size()));
    if (got < 0) {
        stopAfter(sent_, "the file cannot be read: " + file_.problem());
        return std::nullopt;
    }
    if (got == 0 && sent_ < size_) {
        stopAfter(sent_, "the file shrank to " + sizeText(static_cast<std::uint64_t>(QFileInfo(path_).size())));
        return std::nullopt;
    }
    return std::string_view(buffer_.data(), static_cast<std::size_t>(got));
}

void FileSend::pumpStream()
{
    // A send may report the connection's end at once, which stops this send from inside.
    if (pumping_ || awaitingPeer_)
        return;
    pumping_ = true;
    nextCheck_ = sent_;
    // A slow line holds less at once, so that a stop takes effect soon.
    const std::size_t slower = channel_->mostWaiting();
    const std::size_t most = slower > 0 ? std::min(slower, kMostWaiting) : kMostWaiting;
    const std::size_t chunk = std::min(kChunk, most);
    // What the file held when the send began is what goes.
    while (active_ && sent_ < size_ && channel_->waiting() < most) {
        const auto piece = readPiece(static_cast<std::size_t>(std::min<std::uint64_t>(chunk, size_ - sent_)));
        if (!piece)
            break;
        std::string why;
        if (!channel_->send(*piece, why)) {
            if (active_)
                endWithoutReceivers(why);
            break;
        }
        sent_ += piece->size();
    }
    // Said at once, also while the connection holds much: what is sent from now on goes after the file.
    if (active_ && sent_ >= size_)
        awaitThePeer();
    pumping_ = false;
}

void FileSend::awaitThePeer()
{
    awaitingPeer_ = true;
    std::vector<char>().swap(buffer_);
    channel_->fileHandedWhole();
    if (reached() >= size_ && channel_->waiting() == 0) {
        checkDelivered();
        return;
    }
    if (channel_->delivery().acknowledged) {
        report_(fileHandedLine(name_, size_, channel_->spread(size_).has_value()));
        handedSaid_ = true;
    }
    deliveryTimer_.start();
}

void FileSend::checkDelivered()
{
    if (!active_ || reached() < size_)
        return;
    finish(sentLine(channel_->spread(size_)));
}

void FileSend::pumpDatagrams()
{
    if (!active_ || pumping_)
        return;
    pumping_ = true;
    nextCheck_ = sent_;
    const auto turnEnds = std::chrono::steady_clock::now() + kTurn;
    while (active_) {
        if (sent_ >= size_) {
            finish(fileDoneLine(name_, sent_, static_cast<double>(elapsed_.elapsed()) / 1000.0, datagrams_));
            break;
        }
        if (pace_) {
            const auto now = clock_();
            if (pace_->dueBy(now) <= datagrams_) {
                const auto wait = pace_->dueAt(datagrams_) - now;
                retryTimer_.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
                break;
            }
        }
        if (std::chrono::steady_clock::now() >= turnEnds) {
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
            stopAfter(sent_, net::socketErrorMessage(error, "SendTo"));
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
    if (!active_ || clock_() < nextProgress_)
        return;
    nextProgress_ = clock_() + kProgressEvery;
    // Also while nothing is read: the file may go while the connection takes nothing.
    if (!QFileInfo::exists(path_) && !awaitingPeer_) {
        stopAfter(sent_, "the file is no longer there");
        return;
    }
    std::string line = progressLine();
    if (line == lastProgress_)
        return;
    lastProgress_ = std::move(line);
    report_(lastProgress_);
}

std::string FileSend::progressLine() const
{
    const auto spread = channel_ != nullptr ? channel_->spread(size_) : std::nullopt;
    if (spread && spread->hadAll > 0 && spread->lacking > 0)
        return fileSpreadProgressLine(name_, spread->hadAll, spread->began, size_, spread->behind, spread->behindHas,
                                      spread->lacking);
    // Once the whole file waits for the peer, the lines say how far it has got there, not as if
    // it were being sent again.
    if (handedSaid_)
        return fileArrivingLine(name_, reached(), size_, spread.has_value());
    return fileProgressLine(name_, reached(), size_);
}

void FileSend::stopAfter(std::uint64_t went, const std::string& why)
{
    finish(fileStoppedLine(shownPath_, went, why));
}

void FileSend::finish(const std::string& line)
{
    active_ = false;
    progressTimer_.stop();
    retryTimer_.stop();
    deliveryTimer_.stop();
    std::vector<char>().swap(buffer_);
    report_(line);
    if (ended_)
        ended_();
}

}  // namespace sending
