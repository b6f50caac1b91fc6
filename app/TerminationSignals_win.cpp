#include "app/TerminationSignals.h"

#include <QMetaObject>

#include <windows.h>

#include <atomic>
#include <csignal>

namespace app {

namespace {

TerminationSignals* current = nullptr;
std::function<void(int)>* currentHandler = nullptr;
std::atomic_flag requestTaken = ATOMIC_FLAG_INIT;
HANDLE handled = nullptr;

// A console's request comes on a thread of its own: it is handed to the event loop. After a
// close of the console window the system ends the process as soon as this returns, so it waits
// (up to the five seconds the system gives) until the request has been handled and saved.
BOOL WINAPI onConsoleRequest(DWORD request)
{
    int signal = 0;
    switch (request) {
    case CTRL_C_EVENT:
        signal = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
        signal = SIGBREAK;
        break;
    case CTRL_CLOSE_EVENT:
        signal = SIGTERM;
        break;
    default:
        // Log-off and shut-down reach the window as the end of the session.
        return FALSE;
    }
    // A second request while the first is handled: the default action ends the program at once.
    if (requestTaken.test_and_set() || current == nullptr)
        return FALSE;
    QMetaObject::invokeMethod(
        current,
        [signal] {
            (*currentHandler)(signal);
            ::SetEvent(handled);
        },
        Qt::QueuedConnection);
    if (request == CTRL_CLOSE_EVENT)
        ::WaitForSingleObject(handled, 4500);
    return TRUE;
}

}  // namespace

void ignoreSignalsOfFailedWrites()
{
    // Windows ends no program for a write to a closed pipe or past a size limit.
}

struct TerminationSignals::Channel {};

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)), channel_(std::make_unique<Channel>())
{
    if (handled == nullptr)
        handled = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    current = this;
    currentHandler = &onSignal_;
    requestTaken.clear();
    ::SetConsoleCtrlHandler(onConsoleRequest, TRUE);
}

TerminationSignals::~TerminationSignals()
{
    ::SetConsoleCtrlHandler(onConsoleRequest, FALSE);
    current = nullptr;
    currentHandler = nullptr;
}

}  // namespace app
