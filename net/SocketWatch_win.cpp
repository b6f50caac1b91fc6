// The watcher on Windows: Winsock's window-message notifications, which Qt's socket notifiers
// are driven by, one pair of notifiers per socket. Winsock keeps the list of sockets itself, so
// nothing is looked at per turn of the loop for an idle socket here either.
#include "net/EventHub.h"

#include "net/WriteBatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <winsock2.h>

#include <tuple>
#include <unordered_map>

namespace net {
namespace {

struct Notifiers {
    SocketWatch* watch = nullptr;
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
};

std::unordered_map<std::uint64_t, Notifiers>& notifiers()
{
    static std::unordered_map<std::uint64_t, Notifiers> all;
    return all;
}

std::uint64_t lastId = 0;

SocketWatch* find(std::uint64_t id)
{
    const auto it = notifiers().find(id);
    return it == notifiers().end() ? nullptr : it->second.watch;
}

void deliverReady(std::uint64_t id, bool readable)
{
    // Replies sent by the handler of this notification go out when it has been handled.
    WriteBatch batch;
    EventHub::deliver(&find, id, readable, !readable);
}

// Winsock tells of a change, not of a state: a socket that could already be written when it was
// first watched for that, or whose connection attempt had already ended, sends no message. So
// each time a watch asks to hear of a direction, the socket is looked at once, from the loop.
void lookOnce(std::uint64_t id, bool readable)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [id, readable] {
            SocketWatch* watch = find(id);
            if (watch == nullptr || !(readable ? EventHub::wantsReading(*watch) : EventHub::wantsWriting(*watch)))
                return;
            WSAPOLLFD state{};
            state.fd = static_cast<SOCKET>(EventHub::socketOf(*watch));
            state.events = readable ? POLLRDNORM : POLLWRNORM;
            if (::WSAPoll(&state, 1, 0) > 0 && (state.revents & (state.events | POLLERR | POLLHUP)) != 0)
                deliverReady(id, readable);
        },
        Qt::QueuedConnection);
}

}  // namespace

std::uint64_t EventHub::add(SocketWatch& watch)
{
    const std::uint64_t id = ++lastId;
    const auto socket = static_cast<qintptr>(socketOf(watch));
    Notifiers entry{&watch, new QSocketNotifier(socket, QSocketNotifier::Read),
                    new QSocketNotifier(socket, QSocketNotifier::Write)};
    entry.write->setEnabled(false);
    QObject::connect(entry.read, &QSocketNotifier::activated, entry.read, [id] { deliverReady(id, true); });
    QObject::connect(entry.write, &QSocketNotifier::activated, entry.write, [id] { deliverReady(id, false); });
    notifiers().emplace(id, entry);
    lookOnce(id, true);
    return id;
}

void EventHub::update(SocketWatch& watch)
{
    const auto it = notifiers().find(idOf(watch));
    if (it == notifiers().end())
        return;
    for (const auto& [notifier, wanted, readable] :
         {std::tuple{it->second.read, wantsReading(watch), true}, std::tuple{it->second.write, wantsWriting(watch), false}}) {
        if (wanted == notifier->isEnabled())
            continue;
        notifier->setEnabled(wanted);
        if (wanted)
            lookOnce(idOf(watch), readable);
    }
}

void EventHub::remove(SocketWatch& watch) noexcept
{
    const auto it = notifiers().find(idOf(watch));
    if (it == notifiers().end())
        return;
    // The socket is closed next: the notifiers let go of it now, and go themselves once the
    // notification that may be running on one of them has returned.
    for (QSocketNotifier* notifier : {it->second.read, it->second.write}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    notifiers().erase(it);
}

}  // namespace net
