#include "net/HostLookupWait.h"

#include "net/LookupThread.h"

#include <mutex>

namespace net {

struct HostLookupWait::Shared {
    std::mutex mutex;
    HostLookupWait* waiter = nullptr;  // cleared under the mutex before the waiter goes
};

HostLookupWait::HostLookupWait(Resolver resolver, std::chrono::milliseconds timeLimit)
    : resolver_(std::move(resolver)), timeLimit_(timeLimit), shared_(std::make_shared<Shared>())
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &loop_, [this] { finish(Outcome::TimedOut); });
}

HostLookupWait::~HostLookupWait()
{
    // After this no answer is posted to us; one already posted is dropped with loop_, because
    // events posted to an object die with it.
    std::lock_guard lock(shared_->mutex);
    shared_->waiter = nullptr;
}

bool HostLookupWait::start(const std::string& name)
{
    shared_->waiter = this;
    const bool started = runLookupThread(resolver_, name, [shared = shared_](const HostLookup& found) {
        std::lock_guard lock(shared->mutex);
        if (HostLookupWait* waiter = shared->waiter) {
            QMetaObject::invokeMethod(&waiter->loop_, [waiter, found] {
                waiter->result_.addresses = found.addresses;
                waiter->result_.error = found.error;
                waiter->finish(found.error == 0 && !found.addresses.empty() ? Outcome::Found : Outcome::NotFound);
            }, Qt::QueuedConnection);
        }
    });
    if (!started)
        shared_->waiter = nullptr;
    return started;
}

HostLookupWait::Result HostLookupWait::wait(const std::string& name)
{
    if (!start(name))
        return {Outcome::NotStarted, {}, 0};
    timer_.start(timeLimit_);
    loop_.exec();
    timer_.stop();
    if (!ended_)
        result_.outcome = Outcome::Interrupted;
    return result_;
}

void HostLookupWait::cancel() { finish(Outcome::Canceled); }

void HostLookupWait::finish(Outcome outcome)
{
    // The first outcome stands; an answer arriving after a timeout changes no outcome.
    if (ended_)
        return;
    ended_ = true;
    result_.outcome = outcome;
    loop_.exit();
}

}  // namespace net
