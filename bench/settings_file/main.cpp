// What a large settings file costs the window: the first show (placement restore and the five
// fields) and a whole close (placement save and the five fields), also a close with the three
// send fields' histories full (100 texts each, every other one kept escaped) and the show that
// reads them back, for a file of 10 MiB and of 20 MiB, beside reading the file once and replacing it once through an atomic save: the speed
// of the disk. A file of 20 MiB should cost about twice what one of 10 MiB costs. Each figure is
// the best of three runs.
#include "app/ErrorBox.h"
#include "app/TcpSrvForm.h"
#include "common/BenchUtil.h"
#include "sending/SendField.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The shape a user met: the program's own section first, then a long tail of foreign keys.
QByteArray settingsOfSize(std::size_t bytes)
{
    std::string text = "[server]\nport=41333\n";
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "key%07d=value%07d\n", i, i);
        text += line;
    }
    return QByteArray::fromStdString(text);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

struct Figures {
    double read = 0;
    double replace = 0;
    double show = 0;
    double close = 0;
    double closeWithHistories = 0;
    double showWithHistories = 0;
};

std::vector<std::string> fullHistory()
{
    std::vector<std::string> texts;
    for (int i = 0; i < 100; ++i)
        texts.push_back(i % 2 == 0 ? "AT+CMD=" + std::to_string(i) : "line " + std::to_string(i) + "\nnext\n");
    return texts;
}

Figures measureOnce(const QString& path, const QByteArray& content)
{
    Figures f;
    writeFile(path, content);
    auto start = std::chrono::steady_clock::now();
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    const QByteArray again = in.readAll();
    f.read = bench::secondsSince(start);
    start = std::chrono::steady_clock::now();
    QSaveFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(again);
    out.commit();
    f.replace = bench::secondsSince(start);

    writeFile(path, content);
    TTcpSrvForm form;
    start = std::chrono::steady_clock::now();
    form.show();
    f.show = bench::secondsSince(start);
    if (form.txtPort->text() != "41333")
        std::fprintf(stderr, "the fields were not read\n");
    start = std::chrono::steady_clock::now();
    const bool closed = form.close();
    f.close = bench::secondsSince(start);
    if (!closed)
        std::fprintf(stderr, "the close failed\n");

    writeFile(path, content);
    TTcpSrvForm full;
    full.show();
    for (sending::SendField* field : {full.sendField1, full.sendField2, full.udpSendField})
        field->history().setTexts(fullHistory());
    start = std::chrono::steady_clock::now();
    if (!full.close())
        std::fprintf(stderr, "the close with histories failed\n");
    f.closeWithHistories = bench::secondsSince(start);
    TTcpSrvForm reread;
    start = std::chrono::steady_clock::now();
    reread.show();
    f.showWithHistories = bench::secondsSince(start);
    if (reread.sendField1->history().texts() != fullHistory())
        std::fprintf(stderr, "the histories were not read back\n");
    return f;
}

// The best of three runs: the figure the code can reach, without the noise of the machine.
Figures measure(const QString& path, const QByteArray& content)
{
    Figures best = measureOnce(path, content);
    for (int run = 1; run < 3; ++run) {
        const Figures f = measureOnce(path, content);
        best = {std::min(best.read, f.read), std::min(best.replace, f.replace), std::min(best.show, f.show),
                std::min(best.close, f.close), std::min(best.closeWithHistories, f.closeWithHistories),
                std::min(best.showWithHistories, f.showWithHistories)};
    }
    return best;
}

void report(int mebibytes, const Figures& f)
{
    std::printf("%3d MiB  read once %7.3f s  replace once %7.3f s  | show %7.3f s (%5.1f x read)"
                "  close %7.3f s (%5.1f x replace)\n"
                "         with full histories: close %7.3f s (%5.1f x replace)  show %7.3f s (%5.1f x read)\n",
                mebibytes, f.read, f.replace, f.show, f.show / f.read, f.close, f.close / f.replace,
                f.closeWithHistories, f.closeWithHistories / f.replace, f.showWithHistories,
                f.showWithHistories / f.read);
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    app::ErrorBox::setSink([](const std::string&, const std::string& text) {
        std::fprintf(stderr, "error box: %s\n", text.c_str());
    });
    const QString path = config.filePath("vornic.ini");

    const Figures ten = measure(path, settingsOfSize(10u << 20));
    const Figures twenty = measure(path, settingsOfSize(20u << 20));
    report(10, ten);
    report(20, twenty);
    std::printf("20 MiB against 10 MiB: show %.2f, close %.2f; with full histories close %.2f, show %.2f "
                "(about 2 is linear)\n",
                twenty.show / ten.show, twenty.close / ten.close, twenty.closeWithHistories / ten.closeWithHistories,
                twenty.showWithHistories / ten.showWithHistories);
    return 0;
}
