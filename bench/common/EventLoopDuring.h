#pragma once
// Keeps the GUI thread's event loop running, as the program would, while a measurement that
// waits for its load runs on a thread of its own.
#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace bench {

inline void runEventLoopDuring(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // exit(), not quit(): quitting asks every window to close, and the window's close saves
        // its settings.
        if (done)
            QCoreApplication::exit(0);
    });
    poll.start(5);
    QCoreApplication::exec();
    worker.join();
}

}  // namespace bench
