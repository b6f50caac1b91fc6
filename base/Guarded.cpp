/*
 * Runs handlers, at once or from the event loop, so that their exceptions end at the error sink.
 */
#include "base/Guarded.h"

#include "base/CatchFailures.h"
#include "base/ErrorSink.h"

namespace base {

void runGuarded(const std::function<void()>& fn) noexcept
{
    catchFailures(fn, [](const Exception& e) { showError(e.Message(), e.Reason()); });
}

void post(QObject* context, std::function<void()> fn)
{
    // Queued explicitly: an automatic call would run fn inside post when context shares the
    // caller's thread.
    QMetaObject::invokeMethod(context, [fn = std::move(fn)] { runGuarded(fn); }, Qt::QueuedConnection);
}

}  // namespace base
