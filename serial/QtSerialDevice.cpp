#include "serial/QtSerialDevice.h"

#include "serial/PortSettingsText.h"
#include "serial/PortSystem.h"

#include "base/Guarded.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

namespace serial {
namespace {

QSerialPort::DataBits qtDataBits(int bits)
{
    switch (bits) {
    case 5: return QSerialPort::Data5;
    case 6: return QSerialPort::Data6;
    case 7: return QSerialPort::Data7;
    default: return QSerialPort::Data8;
    }
}

QSerialPort::Parity qtParity(Parity parity)
{
    switch (parity) {
    case Parity::None: return QSerialPort::NoParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits qtStopBits(StopBits stopBits)
{
    switch (stopBits) {
    case StopBits::One: return QSerialPort::OneStop;
    case StopBits::OneAndHalf: return QSerialPort::OneAndHalfStop;
    case StopBits::Two: return QSerialPort::TwoStop;
    }
    return QSerialPort::OneStop;
}

QSerialPort::FlowControl qtFlow(FlowControl flow)
{
    switch (flow) {
    case FlowControl::None: return QSerialPort::NoFlowControl;
    case FlowControl::RtsCts: return QSerialPort::HardwareControl;
    case FlowControl::XonXoff: return QSerialPort::SoftwareControl;
    }
    return QSerialPort::NoFlowControl;
}

// The system's words as the pane's lines quote them: lower-case start, no full stop.
std::string systemWords(const QString& text)
{
    std::string words = text.trimmed().toStdString();
    while (!words.empty() && words.back() == '.')
        words.pop_back();
    if (!words.empty() && words.front() >= 'A' && words.front() <= 'Z' &&
        (words.size() < 2 || !(words[1] >= 'A' && words[1] <= 'Z')))
        words.front() = static_cast<char>(words.front() - 'A' + 'a');
    return words.empty() ? "the system gave no reason" : words;
}

// The port's handle as a number: a descriptor on Unix, a pointer on Windows.
template <typename Handle>
std::intptr_t handleValue(Handle handle)
{
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<std::intptr_t>(handle);
    else
        return static_cast<std::intptr_t>(handle);
}

constexpr std::array kSettingsInOrder = {Setting::Baud, Setting::DataBits, Setting::Parity, Setting::StopBits,
                                         Setting::Flow};

}  // namespace

QtSerialDevice::QtSerialDevice()
{
    base::guardedConnect(&port_, &QSerialPort::readyRead, &context_, [this] {
        if (handlers_.readable)
            handlers_.readable();
    });
    base::guardedConnect(&port_, &QSerialPort::bytesWritten, &context_, [this](qint64) { tellTaken(); });
    base::guardedConnect(&port_, &QSerialPort::errorOccurred, &context_,
                         [this](QSerialPort::SerialPortError error) { failed(error); });
    // Asking for a byte with nothing held starts a read where none is going; what it finds is
    // told as readyRead, as any other arrival.
    QObject::connect(&readLook_, &QTimer::timeout, &context_, [this] {
        char byte;
        if (port_.isOpen() && port_.bytesAvailable() == 0)
            port_.peek(&byte, 1);
    });
}

QtSerialDevice::~QtSerialDevice()
{
    // No notification of the port's own closing reaches handlers that may be gone by now.
    QObject::disconnect(&port_, nullptr, &context_, nullptr);
    port_.close();
}

bool QtSerialDevice::open(const std::string& path, const PortSettings& settings, std::string& why)
{
    close();
    path_ = path;
    switch (portsystem::kindAt(path)) {
    case portsystem::PathKind::Missing: return openFailed(why, "no such port");
    case portsystem::PathKind::NotAPort: return openFailed(why, "not a serial port");
    case portsystem::PathKind::MaybePort: break;
    }
    if (!portsystem::takesStopBits(settings.stopBits))
        return openFailed(why, refusedText(Setting::StopBits, settings));

    // Opened with what every port takes, then set up one setting at a time: Qt Serial Port
    // applies what it was given at the open and calls a refusal there an unsupported operation,
    // as it calls a file that is no terminal.
    port_.setPortName(QFile::decodeName(QByteArray::fromStdString(path)));
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    port_.setReadBufferSize(kReadBuffer);
    if (!port_.open(QIODevice::ReadWrite)) {
        switch (port_.error()) {
        case QSerialPort::DeviceNotFoundError: return openFailed(why, "no such port");
        case QSerialPort::PermissionError: return openFailed(why, portsystem::accessRefusal(path));
        case QSerialPort::UnsupportedOperationError: return openFailed(why, "not a serial port");
        default: return openFailed(why, systemWords(port_.errorString()));
        }
    }
    ++session_;
    queued_ = 0;
    told_ = 0;
    settings_ = PortSettings{9600, 8, Parity::None, StopBits::One, FlowControl::None};
    if (!applyAll(settings, why)) {
        close();
        return false;
    }
    if (const int look = portsystem::readLookMs(); look > 0)
        readLook_.start(look);
    return true;
}

bool QtSerialDevice::openFailed(std::string& why, std::string reason)
{
    why = std::move(reason);
    return false;
}

void QtSerialDevice::close()
{
    ++session_;
    readLook_.stop();
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

bool QtSerialDevice::apply(const PortSettings& settings, std::string& why)
{
    if (!port_.isOpen()) {
        why = "the port is not open";
        return false;
    }
    if (!portsystem::takesStopBits(settings.stopBits)) {
        why = refusedText(Setting::StopBits, settings);
        return false;
    }
    return applyAll(settings, why);
}

bool QtSerialDevice::applyAll(const PortSettings& wanted, std::string& why)
{
    // Every setting, also those that seem unchanged: what the port has is never guessed.
    for (const Setting which : kSettingsInOrder) {
        if (!applyOne(which, wanted, why)) {
            // Qt Serial Port keeps what it was told as the port's setting: told the old ones
            // again, it and the port agree once more.
            for (const Setting back : kSettingsInOrder)
                setQt(back, settings_);
            port_.clearError();
            return false;
        }
    }
    settings_ = wanted;
    return true;
}

bool QtSerialDevice::applyOne(Setting which, const PortSettings& wanted, std::string& why)
{
    port_.clearError();
    bool done = setQt(which, wanted);
    // Qt Serial Port may report a refusal and still answer true.
    done = done && port_.error() == QSerialPort::NoError &&
           portsystem::holds(handleValue(port_.handle()), which, wanted);
    port_.clearError();
    if (!done)
        why = refusedText(which, wanted);
    return done;
}

bool QtSerialDevice::setQt(Setting which, const PortSettings& settings)
{
    switch (which) {
    case Setting::Baud: return port_.setBaudRate(settings.baud);
    case Setting::DataBits:
        return settings.dataBits >= 5 && settings.dataBits <= 8 && port_.setDataBits(qtDataBits(settings.dataBits));
    case Setting::Parity: return port_.setParity(qtParity(settings.parity));
    case Setting::StopBits: return port_.setStopBits(qtStopBits(settings.stopBits));
    case Setting::Flow: return port_.setFlowControl(qtFlow(settings.flow));
    }
    return false;
}

std::size_t QtSerialDevice::read(char* room, std::size_t size)
{
    if (!port_.isOpen() || size == 0)
        return 0;
    const qint64 got = port_.read(room, static_cast<qint64>(std::min<std::size_t>(size, INT32_MAX)));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool QtSerialDevice::write(std::string_view bytes, std::string& why)
{
    if (!port_.isOpen()) {
        why = "the port is not open";
        return false;
    }
    if (bytes.empty())
        return true;
    const qint64 queued = port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (queued > 0)
        queued_ += static_cast<std::uint64_t>(queued);
    if (queued != static_cast<qint64>(bytes.size())) {
        why = port_.isOpen() ? systemWords(port_.errorString()) : "the port went away";
        return false;
    }
    return true;
}

std::size_t QtSerialDevice::waiting() const
{
    return port_.isOpen() ? static_cast<std::size_t>(port_.bytesToWrite()) : 0;
}

bool QtSerialDevice::lineCall(bool done, std::string& why)
{
    const QSerialPort::SerialPortError error = port_.error();
    if (done && error == QSerialPort::NoError)
        return true;
    if (!port_.isOpen()) {
        why = endReason_;  // the call found the device gone
        return false;
    }
    // A pseudo-terminal answers that it has no such control; under wine a port mapped to one
    // answers "the request is not supported", which Qt Serial Port passes on as the system's words.
    why = error == QSerialPort::UnsupportedOperationError || error == QSerialPort::NoError
              ? "the port has no modem lines"
              : systemWords(port_.errorString());
    port_.clearError();
    return false;
}

bool QtSerialDevice::setDtr(bool on, std::string& why)
{
    if (!port_.isOpen()) {
        why = "the port is not open";
        return false;
    }
    port_.clearError();
    return lineCall(port_.setDataTerminalReady(on), why);
}

bool QtSerialDevice::setRts(bool on, std::string& why)
{
    if (!port_.isOpen()) {
        why = "the port is not open";
        return false;
    }
    port_.clearError();
    return lineCall(port_.setRequestToSend(on), why);
}

bool QtSerialDevice::setBreak(bool on, std::string& why)
{
    if (!port_.isOpen()) {
        why = "the port is not open";
        return false;
    }
    port_.clearError();
    return lineCall(port_.setBreakEnabled(on), why);
}

std::optional<ModemStatus> QtSerialDevice::modemStatus(std::string& why)
{
    if (!port_.isOpen()) {
        why = "the port is not open";
        return std::nullopt;
    }
    port_.clearError();
    const QSerialPort::PinoutSignals lines = port_.pinoutSignals();
    if (!lineCall(true, why))
        return std::nullopt;
    ModemStatus status;
    status.cts = lines.testFlag(QSerialPort::ClearToSendSignal);
    status.dsr = lines.testFlag(QSerialPort::DataSetReadySignal);
    status.dcd = lines.testFlag(QSerialPort::DataCarrierDetectSignal);
    status.ri = lines.testFlag(QSerialPort::RingIndicatorSignal);
    return status;
}

void QtSerialDevice::tellTaken()
{
    // Qt Serial Port tells of a write at its next one, and not of one made while it tells (a
    // handler that writes more, as a file send does): what it took is what it no longer holds.
    while (port_.isOpen()) {
        const std::uint64_t taken = queued_ - static_cast<std::uint64_t>(port_.bytesToWrite());
        if (taken <= told_)
            return;
        const std::uint64_t more = taken - told_;
        told_ = taken;
        if (handlers_.taken)
            handlers_.taken(more);
    }
}

void QtSerialDevice::failed(QSerialPort::SerialPortError error)
{
    // A refused setting or line switch is answered where it was asked; only these end the port.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError && error != QSerialPort::WriteError)
        return;
    if (!port_.isOpen())
        return;
    // What it wrote since it last told of a write went too; it tells of it at its next write only.
    const std::uint64_t taken = queued_ - static_cast<std::uint64_t>(port_.bytesToWrite());
    const std::uint64_t more = taken > told_ ? taken - told_ : 0;
    told_ += more;
    readLook_.stop();
    port_.close();
    port_.clearError();
    // Qt Serial Port's words here are often those of a later call than the one that failed.
    endReason_ = !portsystem::present(path_)           ? "it is no longer there"
                 : error == QSerialPort::WriteError ? "it can no longer be written to"
                 : error == QSerialPort::ReadError  ? "it can no longer be read"
                                                     : "it was removed or stopped working";
    const std::uint64_t session = ++session_;
    // Qt may say this inside a call the page made (a write, a line switch): told after it.
    base::post(&context_, [this, session, more, reason = endReason_] {
        if (session != session_)
            return;
        if (more > 0 && handlers_.taken)
            handlers_.taken(more);
        if (session == session_ && handlers_.gone)
            handlers_.gone(reason);
    });
}

}  // namespace serial
