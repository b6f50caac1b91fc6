#pragma once
// The system's serial port, through Qt Serial Port: opened without waiting, set up setting by
// setting so that a refusal names the one refused, and closed at once when the device goes away,
// which the page then hears of once, after the call it was in has returned.
#include "serial/PortSettingsText.h"
#include "serial/SerialDevice.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <cstdint>

namespace serial {

class QtSerialDevice : public SerialDevice {
public:
    QtSerialDevice();
    ~QtSerialDevice() override;

    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    bool open(const std::string& path, const PortSettings& settings, std::string& why) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    bool apply(const PortSettings& settings, std::string& why) override;

    std::size_t read(char* room, std::size_t size) override;
    bool write(std::string_view bytes, std::string& why) override;
    std::size_t waiting() const override;

    bool setDtr(bool on, std::string& why) override;
    bool setRts(bool on, std::string& why) override;
    bool setBreak(bool on, std::string& why) override;
    std::optional<ModemStatus> modemStatus(std::string& why) override;

    // What Qt Serial Port holds of what has arrived before it stops reading from the device (whose
    // own buffer and the flow control then hold the peer back): a peer cannot fill memory.
    static constexpr qint64 kReadBuffer = 1024 * 1024;

private:
    bool openFailed(std::string& why, std::string reason);
    // One setting; false, with why, where refused.
    bool applyOne(Setting which, const PortSettings& wanted, std::string& why);
    bool setQt(Setting which, const PortSettings& settings);
    bool applyAll(const PortSettings& wanted, std::string& why);
    // A line switch or a look at the lines, which a port without modem lines refuses.
    bool lineCall(bool done, std::string& why);
    void failed(QSerialPort::SerialPortError error);
    void tellTaken();

    QObject context_;  // what the port's notifications and the posted news of its end run in
    QSerialPort port_;
    QTimer readLook_;  // where the system wants to be asked (see portsystem::readLookMs)
    Handlers handlers_;
    std::string path_;
    std::string endReason_ = "the port is not open";
    PortSettings settings_;  // what the port was last set up with whole
    std::uint64_t queued_ = 0;  // handed to Qt Serial Port since the open
    std::uint64_t told_ = 0;    // of those, what the page was told the device took
    // Each open and close begins a new one, so that the news of an end that a close or another
    // open overtook is dropped.
    std::uint64_t session_ = 0;
};

}  // namespace serial
