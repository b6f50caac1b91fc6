#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read by the handler, so set before it is installed.
volatile int signalPipe = -1;
// Set by the first signal. A signal goes to whichever thread of the process does not block it, so
// two can be in the handler at once, each before the other has put the default action back.
std::atomic_flag signalTaken = ATOMIC_FLAG_INIT;
static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "the handler needs a flag that takes no lock");

void setAction(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    // While the handler runs, the other two wait, and find the default action when it is done.
    sigemptyset(&action.sa_mask);
    for (int signal : kTerminationSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : kTerminationSignals)
        ::sigaction(signal, &action, nullptr);
}

// Only async-signal-safe calls: sigaction, write and raise, errno kept for the code interrupted.
void onTerminationSignal(int signal)
{
    const int savedErrno = errno;
    setAction(SIG_DFL);
    if (signalTaken.test_and_set()) {
        // A second signal, come on another thread while the first was being handled: it stays
        // pending here until this handler returns, and then ends the program by its default action.
        ::raise(signal);
    } else {
        const auto number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(signalPipe, &number, 1);
    }
    errno = savedErrno;
}

}  // namespace

void ignoreSignalsOfFailedWrites()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// The handler writes the signal's number into a pipe, whose reading end the event loop watches.
struct TerminationSignals::Channel {
    int readEnd = -1;
    int writeEnd = -1;
    QSocketNotifier* notifier = nullptr;

    ~Channel()
    {
        delete notifier;
        ::close(readEnd);
        ::close(writeEnd);
    }
};

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)), channel_(std::make_unique<Channel>())
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("no pipe for termination signals");
    channel_->readEnd = ends[0];
    channel_->writeEnd = ends[1];
    signalPipe = channel_->writeEnd;
    signalTaken.clear();
    channel_->notifier = new QSocketNotifier(channel_->readEnd, QSocketNotifier::Read);
    QObject::connect(channel_->notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        if (::read(channel_->readEnd, &number, 1) != 1)
            return;
        // Only the first signal comes this way; a second one has ended the program already.
        channel_->notifier->setEnabled(false);
        onSignal_(number);
    });
    setAction(onTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    setAction(SIG_DFL);
    signalPipe = -1;
}

}  // namespace app
