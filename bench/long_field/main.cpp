// A send field holding a megabyte, measured in one run beside the same field holding a short
// text and beside a bare line edit holding each:
//  - pasting the text into the empty field, from the key to the field drawn again;
//  - the idle window, the caret blinking in the field: the process's processor time over 5 s;
//  - keys at the text's start, middle and end (a typed character, Backspace, Left, Right, Home,
//    End), from each key to the field drawn again: the median and the worst;
//  - a walk of 3000 Left from the middle, over which the field's window of the text moves: the worst.
// The bare line edit with the megabyte is how the send field was before it held long texts apart
// (its walk is not timed: it would take minutes). The short text is the reference.
// The offscreen platform by default; on a display: xvfb-run -a build/bench/long_field/bench_long_field
// with QT_QPA_PLATFORM=xcb.
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "common/SettingsApart.h"
#include "text/FieldText.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int kLong = 1 << 20;
constexpr int kShort = 64;

// Notes each time the widget is drawn.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Milliseconds from a key to the field drawn with what it did.
double keyShownMs(QLineEdit* field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    PaintWatch watch(field);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(field, key, modifiers);
    while (watch.paints == 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

double processSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The share of a core the process takes while the window idles for the time given, and how often
// the field was drawn meanwhile (the caret's blinks).
double idleShare(QWidget* field, int ms, int& paints)
{
    QCoreApplication::processEvents();
    PaintWatch watch(field);
    const double before = processSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    paints = watch.paints;
    return (processSeconds() - before) / (ms / 1000.0);
}

QString textOf(int length)
{
    QString text;
    text.reserve(length + 8);
    for (int i = 0; text.size() < length; ++i)
        text += QString::number(i, 16) + ' ';
    text.truncate(length);
    return text;
}

struct Figures {
    double pasteMs = 0;
    double idle = 0;
    int idlePaints = 0;
    double keyMedianMs = 0;
    double keyWorstMs = 0;
    double walkWorstMs = -1;  // not timed
};

// Each subject in a window of its own, made for it: a window hidden and shown again is not always
// made active again.
struct Subject {
    std::unique_ptr<QWidget> window;
    QLineEdit* field;
};

Subject bareLineEdit()
{
    auto edit = std::make_unique<QLineEdit>();
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->resize(449, 21);  // as the send field
    QLineEdit* field = edit.get();
    return {std::move(edit), field};
}

Subject sendField()
{
    auto form = std::make_unique<TTcpSrvForm>();
    QLineEdit* field = form->txtSend1;
    return {std::move(form), field};
}

Figures measure(Subject subject, int length, int rounds, bool walk)
{
    QWidget* window = subject.window.get();
    QLineEdit* field = subject.field;
    Figures figures;
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        std::printf("  (the window did not become active: the caret may not blink)\n");
    field->setFocus();
    text::setFieldText(field, QString());
    QGuiApplication::clipboard()->setText(textOf(length));
    figures.pasteMs = keyShownMs(field, Qt::Key_V, Qt::ControlModifier);
    if (text::fieldText(field).size() != length)
        std::printf("  (the paste gave %lld characters, not %d)\n", static_cast<long long>(text::fieldText(field).size()), length);
    figures.idle = idleShare(field, 5000, figures.idlePaints);

    std::vector<double> keys;
    for (const char* where : {"start", "middle", "end"}) {
        if (where == std::string("start"))
            keys.push_back(keyShownMs(field, Qt::Key_Home));
        else if (where == std::string("end"))
            keys.push_back(keyShownMs(field, Qt::Key_End));
        else
            text::setFieldCursor(field, length / 2);
        for (int round = 0; round < rounds; ++round) {
            keys.push_back(keyShownMs(field, Qt::Key_X));
            keys.push_back(keyShownMs(field, Qt::Key_Backspace));
            keys.push_back(keyShownMs(field, Qt::Key_Left));
            keys.push_back(keyShownMs(field, Qt::Key_Right));
        }
    }
    figures.keyMedianMs = bench::median(keys);
    figures.keyWorstMs = *std::max_element(keys.begin(), keys.end());
    if (walk) {
        text::setFieldCursor(field, length / 2);
        figures.walkWorstMs = 0;
        for (int i = 0; i < 3000; ++i)
            figures.walkWorstMs = std::max(figures.walkWorstMs, keyShownMs(field, Qt::Key_Left));
    }
    return figures;
}

void print(const char* subject, const Figures& f)
{
    std::printf("%-34s %9.1f ms %6.2f %% %4d %8.1f ms %8.1f ms", subject, f.pasteMs, f.idle * 100, f.idlePaints,
                f.keyMedianMs, f.keyWorstMs);
    if (f.walkWorstMs >= 0)
        std::printf(" %8.1f ms\n", f.walkWorstMs);
    else
        std::printf("        -\n");
}

}  // namespace

int main(int argc, char** argv)
{
    bench::prepareWindowRun();
    QApplication application(argc, argv);
    std::printf("platform %s; a key is from its press to the field drawn again\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-34s %12s %15s %11s %11s %11s\n", "", "paste", "idle core, draws", "key median", "key worst",
                "walk worst");
    const Figures reference = measure(bareLineEdit(), kShort, 5, true);
    print("bare line edit, 64 characters", reference);
    const Figures fieldShort = measure(sendField(), kShort, 5, true);
    print("Client 1's field, 64 characters", fieldShort);
    const Figures fieldLong = measure(sendField(), kLong, 5, true);
    print("Client 1's field, 1 MiB", fieldLong);
    const Figures bareLong = measure(bareLineEdit(), kLong, 1, false);
    print("bare line edit, 1 MiB (as before)", bareLong);

    std::printf("Client 1's field with 1 MiB against the bare line edit with 64 characters:\n");
    std::printf("  idle: %.2f %% of a core against %.2f %% (aim: no more than it)\n", fieldLong.idle * 100, reference.idle * 100);
    std::printf("  worst key %.1f ms, worst in the walk %.1f ms (aim: within 50 ms); paste %.1f ms\n", fieldLong.keyWorstMs,
                fieldLong.walkWorstMs, fieldLong.pasteMs);
    std::printf("  against the bare line edit with 1 MiB: paste %.0f times, median key %.0f times as quick\n",
                bareLong.pasteMs / fieldLong.pasteMs, bareLong.keyMedianMs / fieldLong.keyMedianMs);
    return 0;
}
