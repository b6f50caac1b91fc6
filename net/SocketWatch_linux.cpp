// The watcher on Linux: one epoll set for every socket, behind one notifier on the event loop.
#include "net/EventHub.h"

#include "net/IdTable.h"
#include "net/SocketError.h"
#include "net/SysPoll.h"
#include "net/WriteBatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace net {
namespace {

// The epoll set and the one notifier through which the event loop hears of it. It lives as a
// child of the application, and is made when the first socket is watched.
class EpollHub : public QObject {
public:
    static EpollHub& instance()
    {
        if (current_ == nullptr)
            current_ = new EpollHub(QCoreApplication::instance());
        return *current_;
    }
    static EpollHub* existing() { return current_; }

    std::uint64_t add(SocketWatch& watch)
    {
        const std::uint64_t id = watches_.add(&watch);
        if (const int error = watchDescriptor(pollSet_, EventHub::socketOf(watch), kReadable, id, true)) {
            watches_.remove(id);
            throw ESocketException(socketErrorMessage(error, "epoll_ctl"));
        }
        return id;
    }
    void update(SocketWatch& watch)
    {
        const std::uint32_t flags =
            (EventHub::wantsReading(watch) ? kReadable : 0u) | (EventHub::wantsWriting(watch) ? kWritable : 0u);
        if (const int error = watchDescriptor(pollSet_, EventHub::socketOf(watch), flags, EventHub::idOf(watch), false))
            throw ESocketException(socketErrorMessage(error, "epoll_ctl"));
    }
    void remove(SocketWatch& watch)
    {
        watches_.remove(EventHub::idOf(watch));
        // A failure here changes nothing: the descriptor is closed next, which takes it out of
        // the set anyway, and no event of it is dispatched once its watch has gone.
        unwatchDescriptor(pollSet_, EventHub::socketOf(watch));
    }

private:
    explicit EpollHub(QObject* parent) : QObject(parent)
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
    ~EpollHub() override
    {
        current_ = nullptr;
        delete notifier_;
        closePollSet(pollSet_);
    }

    static SocketWatch* find(std::uint64_t id)
    {
        return current_ == nullptr ? nullptr : current_->watches_.find(id);
    }

    void dispatch()
    {
        // Replies sent by the handlers of this wake-up go out when all of it has been handled.
        WriteBatch batch;
        ReadyEvent events[256];
        const int n = takeReady(pollSet_, events, 256);
        for (int i = 0; i < n; ++i) {
            const ReadyEvent& e = events[i];
            EventHub::deliver(&EpollHub::find, e.id, (e.flags & (kReadable | kErrorOrHangup)) != 0,
                              (e.flags & (kWritable | kErrorOrHangup)) != 0);
        }
    }

    static inline EpollHub* current_ = nullptr;
    int pollSet_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    IdTable<SocketWatch> watches_;
};

}  // namespace

std::uint64_t EventHub::add(SocketWatch& watch) { return EpollHub::instance().add(watch); }

void EventHub::update(SocketWatch& watch)
{
    if (EpollHub* hub = EpollHub::existing())
        hub->update(watch);
}

void EventHub::remove(SocketWatch& watch) noexcept
{
    if (EpollHub* hub = EpollHub::existing())
        hub->remove(watch);
}

}  // namespace net
