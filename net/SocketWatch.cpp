#include "net/SocketWatch.h"

#include "base/CatchFailures.h"
#include "net/SocketError.h"
#include "net/SysPoll.h"
#include "net/WriteBatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unordered_map>

namespace net {

// The epoll set and the one notifier through which the event loop hears of it. It lives as a
// child of the application, and is made when the first socket is watched.
class EventHub : public QObject {
public:
    static EventHub& instance()
    {
        if (current_ == nullptr)
            current_ = new EventHub(QCoreApplication::instance());
        return *current_;
    }
    static EventHub* existing() { return current_; }

    std::uint64_t add(SocketWatch* watch)
    {
        const std::uint64_t id = ++lastId_;
        if (const int error = watchDescriptor(pollSet_, watch->fd_, kReadable, id, true))
            throw ESocketException(socketErrorMessage(error, "epoll_ctl"));
        watches_.emplace(id, watch);
        return id;
    }
    void update(SocketWatch* watch)
    {
        const std::uint32_t flags = (watch->read_ ? kReadable : 0u) | (watch->write_ ? kWritable : 0u);
        if (const int error = watchDescriptor(pollSet_, watch->fd_, flags, watch->id_, false))
            throw ESocketException(socketErrorMessage(error, "epoll_ctl"));
    }
    void remove(SocketWatch* watch)
    {
        watches_.erase(watch->id_);
        // A failure here changes nothing: the descriptor is closed next, which takes it out of
        // the set anyway, and no event of it is dispatched once its watch has gone.
        unwatchDescriptor(pollSet_, watch->fd_);
    }

private:
    explicit EventHub(QObject* parent) : QObject(parent)
    {
        int error = 0;
        pollSet_ = createPollSet(error);
        if (pollSet_ < 0) {
            current_ = nullptr;
            throw ESocketException(socketErrorMessage(error, "epoll_create"));
        }
        notifier_ = new QSocketNotifier(pollSet_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { dispatch(); });
    }
    ~EventHub() override
    {
        current_ = nullptr;
        delete notifier_;
        closePollSet(pollSet_);
    }

    SocketWatch* find(std::uint64_t id) const
    {
        const auto it = watches_.find(id);
        return it == watches_.end() ? nullptr : it->second;
    }

    void dispatch()
    {
        // Replies sent by the handlers of this wake-up go out when all of it has been handled.
        WriteBatch batch;
        ReadyEvent events[256];
        const int n = takeReady(pollSet_, events, 256);
        for (int i = 0; i < n; ++i) {
            // A handler may end any watch, this one included: each is looked up again by its
            // id before each call, and a watch that went is passed over.
            const ReadyEvent& e = events[i];
            SocketWatch* watch = find(e.id);
            if (watch != nullptr && watch->read_ && (e.flags & (kReadable | kErrorOrHangup))) {
                SocketEvents& owner = watch->owner_;
                runAsEvent(owner, [&owner] { owner.onReadable(); });
            }
            watch = find(e.id);
            if (watch != nullptr && watch->write_ && (e.flags & (kWritable | kErrorOrHangup))) {
                SocketEvents& owner = watch->owner_;
                runAsEvent(owner, [&owner] { owner.onWritable(); });
            }
        }
    }

    static inline EventHub* current_ = nullptr;
    int pollSet_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::unordered_map<std::uint64_t, SocketWatch*> watches_;
    std::uint64_t lastId_ = 0;
};

SocketWatch::SocketWatch(int fd, SocketEvents& owner) : fd_(fd), owner_(owner)
{
    id_ = EventHub::instance().add(this);
}

SocketWatch::~SocketWatch()
{
    if (EventHub* hub = EventHub::existing())
        hub->remove(this);
}

void SocketWatch::setReadEnabled(bool on)
{
    if (on != read_) {
        read_ = on;
        update();
    }
}

void SocketWatch::setWriteEnabled(bool on)
{
    if (on != write_) {
        write_ = on;
        update();
    }
}

void SocketWatch::update()
{
    if (EventHub* hub = EventHub::existing())
        hub->update(this);
}

void runAsEvent(SocketEvents& owner, const std::function<void()>& work) noexcept
{
    catchFailures(work, [&owner](const Exception& e) { owner.onBackgroundFailure(e); });
}

void postToOwner(QObject* context, SocketEvents& owner, std::function<void()> work)
{
    QMetaObject::invokeMethod(
        context,
        [&owner, work = std::move(work)] {
            WriteBatch batch;
            runAsEvent(owner, work);
        },
        Qt::QueuedConnection);
}

}  // namespace net
