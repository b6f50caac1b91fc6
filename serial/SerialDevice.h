#pragma once
// The serial port as the page sees it: open, read, write, the line switches, a break and the
// modem status. Tests stand in for it, since a pseudo-terminal has no modem lines to show.
#include "serial/PortSettings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace serial {

struct ModemStatus {
    bool cts = false;
    bool dsr = false;
    bool dcd = false;
    bool ri = false;
    bool operator==(const ModemStatus&) const = default;
};

class SerialDevice {
public:
    // What the device tells, on the GUI thread, never from inside a call the page made.
    struct Handlers {
        std::function<void()> readable;                   // bytes have arrived: read() them
        std::function<void(std::uint64_t bytes)> taken;   // the device took this many more of what write() queued
        std::function<void(const std::string& why)> gone;  // it went away or failed, and is closed now
    };

    virtual ~SerialDevice() = default;
    virtual void setHandlers(Handlers handlers) = 0;

    // Opens without waiting (for carrier, say) and sets the port up; false, closed, with why.
    virtual bool open(const std::string& path, const PortSettings& settings, std::string& why) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // A changed setting, applied while open; false, with why, where the device refuses it.
    virtual bool apply(const PortSettings& settings, std::string& why) = 0;

    // What has arrived and not been read yet, taken into `room`: how many bytes were taken.
    virtual std::size_t read(char* room, std::size_t size) = 0;
    // Queues the bytes whole; false, with why, when the port is not open or failed.
    virtual bool write(std::string_view bytes, std::string& why) = 0;
    // Bytes queued by write() that the device has not taken yet.
    virtual std::size_t waiting() const = 0;

    // The output lines and a break; false, with why, where the port has none (a pseudo-terminal).
    virtual bool setDtr(bool on, std::string& why) = 0;
    virtual bool setRts(bool on, std::string& why) = 0;
    virtual bool setBreak(bool on, std::string& why) = 0;
    // The input lines as they stand; nothing, with why, where the port has none.
    virtual std::optional<ModemStatus> modemStatus(std::string& why) = 0;
};

// The system's serial port, through Qt Serial Port.
std::unique_ptr<SerialDevice> makeSystemSerialDevice();

}  // namespace serial
