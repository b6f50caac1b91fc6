/*
 * Runs callbacks so that what they throw ends in the error box, either at once or later from the
 * event loop.
 */
#include "app/Guarded.h"

#include "app/ErrorBox.h"
#include "app/CatchFailures.h"

namespace app {

void runGuarded(const std::function<void()>& fn) noexcept
{
    catchFailures(fn, [](const Exception& e) { ErrorBox::show(e.Message()); });
}

void post(QObject* context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context, [fn = std::move(fn)] { runGuarded(fn); }, Qt::QueuedConnection);
}

}  // namespace app
