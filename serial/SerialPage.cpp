/*
 * Runs the serial page: opens the chosen port, shows what arrives, sends what is typed, drives the
 * output lines and waits for a lost device to return. The page is Closed, Open or Waiting; began()
 * and ended() make these changes, and wentAway() turns the Closed that ended() leaves into
 * Waiting. Both raise generation_, which voids delayed work meant for the earlier port. Device
 * events come in through handlers that carry their device's pointer and are dropped unless it is
 * the current one and the page is Open. A slow tick refreshes the port list and looks for the lost
 * device.
 */
#include "serial/SerialPage.h"

#include "base/Guarded.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "serial/PaneTyping.h"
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
constexpr std::size_t kReadChunk = 16384;

// Names the value that was asked for, for a line saying that the port refused it; with 1.5 stop
// bits wanted it gives "1.5 stop bits".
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
    // No status gives an empty text, which is how ended() clears the label.
    if (!status)
        return {};
    const auto on = [](bool line) { return line ? "on" : "off"; };
    return QStringLiteral("CTS %1, DSR %2, DCD %3, RI %4").arg(on(status->cts), on(status->dsr), on(status->dcd), on(status->ri));
}

}  // namespace

// The pane's typing reaches the page only through the four hooks: send, show, ask for the line
// end, and note that the page was used. The send field does not exist yet at this point, so the
// line end is CR until setSendField is called. The pulse buttons stay disabled until began()
// enables them.
SerialPage::SerialPage(const Controls& controls, const Environment& environment)
    : c_(controls), environment_(environment),
      channel_(*controls.pane),
      countersShown_(*environment.scheduler, [this] { showCounters(); }),
      resetPulse_(std::make_unique<LinePulse>(*environment.scheduler)),
      breakPulse_(std::make_unique<LinePulse>(*environment.scheduler)),
      boxes_(std::make_unique<PortBoxes>(controls.boxes)),
      typing_(std::make_unique<PaneTyping>(
          *controls.pane, PaneTyping::Hooks{[this](std::string_view bytes) { return sendTyped(bytes); },
                                            [this](std::string_view bytes) { showReceived(bytes); },
                                            [this] { return sendField_ != nullptr ? sendField_->lineEnd() : sending::LineEnd::Cr; },
                                            [this] { used_ = true; }}))
{
    c_.dtr->setChecked(true);
    c_.rts->setChecked(true);
    c_.reopen->setChecked(true);
    c_.resetPulse->setEnabled(false);
    c_.sendBreak->setEnabled(false);
    showCounters();
}

SerialPage::~SerialPage()
{
    // The pulses go first because their steps call device_, which is closed below.
    resetPulse_.reset();
    breakPulse_.reset();
    if (device_) {
        channel_.attach(nullptr);
        device_->close();
    }
}

// Runs `due` after the delay, unless the page is gone or, with forThisPort, a port was opened or
// ended meanwhile. For example, a modem poll set at generation 4 is dropped once ended() has made
// it 5.
void SerialPage::later(std::chrono::milliseconds delay, std::function<void()> due, bool forThisPort)
{
    std::weak_ptr<int> alive = alive_;
    const std::uint64_t generation = generation_;
    scheduler().after(delay, [this, alive, generation, forThisPort, due = std::move(due)] {
        // The order matters: `alive` is tested first because generation_ belongs to the page and
        // must not be read once the page is gone.
        if (alive.expired() || (forThisPort && generation != generation_))
            return;
        due();
    });
}

void SerialPage::openBoxChanged()
{
    used_ = true;
    if (!c_.open->isChecked()) {
        if (state_ == State::Open) {
            const std::string path = path_;
            // Ends the page's side before closing the device, so an event that still comes out of
            // the close finds the state Closed and is ignored. The device object itself stays
            // until the next open or the page's end.
            ended("the port was closed by the user");
            device_->close();
            log(closedLine(path));
        } else if (state_ == State::Waiting) {
            // The wait ends; the device is not looked for any more.
            ended({});
        }
        return;
    }
    // A tick that arrives while the port is open or awaited must not open it a second time.
    if (state_ != State::Closed)
        return;
    const std::string path = boxes_->path();
    std::string why;
    const std::optional<PortSettings> settings = boxes_->settings(why);
    // A missing port takes precedence over any complaint about the settings, and the line then
    // reads "Cannot open the port: no port is chosen".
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

// Makes a fresh device for each attempt, and on failure leaves none. It must be called only while
// the page is Closed or Waiting, since the code for an open port uses device_ without testing it.
bool SerialPage::openDevice(const std::string& path, const PortSettings& settings, std::string& why)
{
    // The device of an earlier open goes here, never inside one of its own calls.
    channel_.attach(nullptr);
    device_ = (*environment_.makeDevice)();
    // The handlers keep this raw pointer to compare it with device_; an event of a replaced device
    // then fails the test in readAll, taken or wentAway.
    SerialDevice* device = device_.get();
    channel_.attach(device);
    // Set before the open, so that nothing the device reports from then on goes unheard.
    channel_.setHandlers({[this, device] { base::runGuarded([&] { readAll(device); }); },
                          [this, device](std::uint64_t bytes) { base::runGuarded([&] { taken(device, bytes); }); },
                          [this, device](const std::string& why) { base::runGuarded([&] { wentAway(device, why); }); }});
    if (channel_.open(path, settings, why))
        return true;
    channel_.attach(nullptr);
    device_.reset();
    return false;
}

// Takes over a port that openDevice has just opened, for a first open and a return alike. The
// state and path must be set before the lines are applied, because the log lines and the modem
// poll rely on them.
void SerialPage::began(const std::string& path, const PortSettings& settings, const std::string& was, bool reopened)
{
    ++generation_;
    state_ = State::Open;
    path_ = path;
    // Asked for while the device is present, since lookForReturn needs the name after it has gone.
    stableName_ = (*environment_.ports).stableName(path);
    applied_ = settings;
    // Each open tries the modem lines afresh; applyLines may set this again at once, and then no
    // poll is started.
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
    if (!setLinesAsSwitched(why))
        noModemLines(why);
}

bool SerialPage::setLinesAsSwitched(std::string& why)
{
    // Stops at the first refusal: if DTR fails, RTS is not tried and `why` speaks of DTR.
    return device_->setDtr(c_.dtr->isChecked(), why) && device_->setRts(c_.rts->isChecked(), why);
}

// Puts the page back to Closed, but neither closes nor frees the device, because wentAway calls
// this from one of the device's own handlers. An empty `why` means that only a wait is over: the
// channel and the send field were told when the port itself ended.
void SerialPage::ended(const std::string& why)
{
    ++generation_;
    // Set before the pulses are cancelled: their end steps touch the device only while the state
    // is Open.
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
    // Without the blocker the change would come back through toggled into openBoxChanged as if the
    // user had made it.
    const QSignalBlocker quiet(c_.open);
    c_.open->setChecked(false);
}

// The open box stays ticked while the page waits, so that unticking it is how the user gives up
// the wait.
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
    // Replaces the Closed that ended() has just set, so it has to come after that call.
    state_ = State::Waiting;
    log(waitingLine(path));
    // The tick may have stopped while the page was hidden with its port open, and the wait depends
    // on it.
    ensureTicking();
}

void SerialPage::readAll(SerialDevice* device)
{
    if (device != device_.get() || state_ != State::Open)
        return;
    // What has arrived, in pieces of a bounded size: a flood costs one wake-up, not one per piece.
    char room[kReadChunk];
    // Reads until nothing is left. With 40000 bytes waiting and each read filling the room, the
    // pieces are 16384, 16384 and 7232, and the next read gives 0 and ends the loop.
    while (const std::size_t got = channel_.read(room, sizeof room))
        showReceived({room, got});
    countersShown_.changed();
}

void SerialPage::showReceived(std::string_view bytes)
{
    c_.pane->appendStream(bytes);
}

// The number of bytes is not used here, as the counters are taken from the channel.
void SerialPage::taken(SerialDevice* device, std::uint64_t)
{
    if (device != device_.get() || state_ != State::Open)
        return;
    if (sendField_ != nullptr)
        sendField_->dataTaken();
    countersShown_.changed();
}

void SerialPage::showCounters()
{
    const SerialChannel::Counts counts = channel_.counts();
    c_.counters->setText(QStringLiteral("Received %1, sent %2 bytes").arg(counts.received).arg(counts.sent));
}

// Each poll books the next one, so the chain ends by itself when the port has no lines. The
// generation check in later() ends it with the port; without that, closing and reopening within
// 150 ms would leave two chains running.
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

// Reached from the first setting of the lines or from a poll. The flag it sets also stops the
// polling for this open.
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
    // With no open port there is nothing to apply; the boxes are read at the next open.
    if (state_ != State::Open)
        return;
    std::string why;
    const std::optional<PortSettings> wanted = boxes_->settings(why);
    if (!wanted) {
        log(cannotApplyLine("the baud rate", path_, why));
        boxes_->show(applied_);
        return;
    }
    // Also catches a value reported twice, as when the baud field is left unchanged.
    if (*wanted == applied_)
        return;
    if (!channel_.apply(*wanted, why)) {
        // The boxes show what the port keeps.
        log(cannotApplyLine(settingWhat(setting, *wanted), path_, why));
        boxes_->show(applied_);
        return;
    }
    // Changed only after the device has accepted, so it always holds what the port runs with: the
    // boxes are put back from it, and lookForReturn falls back on it.
    applied_ = *wanted;
}

void SerialPage::portChosen(int index)
{
    used_ = true;
    boxes_->chosen(index);
}

// Takes the device's method as a pointer to member, so DTR and RTS share the checks and the
// refusal line.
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

// Lowers DTR and RTS together for resetMs_, then sets both as their boxes stand at that moment.
// With DTR ticked and RTS not, both are off for the pulse and only DTR comes back on. The length
// is read at the click, so a later choice counts for the next pulse.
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
                           // The port may have ended since the pulse began, so the state is tested
                           // before the device is used.
                           if (state_ == State::Open && !setLinesAsSwitched(why))
                               log(cannotApplyLine("the lines after the reset pulse", path_, why));
                       });
}

void SerialPage::breakClicked()
{
    if (state_ != State::Open)
        return;
    // Holds the break for breakMs_, with the same pattern as the reset pulse: a start that is
    // refused cancels it, and the end step acts only on an open port.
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
    // Refers to the member itself, so the menu's actions can still write through it after this
    // function has returned.
    int& length = button == c_.resetPulse ? resetMs_ : breakMs_;
    auto* menu = new QMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QActionGroup(menu);
    // A length loaded from the settings may be anything from 1 to 60000 ms; one that is not
    // offered here, say 300, stays in force with no item ticked.
    for (const int ms : kPulseLengths) {
        QAction* action = menu->addAction(QStringLiteral("%1 ms").arg(ms), [this, &length, ms] {
            used_ = true;
            length = ms;
        });
        action->setCheckable(true);
        action->setChecked(length == ms);
        group->addAction(action);
    }
    // popup() returns at once, which is why the menu lives on the heap and deletes itself on
    // closing.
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

// Refuses without a log line while the send field takes no typed text; other failures are logged
// by sendBytes.
bool SerialPage::sendTyped(std::string_view bytes)
{
    // A key or a paste would land inside the file on the wire: refused as the field's text is.
    if (sendField_ != nullptr && !sendField_->takesTypedText())
        return false;
    return sendBytes(bytes);
}

bool SerialPage::sendBytes(std::string_view bytes)
{
    std::string why;
    if (channel_.send(bytes, why))
        return true;
    log("Not sent: " + why);
    return false;
}

bool SerialPage::paneKeyPressed(const QKeyEvent& key)
{
    // Typing is consulted only on an open port; otherwise false says that the key was not taken.
    return state_ == State::Open && typing_->keyPressed(key);
}

bool SerialPage::panePasted(const QString& text)
{
    return state_ == State::Open && typing_->pasted(text);
}

void SerialPage::extendPaneMenu(QMenu& menu) { typing_->extendMenu(menu); }

void SerialPage::pageShown()
{
    refreshPortList();
    ensureTicking();
}

// Keeps at most one tick pending, however often the page is shown. The tick belongs to the page
// and not to one port, so opening or closing must not void it; hence the false.
void SerialPage::ensureTicking()
{
    if (ticking_)
        return;
    ticking_ = true;
    later(kLook, [this] { tick(); }, false);
}

void SerialPage::tick()
{
    // Cleared first, or the ensureTicking below would believe a tick was still pending and the
    // chain would stop.
    ticking_ = false;
    const bool shown = c_.page->isVisible();
    if (shown)
        refreshPortList();
    if (state_ == State::Waiting)
        lookForReturn();
    // The state is read again because lookForReturn may have just opened the port. A hidden page
    // that is not waiting stops ticking until pageShown or wentAway starts it again.
    if (shown || state_ == State::Waiting)
        ensureTicking();
}

void SerialPage::refreshPortList()
{
    boxes_->list((*environment_.ports).list());
}

// Gathers what returnedPath needs to decide whether and where the device is back. The port list
// and the name at the old path are asked for only if a stable name was known, since there is
// nothing to compare them with otherwise.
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
    const PortSettings settings = boxes_->settings(why).value_or(applied_);
    // One that cannot be opened yet (its permissions not yet set) is tried again at the next look.
    if (!openDevice(*path, settings, why))
        return;
    // A copy is needed, because began() overwrites path_ before it writes the line that names the
    // old path.
    const std::string was = path_;
    began(*path, settings, was, true);
}

void SerialPage::log(std::string_view line)
{
    c_.pane->appendBounded(line);
}

// Without a kept section the page stays as built and unused, so entries() goes on writing nothing.
void SerialPage::load(const settings::IniDocument* file)
{
    const std::optional<PageChoices> kept = loadPageChoices(file);
    if (!kept)
        return;
    used_ = true;
    boxes_->showKept(*kept);
    for (const auto& [box, on] : {std::pair{c_.dtr, kept->dtr}, std::pair{c_.rts, kept->rts}, std::pair{c_.reopen, kept->reopen}}) {
        // Blocked so that restoring a box does not run the handlers meant for a user's click.
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    }
    resetMs_ = kept->resetMs;
    breakMs_ = kept->breakMs;
    typing_->showKept(*kept);
}

// The port boxes and the typing each fill in their own fields; the rest comes from the check boxes
// and the two pulse lengths.
PageChoices SerialPage::choices() const
{
    PageChoices choices;
    boxes_->keepIn(choices);
    choices.dtr = c_.dtr->isChecked();
    choices.rts = c_.rts->isChecked();
    choices.resetMs = resetMs_;
    choices.breakMs = breakMs_;
    choices.reopen = c_.reopen->isChecked();
    typing_->keepIn(choices);
    return choices;
}

std::vector<settings::IniEntry> SerialPage::entries() const
{
    if (!used_)
        return {};
    return pageChoiceEntries(choices());
}

}  // namespace serial
