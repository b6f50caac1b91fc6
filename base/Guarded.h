#pragma once
// The one boundary between Qt and our handlers. Qt enters our code through UI signals, socket
// notifications and posted requests; each goes through runGuarded, so no exception ever crosses
// a Qt frame (that is undefined behaviour in Qt). What escapes a handler goes to the error sink.
#include <QObject>

#include <functional>
#include <utility>

namespace base {

// Runs fn; an exception escaping it is shown through the error sink, and the program runs on.
void runGuarded(const std::function<void()>& fn) noexcept;

// connect() whose slot runs guarded.
template <typename Sender, typename Signal, typename Slot>
QMetaObject::Connection guardedConnect(Sender* sender, Signal signal, const QObject* context, Slot slot)
{
    return QObject::connect(sender, signal, context, [slot = std::move(slot)](auto&&... args) {
        runGuarded([&] { slot(std::forward<decltype(args)>(args)...); });
    });
}

// Runs fn later on the event loop, after the current handler has returned, in the order posted;
// dropped if context is destroyed first.
void post(QObject* context, std::function<void()> fn);

// A slot that posts fn: what it does happens once the emitter's call has returned. A menu's
// entry that opens a dialog takes one, because the dialog's event loop may delete the menu (on
// Windows the native file dialog's does) while the menu is still in the call that triggered it.
template <typename Fn>
auto postedSlot(QObject* context, Fn fn)
{
    return [context, fn = std::move(fn)] { post(context, fn); };
}

}  // namespace base
