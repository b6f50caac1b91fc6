// The system's serial port against a board that echoes what it gets, on a pseudo-terminal: on
// Linux at its own path, under wine as COM9 of the prefix (see run-with-echo-board.sh). Wine
// carries a COM port's bytes to the terminal and back, but refuses its modem lines.
//
// A plain program rather than a Qt Test one: under wine a serial port opened inside Qt Test's
// test runner never completes a read or a write (what the runner sets up around each test
// function keeps the port's overlapped calls from completing), while in a program's own event
// loop, as in the window's, they do.
#include "serial/SerialDevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string port = qEnvironmentVariable("VORNIC_TEST_PORT").toStdString();
int failures = 0;

void check(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// Runs the event loop until `done` or the time is up.
template <typename Done>
bool waitFor(Done done, int ms)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    look.start(5);
    if (!done())
        loop.exec();
    return done();
}

class Board {
public:
    Board() : device_(serial::makeSystemSerialDevice())
    {
        device_->setHandlers({[this] {
                                  char room[4096];
                                  while (const std::size_t n = device_->read(room, sizeof room))
                                      received_.append(room, n);
                              },
                              nullptr, [this](const std::string& why) { gone_ = why; }});
    }
    bool open(std::string& why) { return device_->open(port, serial::PortSettings{}, why); }
    serial::SerialDevice& device() { return *device_; }
    const std::string& gone() const { return gone_; }

    // Sends the bytes; true once the board has sent them all back, exact.
    bool roundTrip(const std::string& bytes)
    {
        received_.clear();
        std::string why;
        if (!device_->write(bytes, why)) {
            std::printf("  write refused: %s\n", why.c_str());
            return false;
        }
        waitFor([&] { return received_.size() >= bytes.size(); }, 20000);
        if (received_ != bytes)
            std::printf("  sent %zu bytes, %zu came back\n", bytes.size(), received_.size());
        return received_ == bytes;
    }

private:
    std::unique_ptr<serial::SerialDevice> device_;
    std::string received_;
    std::string gone_;
};

void everyByteValueComesBackExact()
{
    Board board;
    std::string why;
    check(board.open(why), "opened " + port + " " + why);
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    check(board.roundTrip(all), "every byte value comes back exact");
    std::string pattern;
    for (int i = 0; i < 65536; ++i)
        pattern.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    check(board.roundTrip(pattern), "64 KiB come back exact and in order");
    check(board.gone().empty(), "the port did not go away");
}

void closedAndOpenedAgainItStillCarries()
{
    Board board;
    std::string why;
    check(board.open(why) && board.roundTrip("first open\r\n"), "the first open carries " + why);
    board.device().close();
    check(!board.device().isOpen(), "closed");
    check(board.open(why) && board.roundTrip("second open\r\n"), "opened again it carries " + why);
}

void withoutModemLinesThePortStaysUsable()
{
    Board board;
    std::string why;
    check(board.open(why), "opened " + why);
    std::string refused;
    if (!board.device().setDtr(true, refused))
        check(!refused.empty(), "a refused DTR says why: " + refused);
    check(board.device().isOpen() && board.roundTrip("after DTR\r"), "the port carries after DTR");
}

void aPortThatIsNotThereIsRefusedWithItsReason()
{
#ifdef _WIN32
    const std::string missing = "COM8";
#else
    QTemporaryDir dir;
    const std::string missing = dir.filePath("ttyNone").toStdString();
#endif
    auto device = serial::makeSystemSerialDevice();
    std::string why;
    const bool opened = device->open(missing, serial::PortSettings{}, why);
    check(!opened && !device->isOpen() && why == "no such port", "a missing port is refused: '" + why + "'");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (port.empty()) {
        std::printf("FAIL: VORNIC_TEST_PORT names the board's port\n");
        return 1;
    }
    everyByteValueComesBackExact();
    closedAndOpenedAgainItStillCarries();
    withoutModemLinesThePortStaysUsable();
    aPortThatIsNotThereIsRefusedWithItsReason();
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
