#pragma once
// The requests of the system to end the program, brought into the event loop: on Linux SIGTERM,
// SIGINT and SIGHUP; on Windows a console's Ctrl+C, Ctrl+Break and close (the end of the desktop
// session reaches the window itself as a session end). The first one calls onSignal on the event
// loop's thread; a second one while the first is handled ends the program at once, whatever it is
// doing. One interface, a twin per system (TerminationSignals_posix.cpp, _win.cpp).
#include <QObject>

#include <functional>
#include <memory>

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
    // Puts the default actions back.
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    struct Channel;  // how the system's request reaches the event loop
    std::function<void(int)> onSignal_;
    std::unique_ptr<Channel> channel_;
};

}  // namespace app
