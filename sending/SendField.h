#pragma once
// One send field (txtSend1, txtSend2, udpsend) and what its own menu offers beside the standard
// edit entries (right click, the Menu key, Shift+F10): how its text is sent (as text, with
// escapes, as hex), the line end after it, a repeat, a file sent whole, and for the UDP field
// broadcasting; Up and Down walk the texts sent from it. With nothing chosen it sends exactly
// what it always did: a client's text with CR LF, the UDP text as it stands.
#include "sending/SendChannel.h"
#include "sending/SendDialogs.h"
#include "sending/SendEncoding.h"
#include "sending/SendHistory.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QMenu;

namespace sending {

class DeliveryWait;
class FileSend;
class Repeater;

class SendField : public QObject {
public:
    enum class Kind { Stream, Datagram };

    // The field's default line end is CR LF for a stream, none for datagrams.
    SendField(QLineEdit* field, Kind kind, SendChannel& channel, QObject* parent = nullptr);
    ~SendField() override;

    // What the field's text stands for, with its line end; nothing when it does not read in its
    // mode, which is then shown at the field (the text kept, the caret at the first bad character).
    std::optional<std::string> bytesToSend();
    // Whether the typed text may go now. A connection sends what it is asked whole and in the
    // order asked, so while a file goes out on it the text would land inside the file: it is
    // refused, with a line in the pane, and stays in the field.
    bool takesTypedText();
    // The field's text went: the history takes it.
    void sent();
    // Why what was typed did not go, shown at the field for a moment.
    void showNote(std::string_view text);

    SendMode mode() const { return mode_; }
    LineEnd lineEnd() const { return lineEnd_; }
    void setMode(SendMode mode) { mode_ = mode; }
    void setLineEnd(LineEnd end) { lineEnd_ = end; }
    LineEnd defaultLineEnd() const { return defaultLineEnd_; }
    // A field whose target wants another line end with nothing chosen (a serial console's Enter
    // is CR): it becomes the field's line end until one is chosen, and is not kept.
    void setDefaultLineEnd(LineEnd end) { defaultLineEnd_ = lineEnd_ = end; }
    SendHistory& history() { return history_; }

    // The UDP field's broadcast choice: how it is applied, and what it is.
    void setBroadcastSwitch(std::function<void(bool on)> apply, std::function<bool()> current);
    bool hasBroadcast() const { return static_cast<bool>(broadcastCurrent_); }
    bool broadcast() const { return broadcastCurrent_ && broadcastCurrent_(); }
    void setBroadcast(bool on);
    // Where a datagram field's file goes.
    void setDatagramTarget(DatagramTarget* target) { target_ = target; }
    void setAskers(SendAskers askers) { askers_ = std::move(askers); }

    // A repeat of what the field holds now, every interval, count times (0: until stopped).
    void startRepeat(std::chrono::milliseconds interval, std::uint64_t count);
    void stopRepeat();
    bool repeating() const;
    Repeater& repeater() { return *repeater_; }
    // A file sent whole (datagram fields: as datagrams of `datagrams.size` bytes).
    void sendFile(const QString& path, DatagramRequest datagrams = {});
    void cancelFile();
    bool sendingFile() const;

    // The connection took what it held; the connection ended.
    void dataTaken();
    void connectionEnded();

    // Closing the connection (unticking, closing the window) while bytes sent from the field are
    // still on their way: see DeliveryWait. False when the close may be made now. A repeat or a
    // file still being handed over stops first, with its line.
    bool holdClose(std::function<void()> close, std::string_view who, std::string_view again);
    bool holdingClose() const;
    void closeNow();

    // The clock of repeats, paced datagram files and waits for the peer; tests move it.
    void setClock(Clock clock);

    // The standard edit entries and the field's own.
    QMenu* createMenu(QWidget* parent);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void popUpMenu(QPoint at);
    void showError(const EncodeError& error);
    void showRepeatCount(std::uint64_t sent);
    void report(const std::string& line);
    void askAndRepeat();
    void askAndSendFile();
    void stopForClose();

    QLineEdit* field_;
    Kind kind_;
    SendChannel& channel_;
    DatagramTarget* target_ = nullptr;
    SendMode mode_ = SendMode::Text;
    LineEnd defaultLineEnd_;
    LineEnd lineEnd_;
    SendHistory history_;
    Clock clock_ = steadyNow;
    std::unique_ptr<Repeater> repeater_;
    std::unique_ptr<FileSend> file_;
    std::unique_ptr<DeliveryWait> deliveryWait_;
    QLabel* badge_ = nullptr;
    std::function<void(bool)> broadcastApply_;
    std::function<bool()> broadcastCurrent_;
    SendAskers askers_;
};

}  // namespace sending
