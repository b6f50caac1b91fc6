#pragma once
// The far end of a serial line for the tests: a pseudo-terminal whose master this side holds
// (raw, not blocking) and whose slave the device under test opens by its path. What arrives at
// the master is collected as the event loop runs; closing the master makes the slave's device
// go away, as a board unplugged does. Linux only.
#include <QByteArray>
#include <QSocketNotifier>

#include <memory>
#include <optional>
#include <string>

namespace testsupport {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& slavePath() const { return slavePath_; }

    // Queues bytes for the device to read; they are written as the line takes them.
    void send(const QByteArray& bytes);
    // Everything the device sent that has arrived so far.
    const QByteArray& received() const { return received_; }
    // Whether the master holds nothing more to write.
    bool sentAll() const { return outgoing_.isEmpty(); }
    // Stops and starts collecting: while stopped, what the device writes stays in the line and
    // then in the device.
    void setReading(bool on);
    // Collects what the line holds now, without the event loop.
    void readNow() { readSome(); }
    void closeMaster();

    // The line's settings as the terminal layer holds them, read through the master.
    struct Line {
        unsigned speed = 0;  // the output speed, also a custom one
        int dataBits = 0;
        char parity = '?';   // N O E M S
        int stopBits = 0;
        bool rtsCts = false;
        bool xonXoff = false;
    };
    std::optional<Line> line() const;
    // Whether this system's pseudo-terminals keep a framing other than 8 data bits without parity
    // when asked for one (Linux's newer ones keep 8N1 whatever they are told), found out on a
    // pseudo-terminal of its own.
    static bool keepsOtherFramings();

private:
    void readSome();
    void writeSome();

    int master_ = -1;
    std::string slavePath_;
    QByteArray received_;
    QByteArray outgoing_;
    bool reading_ = true;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
};

}  // namespace testsupport
