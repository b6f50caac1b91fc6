#include "serial/SerialPage.h"

#include "base/Guarded.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "serial/PaneKeys.h"
#include "serial/ReturnedPath.h"
#include "serial/SerialLines.h"
#include "text/FieldText.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

#include <utility>

namespace serial {
namespace {

using namespace std::chrono_literals;

constexpr auto kModemPoll = 150ms;
constexpr auto kLook = 1000ms;
constexpr auto kCountersShown = 250ms;
constexpr std::size_t kReadChunk = 16384;

constexpr const char* kBauds[] = {"300",    "600",    "1200",   "2400",   "4800",    "9600",    "19200",
                                  "38400",  "57600",  "115200", "230400", "460800",  "500000",  "576000",
                                  "921600", "1000000", "1500000", "2000000", "3000000"};
constexpr std::pair<Parity, const char*> kParities[] = {
    {Parity::None, "None"}, {Parity::Odd, "Odd"}, {Parity::Even, "Even"}, {Parity::Mark, "Mark"}, {Parity::Space, "Space"}};
constexpr std::pair<StopBits, const char*> kStopBits[] = {
    {StopBits::One, "1"}, {StopBits::OneAndHalf, "1.5"}, {StopBits::Two, "2"}};
constexpr std::pair<FlowControl, const char*> kFlows[] = {
    {FlowControl::None, "None"}, {FlowControl::RtsCts, "RTS/CTS"}, {FlowControl::XonXoff, "XON/XOFF"}};

template <typename Value, std::size_t N>
void fill(QComboBox* box, const std::pair<Value, const char*> (&items)[N], Value chosen)
{
    for (const auto& [value, title] : items)
        box->addItem(QString::fromLatin1(title), static_cast<int>(value));
    box->setCurrentIndex(box->findData(static_cast<int>(chosen)));
}

template <typename Value>
Value chosenIn(const QComboBox* box)
{
    return static_cast<Value>(box->currentData().toInt());
}

void choose(QComboBox* box, int value)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(value));
}

std::string portItemText(const PortEntry& port)
{
    std::string text = port.path;
    if (!port.description.empty())
        text += "  " + port.description;
    if (!port.stableName.empty())
        text += "  (" + port.stableName + ")";
    return text;
}

std::string settingWhat(SerialPage::Setting setting, const PortSettings& s)
{
    switch (setting) {
    case SerialPage::Setting::Baud: return "baud rate " + std::to_string(s.baud);
    case SerialPage::Setting::DataBits: return std::to_string(s.dataBits) + " data bits";
    case SerialPage::Setting::Parity: return "parity " + std::string(settingOf(s.parity));
    case SerialPage::Setting::StopBits: return std::string(settingOf(s.stopBits)) + " stop bits";
    case SerialPage::Setting::Flow:
        return s.flow == FlowControl::None ? "no flow control"
                                           : s.flow == FlowControl::RtsCts ? "flow control RTS/CTS" : "flow control XON/XOFF";
    }
    return {};
}

QString modemText(const std::optional<ModemStatus>& status)
{
    if (!status)
        return {};
    const auto on = [](bool line) { return line ? "on" : "off"; };
    return QStringLiteral("CTS %1, DSR %2, DCD %3, RI %4").arg(on(status->cts), on(status->dsr), on(status->dcd), on(status->ri));
}

}  // namespace

// The scheduler the window holds now, which tests replace after the page is made.
class SerialPage::ForwardingScheduler : public Scheduler {
public:
    explicit ForwardingScheduler(const std::shared_ptr<Scheduler>* held) : held_(held) {}
    TimePoint now() const override { return (*held_)->now(); }
    void after(std::chrono::milliseconds delay, std::function<void()> due) override { (*held_)->after(delay, std::move(due)); }

private:
    const std::shared_ptr<Scheduler>* held_;
};

SerialPage::SerialPage(const Controls& controls, const Environment& environment)
    : c_(controls), environment_(environment),
      channel_([this] { return state_ == State::Open ? device_.get() : nullptr; }, *controls.pane),
      forwarding_(std::make_unique<ForwardingScheduler>(environment.scheduler)),
      resetPulse_(std::make_unique<LinePulse>(*forwarding_)), breakPulse_(std::make_unique<LinePulse>(*forwarding_))
{
    c_.port->setEditable(true);
    c_.port->setInsertPolicy(QComboBox::NoInsert);
    c_.baud->setEditable(true);
    c_.baud->setInsertPolicy(QComboBox::NoInsert);
    for (const char* baud : kBauds)
        c_.baud->addItem(QString::fromLatin1(baud));
    c_.baud->setEditText(QStringLiteral("115200"));
    for (int bits = 5; bits <= 8; ++bits)
        c_.dataBits->addItem(QString::number(bits), bits);
    c_.dataBits->setCurrentIndex(c_.dataBits->findData(8));
    fill(c_.parity, kParities, Parity::None);
    fill(c_.stopBits, kStopBits, StopBits::One);
    fill(c_.flow, kFlows, FlowControl::None);
    c_.dtr->setChecked(true);
    c_.rts->setChecked(true);
    c_.reopen->setChecked(true);
    c_.resetPulse->setEnabled(false);
    c_.sendBreak->setEnabled(false);
    showCounters();
}

SerialPage::~SerialPage()
{
    resetPulse_.reset();
    breakPulse_.reset();
    if (device_) {
        device_->setHandlers({});
        device_->close();
    }
}

void SerialPage::later(std::chrono::milliseconds delay, std::function<void()> due, bool forThisPort)
{
    std::weak_ptr<int> alive = alive_;
    const std::uint64_t generation = generation_;
    scheduler().after(delay, [this, alive, generation, forThisPort, due = std::move(due)] {
        if (alive.expired() || (forThisPort && generation != generation_))
            return;
        due();
    });
}

std::string SerialPage::portPath() const
{
    std::string path = text::fieldBytes(c_.port->lineEdit());
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!path.empty() && blank(path.back()))
        path.pop_back();
    std::size_t first = 0;
    while (first < path.size() && blank(path[first]))
        ++first;
    return path.substr(first);
}

std::optional<PortSettings> SerialPage::boxSettings(std::string& why) const
{
    const BaudText baud = parseBaudText(text::fieldBytes(c_.baud->lineEdit()));
    if (!baud.baud) {
        why = baud.why;
        return std::nullopt;
    }
    return PortSettings{*baud.baud, c_.dataBits->currentData().toInt(), chosenIn<Parity>(c_.parity),
                        chosenIn<StopBits>(c_.stopBits), chosenIn<FlowControl>(c_.flow)};
}

void SerialPage::showSettings(const PortSettings& s)
{
    {
        const QSignalBlocker quiet(c_.baud);
        c_.baud->setEditText(QString::number(s.baud));
    }
    choose(c_.dataBits, s.dataBits);
    choose(c_.parity, static_cast<int>(s.parity));
    choose(c_.stopBits, static_cast<int>(s.stopBits));
    choose(c_.flow, static_cast<int>(s.flow));
}

void SerialPage::openBoxChanged()
{
    used_ = true;
    if (!c_.open->isChecked()) {
        if (state_ == State::Open) {
            const std::string path = path_;
            ended("the port was closed by the user");
            device_->close();
            log(closedLine(path));
        } else if (state_ == State::Waiting) {
            // The wait ends; the device is not looked for any more.
            ended({});
        }
        return;
    }
    if (state_ != State::Closed)
        return;
    const std::string path = portPath();
    std::string why;
    const std::optional<PortSettings> settings = boxSettings(why);
    if (path.empty())
        why = "no port is chosen";
    if (path.empty() || !settings) {
        log(cannotOpenLine(path.empty() ? std::string_view("the port") : std::string_view(path), why));
        untickQuietly();
        return;
    }
    if (!openDevice(path, *settings, why)) {
        log(cannotOpenLine(path, why));
        untickQuietly();
        return;
    }
    began(path, *settings, path, false);
}

bool SerialPage::openDevice(const std::string& path, const PortSettings& settings, std::string& why)
{
    // The device of an earlier open goes here, never inside one of its own calls.
    if (device_)
        device_->setHandlers({});
    device_ = (*environment_.makeDevice)();
    SerialDevice* device = device_.get();
    device->setHandlers({[this, device] { base::runGuarded([&] { readAll(device); }); },
                         [this, device](std::uint64_t bytes) { base::runGuarded([&] { taken(device, bytes); }); },
                         [this, device](const std::string& why) { base::runGuarded([&] { wentAway(device, why); }); }});
    if (device->open(path, settings, why))
        return true;
    device->setHandlers({});
    device_.reset();
    return false;
}

void SerialPage::began(const std::string& path, const PortSettings& settings, const std::string& was, bool reopened)
{
    ++generation_;
    state_ = State::Open;
    path_ = path;
    stableName_ = (*environment_.ports).stableName(path);
    applied_ = settings;
    received_ = 0;
    channel_.opened();
    modemLinesMissing_ = false;
    log(reopened ? reopenedLine(path, was, settings) : openedLine(path, settings));
    c_.resetPulse->setEnabled(true);
    c_.sendBreak->setEnabled(true);
    showCounters();
    applyLines();
    if (!modemLinesMissing_)
        pollModemLines();
}

void SerialPage::applyLines()
{
    std::string why;
    if (!device_->setDtr(c_.dtr->isChecked(), why) || !device_->setRts(c_.rts->isChecked(), why))
        noModemLines(why);
}

void SerialPage::ended(const std::string& why)
{
    ++generation_;
    state_ = State::Closed;
    resetPulse_->cancel();
    breakPulse_->cancel();
    c_.resetPulse->setEnabled(false);
    c_.sendBreak->setEnabled(false);
    showModemStatus(std::nullopt);
    showCounters();
    if (!why.empty()) {
        channel_.ended(why);
        if (sendField_ != nullptr)
            sendField_->connectionEnded();
    }
}

void SerialPage::untickQuietly()
{
    const QSignalBlocker quiet(c_.open);
    c_.open->setChecked(false);
}

void SerialPage::wentAway(SerialDevice* device, const std::string& why)
{
    if (device != device_.get() || state_ != State::Open)
        return;
    const std::string path = path_;
    log(wentAwayLine(path, why));
    ended(path + " went away");
    if (!c_.reopen->isChecked()) {
        untickQuietly();
        return;
    }
    state_ = State::Waiting;
    log(waitingLine(path));
    ensureTicking();
}

void SerialPage::readAll(SerialDevice* device)
{
    if (device != device_.get() || state_ != State::Open)
        return;
    // What has arrived, in pieces of a bounded size: a flood costs one wake-up, not one per piece.
    char room[kReadChunk];
    while (const std::size_t got = device->read(room, sizeof room)) {
        received_ += got;
        showReceived({room, got});
    }
    countersChanged();
}

void SerialPage::showReceived(std::string_view bytes)
{
    c_.pane->appendReceived(bytes.size(), [bytes](char* into, std::size_t size) {
        std::copy_n(bytes.data(), size, into);
        return size;
    });
}

void SerialPage::taken(SerialDevice* device, std::uint64_t bytes)
{
    if (device != device_.get() || state_ != State::Open)
        return;
    channel_.taken(bytes);
    if (sendField_ != nullptr)
        sendField_->dataTaken();
    countersChanged();
}

void SerialPage::countersChanged()
{
    // The label follows a few times a second, whatever the bytes' rate.
    if (countersDue_)
        return;
    countersDue_ = true;
    later(kCountersShown, [this] {
        countersDue_ = false;
        showCounters();
    }, false);
}

void SerialPage::showCounters()
{
    c_.counters->setText(QStringLiteral("Received %1, sent %2 bytes").arg(received_).arg(channel_.reached()));
}

void SerialPage::pollModemLines()
{
    if (state_ != State::Open || modemLinesMissing_)
        return;
    std::string why;
    const std::optional<ModemStatus> status = device_->modemStatus(why);
    if (!status) {
        noModemLines(why);
        return;
    }
    showModemStatus(status);
    later(kModemPoll, [this] { pollModemLines(); });
}

void SerialPage::noModemLines(const std::string& why)
{
    // Said once per open; the port goes on without them.
    if (modemLinesMissing_)
        return;
    modemLinesMissing_ = true;
    log(noModemLinesLine(path_, why));
    c_.modemStatus->setText(QStringLiteral("No modem lines"));
}

void SerialPage::showModemStatus(const std::optional<ModemStatus>& status)
{
    // Set only when it changes: a poll that finds the same lines repaints nothing.
    const QString text = modemText(status);
    if (c_.modemStatus->text() != text)
        c_.modemStatus->setText(text);
}

void SerialPage::settingChanged(Setting setting)
{
    used_ = true;
    if (state_ != State::Open)
        return;
    std::string why;
    const std::optional<PortSettings> wanted = boxSettings(why);
    if (!wanted) {
        log(cannotApplyLine("the baud rate", path_, why));
        showSettings(applied_);
        return;
    }
    if (*wanted == applied_)
        return;
    if (!device_->apply(*wanted, why)) {
        // The boxes show what the port keeps.
        log(cannotApplyLine(settingWhat(setting, *wanted), path_, why));
        showSettings(applied_);
        return;
    }
    applied_ = *wanted;
}

void SerialPage::portChosen(int index)
{
    used_ = true;
    // The box holds the path alone; the list shows what the system says of each.
    const QString path = c_.port->itemData(index).toString();
    if (!path.isEmpty())
        c_.port->setEditText(path);
}

void SerialPage::setLine(bool (SerialDevice::*set)(bool, std::string&), bool on, const char* what)
{
    used_ = true;
    // A pulse under way puts the lines back as the switches say at its end.
    if (state_ != State::Open || resetPulse_->running())
        return;
    std::string why;
    if (!((*device_).*set)(on, why))
        log(cannotApplyLine(what, path_, why));
}

void SerialPage::dtrChanged() { setLine(&SerialDevice::setDtr, c_.dtr->isChecked(), "DTR"); }
void SerialPage::rtsChanged() { setLine(&SerialDevice::setRts, c_.rts->isChecked(), "RTS"); }

void SerialPage::resetPulseClicked()
{
    if (state_ != State::Open)
        return;
    resetPulse_->start(std::chrono::milliseconds(resetMs_),
                       [this] {
                           std::string why;
                           if (!device_->setDtr(false, why) || !device_->setRts(false, why)) {
                               log(cannotApplyLine("the reset pulse", path_, why));
                               resetPulse_->cancel();
                           }
                       },
                       [this] {
                           std::string why;
                           if (state_ == State::Open && (!device_->setDtr(c_.dtr->isChecked(), why) ||
                                                         !device_->setRts(c_.rts->isChecked(), why)))
                               log(cannotApplyLine("the lines after the reset pulse", path_, why));
                       });
}

void SerialPage::breakClicked()
{
    if (state_ != State::Open)
        return;
    breakPulse_->start(std::chrono::milliseconds(breakMs_),
                       [this] {
                           std::string why;
                           if (!device_->setBreak(true, why)) {
                               log(cannotApplyLine("a break", path_, why));
                               breakPulse_->cancel();
                           }
                       },
                       [this] {
                           std::string why;
                           if (state_ == State::Open && !device_->setBreak(false, why))
                               log(cannotApplyLine("the end of the break", path_, why));
                       });
}

void SerialPage::choosePulseLength(QPushButton* button)
{
    int& length = button == c_.resetPulse ? resetMs_ : breakMs_;
    auto* menu = new QMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QActionGroup(menu);
    for (const int ms : kPulseLengths) {
        QAction* action = menu->addAction(QStringLiteral("%1 ms").arg(ms), [this, &length, ms] {
            used_ = true;
            length = ms;
        });
        action->setCheckable(true);
        action->setChecked(length == ms);
        group->addAction(action);
    }
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void SerialPage::sendKeyPressed(char& key)
{
    if (key != '\r')
        return;
    // The field never receives the Return, whether anything is sent or not.
    key = 0;
    if (state_ != State::Open || sendField_ == nullptr || !sendField_->takesTypedText())
        return;
    const std::optional<std::string> bytes = sendField_->bytesToSend();
    if (!bytes)
        return;
    sendField_->sent();
    sendBytes(*bytes);
}

void SerialPage::sendBytes(std::string_view bytes)
{
    std::string why;
    if (!channel_.send(bytes, why))
        log("Not sent: " + why);
}

KeyChoices SerialPage::keyChoices() const
{
    KeyChoices choices;
    choices.backspace = backspace_;
    // Return goes as the send field's line end; "none" would make Enter send nothing at all.
    const sending::LineEnd end = sendField_ != nullptr ? sendField_->lineEnd() : sending::LineEnd::Cr;
    choices.returnSends = end == sending::LineEnd::CrLf ? ReturnSends::CrLf
                          : end == sending::LineEnd::Lf ? ReturnSends::Lf
                                                        : ReturnSends::Cr;
    return choices;
}

bool SerialPage::paneKeyPressed(const QKeyEvent& key)
{
    if (!typeToPort_ || state_ != State::Open)
        return false;
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    // The pane's own ways to its menu and to copying stay its own.
    if (key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && held == Qt::ShiftModifier))
        return false;
    if (key.key() == Qt::Key_C && held == (Qt::ControlModifier | Qt::ShiftModifier)) {
        c_.pane->copy();
        return true;
    }
    const std::optional<KeyPress> press = keyPressOf(key);
    if (!press)
        return false;
    const std::optional<std::string> bytes = bytesForKey(*press, keyChoices());
    if (!bytes)
        return false;
    sendBytes(*bytes);
    if (localEcho_)
        showReceived(*bytes);
    return true;
}

void SerialPage::extendPaneMenu(QMenu& menu)
{
    menu.addSeparator();
    QAction* type = menu.addAction(QObject::tr("T&ype to the port"), [this](bool on) {
        used_ = true;
        typeToPort_ = on;
    });
    type->setCheckable(true);
    type->setChecked(typeToPort_);
    QAction* echo = menu.addAction(QObject::tr("Local ec&ho"), [this](bool on) {
        used_ = true;
        localEcho_ = on;
    });
    echo->setCheckable(true);
    echo->setChecked(localEcho_);
    QMenu* erase = menu.addMenu(QObject::tr("&Backspace sends"));
    auto* group = new QActionGroup(erase);
    for (const auto& [choice, title] : {std::pair{BackspaceSends::Del, "DEL (0x7F)"}, std::pair{BackspaceSends::Bs, "BS (0x08)"}}) {
        QAction* action = erase->addAction(QString::fromLatin1(title), [this, choice = choice] {
            used_ = true;
            backspace_ = choice;
        });
        action->setCheckable(true);
        action->setChecked(backspace_ == choice);
        group->addAction(action);
    }
}

void SerialPage::pageShown()
{
    refreshPortList();
    ensureTicking();
}

void SerialPage::ensureTicking()
{
    if (ticking_)
        return;
    ticking_ = true;
    later(kLook, [this] { tick(); }, false);
}

void SerialPage::tick()
{
    ticking_ = false;
    const bool shown = c_.page->isVisible();
    if (shown)
        refreshPortList();
    if (state_ == State::Waiting)
        lookForReturn();
    if (shown || state_ == State::Waiting)
        ensureTicking();
}

void SerialPage::refreshPortList()
{
    std::vector<PortEntry> ports = (*environment_.ports).list();
    if (listedOnce_ && ports == listed_)
        return;
    listedOnce_ = true;
    listed_ = std::move(ports);
    // What the user typed stays, whatever the list.
    const QSignalBlocker quiet(c_.port);
    const QString typed = c_.port->currentText();
    c_.port->clear();
    for (const PortEntry& port : listed_)
        c_.port->addItem(QString::fromStdString(portItemText(port)), QString::fromStdString(port.path));
    c_.port->setCurrentIndex(-1);
    c_.port->setEditText(typed);
}

void SerialPage::lookForReturn()
{
    const PortLookup& ports = *environment_.ports;
    ReplugLook look;
    look.path = path_;
    look.stableName = stableName_;
    look.pathPresent = ports.present(path_);
    if (look.pathPresent && !stableName_.empty())
        look.stableNameAtPath = ports.stableName(path_);
    if (!stableName_.empty())
        look.ports = ports.list();
    const std::optional<std::string> path = returnedPath(look);
    if (!path)
        return;
    std::string why;
    // With what the boxes choose now; where the baud text does not read, what the port had.
    const PortSettings settings = boxSettings(why).value_or(applied_);
    // One that cannot be opened yet (its permissions not yet set) is tried again at the next look.
    if (!openDevice(*path, settings, why))
        return;
    const std::string was = path_;
    began(*path, settings, was, true);
}

void SerialPage::log(std::string_view line)
{
    c_.pane->appendBounded(line);
}

void SerialPage::load(const settings::IniDocument* file)
{
    const std::optional<PageChoices> kept = loadPageChoices(file);
    if (!kept)
        return;
    used_ = true;
    {
        const QSignalBlocker quiet(c_.port);
        c_.port->setEditText(QString::fromStdString(kept->port));
    }
    {
        const QSignalBlocker quiet(c_.baud);
        c_.baud->setEditText(QString::fromStdString(kept->baud));
    }
    choose(c_.dataBits, kept->dataBits);
    choose(c_.parity, static_cast<int>(kept->parity));
    choose(c_.stopBits, static_cast<int>(kept->stopBits));
    choose(c_.flow, static_cast<int>(kept->flow));
    for (const auto& [box, on] : {std::pair{c_.dtr, kept->dtr}, std::pair{c_.rts, kept->rts}, std::pair{c_.reopen, kept->reopen}}) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    resetMs_ = kept->resetMs;
    breakMs_ = kept->breakMs;
    typeToPort_ = kept->typeToPort;
    backspace_ = kept->backspace;
    localEcho_ = kept->localEcho;
}

PageChoices SerialPage::choices() const
{
    PageChoices choices;
    choices.port = portPath();
    choices.baud = text::fieldBytes(c_.baud->lineEdit());
    choices.dataBits = c_.dataBits->currentData().toInt();
    choices.parity = chosenIn<Parity>(c_.parity);
    choices.stopBits = chosenIn<StopBits>(c_.stopBits);
    choices.flow = chosenIn<FlowControl>(c_.flow);
    choices.dtr = c_.dtr->isChecked();
    choices.rts = c_.rts->isChecked();
    choices.resetMs = resetMs_;
    choices.breakMs = breakMs_;
    choices.reopen = c_.reopen->isChecked();
    choices.typeToPort = typeToPort_;
    choices.backspace = backspace_;
    choices.localEcho = localEcho_;
    return choices;
}

std::vector<settings::IniEntry> SerialPage::entries() const
{
    if (!used_)
        return {};
    return pageChoiceEntries(choices());
}

}  // namespace serial
