/*
 * Connects a socket's readiness with the handlers of its owner. A watch joins the hub when
 * constructed and leaves it when destroyed; in between, the hub passes an id to deliver, which
 * finds the watch and calls its owner. Those calls and posted work both run through runAsEvent,
 * which hands a failure to the owner.
 */
#include "net/SocketWatch.h"

#include "base/CatchFailures.h"
#include "net/EventHub.h"
#include "net/WriteBatch.h"

#include <QObject>

namespace net {

SocketWatch::SocketWatch(SocketHandle fd, SocketEvents& owner) : fd_(fd), owner_(&owner)
{
    id_ = EventHub::add(*this);
}

SocketWatch::~SocketWatch()
{
    EventHub::remove(*this);
}

void SocketWatch::setReadEnabled(bool on)
{
    // The flag is set before update() because the hub asks the watch itself which directions it
    // wants.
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
    EventHub::update(*this);
}

void EventHub::deliver(SocketWatch* (*find)(std::uint64_t id), std::uint64_t id, bool readable, bool writable)
{
    // A handler may end any watch, this one included: it is looked up again by its id before
    // each call, and a watch that went is passed over.
    SocketWatch* watch = find(id);
    if (watch != nullptr && watch->read_ && readable) {
        // Taken out of the watch first, since the handler may destroy the watch while it runs.
        SocketEvents& owner = *watch->owner_;
        runAsEvent(owner, [&owner] { owner.onReadable(); });
    }
    watch = find(id);
    if (watch != nullptr && watch->write_ && writable) {
        SocketEvents& owner = *watch->owner_;
        runAsEvent(owner, [&owner] { owner.onWritable(); });
    }
}

void runAsEvent(SocketEvents& owner, const std::function<void()>& work) noexcept
{
    catchFailures(work, [&owner](const Exception& e) { owner.onBackgroundFailure(e); });
}

void postToOwner(QObject* context, SocketEvents& owner, std::function<void()> work)
{
    // The owner is captured by reference, so context must not outlive it.
    QMetaObject::invokeMethod(
        context,
        [&owner, work = std::move(work)] {
            WriteBatch batch;
            runAsEvent(owner, work);
        },
        Qt::QueuedConnection);
}

}  // namespace net
