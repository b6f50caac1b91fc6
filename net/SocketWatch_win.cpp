// The watcher on Windows: Winsock's window-message notifications, which Qt's socket notifiers
// are driven by, one pair of notifiers per socket. Winsock keeps the list of sockets itself, so
// nothing is looked at per turn of the loop for an idle socket here either.
#include "net/EventHub.h"

#include "net/WriteBatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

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
    return id;
}

void EventHub::update(SocketWatch& watch)
{
    const auto it = notifiers().find(idOf(watch));
    if (it == notifiers().end())
        return;
    it->second.read->setEnabled(wantsReading(watch));
    it->second.write->setEnabled(wantsWriting(watch));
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
