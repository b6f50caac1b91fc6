#pragma once
// The "Serial" page: a port opened with the settings its boxes choose, the received bytes in
// its pane, the line switches, a reset pulse and a break, the modem lines, counts of the bytes
// each way, keys typed in the pane sent straight to the board, and a device that went away
// opened again when it returns. The window's handlers hand their events to it.
#include "base/PacedRefresh.h"
#include "base/Scheduler.h"
#include "serial/KeyBytes.h"
#include "serial/LinePulse.h"
#include "serial/PortBoxes.h"
#include "serial/PortCatalog.h"
#include "serial/PortSettings.h"
#include "serial/SerialChannel.h"
#include "serial/SerialChoices.h"
#include "serial/SerialDevice.h"
#include "settings/IniDocument.h"
#include "settings/IniEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QString;
class QWidget;
namespace panes {
class LogPane;
}
namespace sending {
class SendField;
}

namespace serial {

// Where the page finds ports and their devices; tests put their own in place of the system's.
struct PortLookup {
    std::function<std::vector<PortEntry>()> list = listPorts;
    std::function<bool(const std::string&)> present = pathPresent;
    std::function<std::string(const std::string&)> stableName = stableNameOf;
};
using DeviceFactory = std::function<std::unique_ptr<SerialDevice>()>;

class PaneTyping;

class SerialPage {
public:
    struct Controls {
        QWidget* page;
        PortBoxes::Boxes boxes;  // the port and its settings
        QCheckBox* open;
        QCheckBox* dtr;
        QCheckBox* rts;
        QCheckBox* reopen;
        QPushButton* resetPulse;
        QPushButton* sendBreak;
        QLabel* modemStatus;
        QLabel* counters;
        panes::LogPane* pane;
        QLineEdit* sendText;
    };
    // What the window holds for the page, read at each use: tests set their own before they open.
    // The scheduler is the window's, which follows whatever clock the window holds.
    struct Environment {
        const DeviceFactory* makeDevice;
        const PortLookup* ports;
        base::Scheduler* scheduler;
    };
    enum class Setting { Baud, DataBits, Parity, StopBits, Flow };

    SerialPage(const Controls& controls, const Environment& environment);
    ~SerialPage();

    SerialChannel& channel() { return channel_; }
    void setSendField(sending::SendField* field) { sendField_ = field; }

    // The user's events.
    void openBoxChanged();
    void settingChanged(Setting setting);
    void portChosen(int index);
    void dtrChanged();
    void rtsChanged();
    void resetPulseClicked();
    void breakClicked();
    void choosePulseLength(QPushButton* button);
    void sendKeyPressed(char& key);
    bool paneKeyPressed(const QKeyEvent& key);
    bool panePasted(const QString& text);
    void extendPaneMenu(QMenu& menu);
    void pageShown();
    void edited() { used_ = true; }

    // The settings file: the page's choices, written only once it was used.
    void load(const settings::IniDocument* file);
    std::vector<settings::IniEntry> entries() const;
    PageChoices choices() const;

private:
    enum class State { Closed, Open, Waiting };

    base::Scheduler& scheduler() const { return *environment_.scheduler; }
    // Runs `due` after `delay` if the page still stands and `generation` is still the port's.
    void later(std::chrono::milliseconds delay, std::function<void()> due, bool forThisPort = true);
    bool openDevice(const std::string& path, const PortSettings& settings, std::string& why);
    void began(const std::string& path, const PortSettings& settings, const std::string& was, bool reopened);
    void ended(const std::string& why);
    void untickQuietly();
    void applyLines();
    // DTR and RTS as their switches say; false, with why, where the port refuses.
    bool setLinesAsSwitched(std::string& why);
    void wentAway(SerialDevice* device, const std::string& why);
    void readAll(SerialDevice* device);
    void taken(SerialDevice* device, std::uint64_t bytes);
    // The one place received bytes reach the pane.
    void showReceived(std::string_view bytes);
    void pollModemLines();
    void noModemLines(const std::string& why);
    void showModemStatus(const std::optional<ModemStatus>& status);
    void showCounters();
    void tick();
    void ensureTicking();
    void refreshPortList();
    void lookForReturn();
    bool sendBytes(std::string_view bytes);
    // What a key or a paste in the pane sends.
    bool sendTyped(std::string_view bytes);
    void log(std::string_view line);
    void setLine(bool (SerialDevice::*set)(bool, std::string&), bool on, const char* what);

    Controls c_;
    Environment environment_;
    SerialChannel channel_;
    sending::SendField* sendField_ = nullptr;
    std::unique_ptr<SerialDevice> device_;
    State state_ = State::Closed;
    std::string path_;
    std::string stableName_;
    PortSettings applied_;
    std::uint64_t generation_ = 0;
    bool modemLinesMissing_ = false;
    bool ticking_ = false;
    int resetMs_ = 100;
    int breakMs_ = 250;
    bool used_ = false;
    // What the scheduler runs later finds whether the page still stands.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // The counters' label follows a few times a second, whatever the bytes' rate.
    base::PacedRefresh countersShown_;
    std::unique_ptr<LinePulse> resetPulse_;
    std::unique_ptr<LinePulse> breakPulse_;
    std::unique_ptr<PortBoxes> boxes_;
    std::unique_ptr<PaneTyping> typing_;
};

}  // namespace serial
