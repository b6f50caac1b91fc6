#pragma once
// A host-name lookup whose answer comes later, through the event loop, to a handler that never
// waited for it (net/LookupThread.h): the window goes on meanwhile. A later start or a cancel
// drops an answer still to come, and so does the end of this object.
#include "net/LookupThread.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace net {

class HostLookupLater {
public:
    HostLookupLater();
    ~HostLookupLater();
    HostLookupLater(const HostLookupLater&) = delete;
    HostLookupLater& operator=(const HostLookupLater&) = delete;

    // `found` is called with the answer, from the event loop. False when no lookup could be
    // started (too many still run), and nothing is called.
    bool start(HostResolver resolver, const std::string& name, std::function<void(const HostLookup&)> found);
    void cancel();
    bool running() const { return running_; }

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    // Where answers are posted: posted events die with it.
    QObject receiver_;
    bool running_ = false;
};

}  // namespace net
