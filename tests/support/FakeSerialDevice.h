#pragma once
// A stand-in for the system's serial ports, for the "Serial" page's tests: the ports that stand
// now and what each is called, what each open, setting, write and line call was (with its time,
// by the test's clock), and bytes, a refusal or a device's going away pushed by the test. The
// page makes its devices through makeDevice() and finds its ports through lookup().
#include "serial/SerialDevice.h"
#include "serial/SerialPage.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class FakeSerialPorts {
public:
    struct LineCall {
        std::string line;  // "DTR", "RTS" or "break"
        bool on;
        std::int64_t atMs;
        bool operator==(const LineCall&) const = default;
    };
    struct Open {
        std::string path;
        serial::PortSettings settings;
        bool operator==(const Open&) const = default;
    };

    // The test's clock in milliseconds, which line calls are stamped with.
    explicit FakeSerialPorts(std::function<std::int64_t()> clock);
    ~FakeSerialPorts();

    // A port that stands (listed, present), with its description and stable name.
    void plug(const std::string& path, const std::string& stableName = {}, const std::string& description = {});
    void unplug(const std::string& path);
    // Opens of the path fail with this reason.
    void refuseOpen(const std::string& path, const std::string& why) { refusals_[path] = why; }
    // Every setting applied while open fails with this reason.
    void refuseApply(const std::string& why) { applyRefusal_ = why; }
    // The port has no modem lines: line calls and the status fail with this reason.
    void withoutModemLines(const std::string& why) { linesMissing_ = why; }
    void setStatus(serial::ModemStatus status) { status_ = status; }
    // The device takes what is written as soon as the event loop runs (by default), or only
    // when the test says.
    void takeAtOnce(bool on) { takeAtOnce_ = on; }
    void take(std::uint64_t bytes);
    // Bytes from the board: the open device tells that they have arrived.
    void push(const std::string& bytes);
    // The open device goes away (its path with it), telling why.
    void goAway(const std::string& why);

    std::unique_ptr<serial::SerialDevice> makeDevice();
    serial::PortLookup lookup();

    const std::vector<Open>& opens() const { return opens_; }
    const std::vector<serial::PortSettings>& applied() const { return applied_; }
    const std::vector<LineCall>& lineCalls() const { return lineCalls_; }
    void clearLineCalls() { lineCalls_.clear(); }
    const std::string& written() const { return written_; }
    int closes() const { return closes_; }
    bool isOpen() const { return open_ != nullptr; }
    int devicesMade() const { return made_; }
    int listings() const { return listings_; }

private:
    class Device;
    friend class Device;

    std::function<std::int64_t()> clock_;
    std::map<std::string, serial::PortEntry> plugged_;
    std::map<std::string, std::string> refusals_;
    std::optional<std::string> applyRefusal_;
    std::optional<std::string> linesMissing_;
    serial::ModemStatus status_;
    bool takeAtOnce_ = true;
    std::vector<Open> opens_;
    std::vector<serial::PortSettings> applied_;
    std::vector<LineCall> lineCalls_;
    std::string written_;
    std::uint64_t untaken_ = 0;
    int closes_ = 0;
    int made_ = 0;
    int listings_ = 0;
    Device* open_ = nullptr;
    std::string inbox_;
    QObject context_;
};

}  // namespace testsupport
