// The process's resident memory once its first window is mapped: an empty Qt Widgets window of
// the same size beside Vornic's window, each in processes of their own, five of each, on an X
// display (the one in DISPLAY, else an Xvfb this starts) as a user runs it. Prints the medians of
// Rss and Pss (/proc/self/smaps_rollup) and the ratio.
//   bench_start_memory            the comparison
//   bench_start_memory empty|text|controls|vornic   one process, printing its own figures
// Beside them, two windows that show what any window pays before the program's own part: one
// with a single label (what drawing any text costs: fonts, shaping) and one with the same
// controls as Vornic's first page, as Qt's own widgets.
#include "app/Application.h"
#include "app/DisplayScale.h"
#include "app/ScreenFit.h"
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/SettingsApart.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

long rollupKiB(const std::string& field)
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// The controls of Vornic's "TCP" page (and the "UDP" page behind it) as Qt's own widgets, at
// their places, each with its text: what any window showing them costs, Qt's panes and fields
// standing for the program's own.
std::unique_ptr<QWidget> sameControls()
{
    auto window = std::make_unique<QWidget>();
    window->resize(app::kLayoutWidth, app::kLayoutHeight);
    auto* pages = new QTabWidget(window.get());
    pages->setGeometry(0, 0, app::kLayoutWidth, app::kLayoutHeight);
    auto* tcp = new QWidget;
    auto* udp = new QWidget;
    pages->addTab(tcp, QStringLiteral("TCP"));
    pages->addTab(udp, QStringLiteral("UDP"));
    auto at = [](QWidget* widget, QRect rect) {
        widget->setGeometry(rect);
        return widget;
    };
    auto* panel = at(new QFrame(tcp), {0, 0, 537, 201});
    at(new QLabel(QStringLiteral("Port"), panel), {8, 16, 19, 13});
    at(new QLineEdit(QStringLiteral("5000"), panel), {40, 16, 121, 21});
    at(new QCheckBox(QStringLiteral("Listen"), panel), {176, 16, 97, 17});
    at(new QLabel(QStringLiteral("To"), panel), {279, 7, 20, 13});
    auto* sessions = new QComboBox(panel);
    sessions->addItem(QStringLiteral("All sessions"));
    at(sessions, {314, 3, 152, 21});
    at(new QPushButton(QStringLiteral("Disconnect"), panel), {470, 3, 63, 21});
    at(new QLabel(QStringLiteral("Send"), panel), {279, 30, 26, 13});
    at(new QLineEdit(panel), {314, 26, 152, 21});
    at(new QPushButton(QStringLiteral("Answers"), panel), {470, 26, 63, 21});
    at(new QPlainTextEdit(panel), {1, 48, 535, 152});
    for (int client = 0; client < 2; ++client) {
        auto* box = at(new QGroupBox(QStringLiteral("Client %1").arg(client + 1), tcp), {0, 201 + 161 * client, 537, 161});
        at(new QLabel(QStringLiteral("IP"), box), {16, 24, 10, 13});
        at(new QLabel(QStringLiteral("Port"), box), {176, 24, 19, 13});
        at(new QLabel(QStringLiteral("Send"), box), {8, 56, 25, 13});
        at(new QLineEdit(QStringLiteral("localhost"), box), {40, 24, 121, 21});
        at(new QLineEdit(QStringLiteral("5000"), box), {216, 24, 65, 21});
        at(new QLineEdit(box), {40, 48, 449, 21});
        at(new QPlainTextEdit(box), {40, 72, 449, 81});
        at(new QCheckBox(QStringLiteral("Connect"), box), {312, 24, 97, 17});
    }
    at(new QLineEdit(QStringLiteral("192.168.0.3"), udp), {64, 24, 121, 21});
    at(new QPushButton(QStringLiteral("Setup UDP"), udp), {408, 24, 75, 57});
    at(new QPlainTextEdit(udp), {24, 160, 481, 353});
    return window;
}

// Shows the window, waits until the window system has mapped and drawn it, and prints its figures.
int measure(const std::string& mode, int argc, char** argv)
{
    bench::keepSettingsApart();
    app::prepareDisplayScale();
    QApplication application(argc, argv);
    std::unique_ptr<QWidget> window;
    if (mode == "vornic") {
        app::configureApplication(application);
        window = std::make_unique<TTcpSrvForm>();
    } else if (mode == "controls") {
        window = sameControls();
    } else {
        window = std::make_unique<QWidget>();
        window->resize(app::kLayoutWidth, app::kLayoutHeight);
        // The same with one line of text: what drawing any text at all costs (fonts, shaping).
        if (mode == "text")
            (new QLabel(QStringLiteral("Port"), window.get()))->move(8, 16);
    }
    window->show();
    while (window->windowHandle() == nullptr || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("%ld %ld\n", rollupKiB("Rss"), rollupKiB("Pss"));
    std::fflush(stdout);
    // Kept up a while on request, for a look at its memory map from outside.
    if (const int hold = qEnvironmentVariableIntValue("VORNIC_BENCH_HOLD_S"); hold > 0)
        ::sleep(static_cast<unsigned>(hold));
    return 0;
}

struct Figures {
    long rss = 0;
    long pss = 0;
};

Figures runChild(const char* self, const char* mode)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::execl(self, self, mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char text[128] = {};
    const ssize_t n = ::read(pipeEnds[0], text, sizeof text - 1);
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    Figures f;
    if (n > 0)
        std::sscanf(text, "%ld %ld", &f.rss, &f.pss);
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        return measure(argv[1], argc, argv);

    pid_t xvfb = 0;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        xvfb = ::fork();
        if (xvfb == 0) {
            ::execlp("Xvfb", "Xvfb", ":97", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::sleep(1);
        ::setenv("DISPLAY", ":97", 1);
    }
    ::unsetenv("QT_QPA_PLATFORM");
    const char* modes[] = {"empty", "vornic", "text", "controls"};
    std::vector<long> rss[4], pss[4];
    for (int round = 0; round < 5; ++round) {
        for (int which = 0; which < 4; ++which) {
            const Figures f = runChild(argv[0], modes[which]);
            rss[which].push_back(f.rss);
            pss[which].push_back(f.pss);
        }
    }
    if (xvfb > 0) {
        ::kill(xvfb, SIGTERM);
        ::waitpid(xvfb, nullptr, 0);
    }
    const double empty = static_cast<double>(bench::median(rss[0]));
    const double vornic = static_cast<double>(bench::median(rss[1]));
    std::printf("first mapped window, on an X display, medians of 5 processes each:\n");
    std::printf("  empty Qt Widgets window: Rss %6.1f MiB, Pss %6.1f MiB\n", empty / 1024, bench::median(pss[0]) / 1024.0);
    std::printf("  Vornic's window:         Rss %6.1f MiB, Pss %6.1f MiB\n", vornic / 1024, bench::median(pss[1]) / 1024.0);
    std::printf("  Rss ratio %.2f (aim: at most 1.05)\n", vornic / empty);
    const double text = static_cast<double>(bench::median(rss[2]));
    std::printf("  the empty window with one label: Rss %6.1f MiB; Vornic's window over it: %.2f\n", text / 1024,
                vornic / text);
    const double controls = static_cast<double>(bench::median(rss[3]));
    std::printf("  a window of the same controls as Qt's own widgets: Rss %6.1f MiB; Vornic's window over it: %.2f\n",
                controls / 1024, vornic / controls);
    return 0;
}
