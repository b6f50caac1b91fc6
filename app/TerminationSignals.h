#pragma once
// SIGTERM, SIGINT and SIGHUP brought into the event loop. The handler does only what is safe in a
// signal handler: it puts the default action of all three back, so that a second signal ends the
// program at once whatever the program is doing, and writes the signal's number into a pipe.
// The pipe's reading end, watched by the event loop, then calls onSignal with that number.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace app {

// A write to a pipe whose reader has gone (standard error read by a program that ended, say) or
// past the file-size limit then fails with an error, which the writer reports, instead of ending
// the program with everything unsaved.
void ignoreSignalsOfFailedWrites();

class TerminationSignals : public QObject {
public:
    // One at a time: the handlers are the process's. Until the event loop runs, a signal waits
    // in the pipe.
    explicit TerminationSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    // Puts the default actions back and closes the pipe.
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void readSignal();

    std::function<void(int)> onSignal_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace app
