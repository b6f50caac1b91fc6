#include "net/HostLookupLater.h"

#include "base/Guarded.h"

#include <mutex>
#include <utility>

namespace net {

struct HostLookupLater::Shared {
    std::mutex mutex;
    HostLookupLater* owner = nullptr;  // cleared under the mutex before the owner goes
    unsigned asked = 0;                // the lookup whose answer is awaited
};

HostLookupLater::HostLookupLater() : shared_(std::make_shared<Shared>())
{
    shared_->owner = this;
}

HostLookupLater::~HostLookupLater()
{
    std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
}

bool HostLookupLater::start(HostResolver resolver, const std::string& name, std::function<void(const HostLookup&)> found)
{
    unsigned ask = 0;
    {
        std::lock_guard lock(shared_->mutex);
        ask = ++shared_->asked;
    }
    running_ = runLookupThread(std::move(resolver), name, [shared = shared_, ask, found = std::move(found)](const HostLookup& answer) {
        std::lock_guard lock(shared->mutex);
        if (HostLookupLater* owner = shared->owner) {
            QMetaObject::invokeMethod(&owner->receiver_, [owner, shared, ask, found, answer] {
                // Still the lookup awaited, on the event loop's thread where only the owner changes it.
                if (shared->asked != ask)
                    return;
                owner->running_ = false;
                base::runGuarded([&] { found(answer); });
            }, Qt::QueuedConnection);
        }
    });
    return running_;
}

void HostLookupLater::cancel()
{
    std::lock_guard lock(shared_->mutex);
    ++shared_->asked;
    running_ = false;
}

}  // namespace net
