#include "sending/SendField.h"

#include "base/Guarded.h"
#include "sending/DeliveryWait.h"
#include "sending/FileSend.h"
#include "sending/KeptHistoryText.h"
#include "sending/Repeater.h"
#include "sending/SendReport.h"
#include "text/FieldText.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolTip>

namespace sending {
namespace {

constexpr int kErrorShownMs = 5000;

}  // namespace

SendField::SendField(QLineEdit* field, Kind kind, SendChannel& channel, QObject* parent)
    : QObject(parent), field_(field), kind_(kind), channel_(channel),
      defaultLineEnd_(kind == Kind::Stream ? LineEnd::CrLf : LineEnd::None), lineEnd_(defaultLineEnd_),
      askers_(dialogAskers())
{
    repeater_ = std::make_unique<Repeater>(
        channel_, [this](std::uint64_t sent) { showRepeatCount(sent); },
        [this](const std::string& line) {
            showRepeatCount(0);
            report(line);
            channel_.runEnded();
        });
    deliveryWait_ = std::make_unique<DeliveryWait>(channel_, clock_);
    field_->installEventFilter(this);
    // Typing ends a walk through the history where it is.
    connect(field_, &QLineEdit::textEdited, this, [this] { history_.stopWalking(); });
}

// Defined here, where Repeater, FileSend and DeliveryWait are complete types: the unique_ptr
// members cannot destroy them from the header's forward declarations.
SendField::~SendField() = default;

std::optional<std::string> SendField::bytesToSend()
{
    const QString typed = text::fieldText(field_);
    Encoded encoded = encodeForSending(text::unitsOf(typed), mode_, lineEnd_);
    if (encoded.error) {
        showError(*encoded.error);
        return std::nullopt;
    }
    return std::move(encoded.bytes);
}

// Datagram fields pass at once, even during a file, since each datagram stands alone.
bool SendField::takesTypedText()
{
    if (kind_ != Kind::Stream || !sendingFile())
        return true;
    report(notSentDuringFileLine(file_->name()));
    return false;
}

void SendField::sent()
{
    // Only what comes back whole from the settings file: a text kept cut would send another.
    std::string text = text::fieldBytes(field_);
    if (keptHistoryText(text))
        history_.record(text);
}

void SendField::showError(const EncodeError& error)
{
    // Where the user is looking: at the field, the caret on the bad character.
    text::setFieldCursor(field_, static_cast<qsizetype>(error.offset));
    field_->setFocus(Qt::OtherFocusReason);
    showNote(error.message);
}

void SendField::showNote(std::string_view text)
{
    QToolTip::showText(field_->mapToGlobal(QPoint(0, field_->height())), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                       field_, QRect(), kErrorShownMs);
}

void SendField::report(const std::string& line)
{
    channel_.report(line);
}

// `current` is also what makes hasBroadcast() true, and with it the menu entry and the saved
// setting. The choice itself is not stored here; it is asked for each time.
void SendField::setBroadcastSwitch(std::function<void(bool on)> apply, std::function<bool()> current)
{
    broadcastApply_ = std::move(apply);
    broadcastCurrent_ = std::move(current);
}

void SendField::setBroadcast(bool on)
{
    if (broadcastApply_)
        broadcastApply_(on);
}

void SendField::startRepeat(std::chrono::milliseconds interval, std::uint64_t count)
{
    if (kind_ == Kind::Stream && sendingFile()) {
        report(repeatNotStartedDuringFileLine(file_->name()));
        return;
    }
    const std::optional<std::string> bytes = bytesToSend();
    if (!bytes)
        return;
    sent();
    if (repeating())
        channel_.runEnded();
    channel_.runBegins(SendChannel::Run::Repeat);
    repeater_->start(*bytes, interval, count);
}

void SendField::stopRepeat()
{
    repeater_->stop("stopped by the user");
}

bool SendField::repeating() const { return repeater_->active(); }

void SendField::showRepeatCount(std::uint64_t sent)
{
    // The field shows that it repeats, and how many have gone, at its right end.
    if (!repeater_->active()) {
        delete badge_;
        badge_ = nullptr;
        field_->setTextMargins(0, 0, 0, 0);
        return;
    }
    // Made at the first count of a repeat. The field is usually on screen by then, and a child
    // added to a visible widget stays hidden until show().
    if (badge_ == nullptr) {
        badge_ = new QLabel(field_);
        badge_->setObjectName("repeatCount");
        badge_->setAutoFillBackground(true);
        badge_->setForegroundRole(QPalette::HighlightedText);
        badge_->setBackgroundRole(QPalette::Highlight);
        badge_->show();
    }
    badge_->setText(tr(" repeating: %1 sent ").arg(sent));
    // The width has to follow the new text before it is used below, as the count gains digits. In
    // a field 200 wide and 24 high, a badge 90 wide sits at x 108, y 2, is 20 high, and keeps 92
    // pixels free of text.
    badge_->adjustSize();
    const int height = field_->height() - 4;
    badge_->setGeometry(field_->width() - badge_->width() - 2, 2, badge_->width(), height);
    field_->setTextMargins(0, 0, badge_->width() + 2, 0);
}

void SendField::sendFile(const QString& path, DatagramRequest datagrams)
{
    // The repeat's sends would land inside the file.
    if (kind_ == Kind::Stream && repeating()) {
        report(fileNotStartedDuringRepeatLine(shownPathOf(path)));
        return;
    }
    cancelFile();
    file_ = std::make_unique<FileSend>(
        path, [this](const std::string& line) { report(line); },
        [this] {
            channel_.runEnded();
            // It ends from inside itself: it goes once that call has returned.
            QMetaObject::invokeMethod(this, [this] {
                if (file_ && !file_->active())
                    file_.reset();
            }, Qt::QueuedConnection);
        },
        clock_);
    channel_.runBegins(SendChannel::Run::File);
    if (kind_ == Kind::Stream)
        file_->startStream(channel_);
    else if (target_ != nullptr)
        file_->startDatagrams(*target_, datagrams.size, datagrams.perSecond);
}

// Does nothing once the send has ended, so it can be called without asking first.
void SendField::cancelFile()
{
    if (file_ && file_->active())
        file_->stop("canceled by the user");
}

bool SendField::sendingFile() const { return file_ && file_->active(); }

// Both are told, as either may have more to hand over now that the channel has room.
void SendField::dataTaken()
{
    repeater_->dataTaken();
    if (file_)
        file_->dataTaken();
}

void SendField::connectionEnded()
{
    repeater_->stop(channel_.endedText());
    if (file_)
        file_->connectionEnded();
    deliveryWait_->connectionEnded();
}

bool SendField::holdClose(std::function<void()> close, std::string_view who, std::string_view again)
{
    // A close ends what the field is still sending, with its line, before it waits: the wait is
    // for what the connection already holds, not for more of a file or a repeat meanwhile.
    if (!deliveryWait_->holding())
        stopForClose();
    return deliveryWait_->holdClose(std::move(close), who, again);
}

void SendField::stopForClose()
{
    static constexpr const char* kWhy = "the connection was closed by the user";
    repeater_->stop(kWhy);
    // A file already handed over whole is only waiting for the peer, as the close itself does:
    // it says "Sent" once the peer has it, or how far it got when the connection ends.
    if (file_ && file_->active() && !file_->handedWhole())
        file_->stop(kWhy);
}

bool SendField::holdingClose() const { return deliveryWait_->holding(); }

void SendField::closeNow() { deliveryWait_->closeNow(); }

// clock_ is kept for the FileSend that sendFile makes later; a file already going out is not told
// of the change.
void SendField::setClock(Clock clock)
{
    clock_ = std::move(clock);
    repeater_->setClock(clock_);
    deliveryWait_->setClock(clock_);
}

bool SendField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != field_)
        return false;
    if (event->type() == QEvent::ContextMenu) {
        popUpMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    if ((key == Qt::Key_F10 && press->modifiers() == Qt::ShiftModifier) || key == Qt::Key_Menu) {
        // The keyboard's ways to the context menu on this desktop: the menu comes up at the field.
        popUpMenu(field_->mapToGlobal(QPoint(0, field_->height())));
        return true;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    const std::optional<std::string> text =
        key == Qt::Key_Up ? history_.older(text::fieldBytes(field_)) : history_.newer();
    if (text)
        text::setFieldText(field_, text::fromBytes(*text));
    return true;
}

// popup() returns at once, while the menu is still open, so the menu deletes itself when closed.
void SendField::popUpMenu(QPoint at)
{
    QMenu* menu = createMenu(field_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

QMenu* SendField::createMenu(QWidget* parent)
{
    QMenu* menu = text::createEditMenu(field_);
    menu->setParent(parent, menu->windowFlags());
    menu->addSeparator();

    QMenu* modes = menu->addMenu(tr("Send &as"));
    auto* modeGroup = new QActionGroup(modes);
    for (const auto& [mode, title] : {std::pair{SendMode::Text, tr("&Text")}, std::pair{SendMode::Escapes, tr("Text with &escapes")},
                                       std::pair{SendMode::Hex, tr("&Hex")}}) {
        QAction* action = modes->addAction(title, this, [this, mode = mode] { setMode(mode); });
        action->setCheckable(true);
        action->setChecked(mode_ == mode);
        modeGroup->addAction(action);
    }
    QMenu* ends = menu->addMenu(tr("Line e&nd"));
    auto* endGroup = new QActionGroup(ends);
    for (const auto& [end, title] : {std::pair{LineEnd::CrLf, tr("CR LF")}, std::pair{LineEnd::Lf, tr("LF")},
                                      std::pair{LineEnd::Cr, tr("CR")}, std::pair{LineEnd::None, tr("None")}}) {
        QAction* action = ends->addAction(title, this, [this, end = end] { setLineEnd(end); });
        action->setCheckable(true);
        action->setChecked(lineEnd_ == end);
        endGroup->addAction(action);
    }
    // Over a connection a repeat and a file do not go at once: the one would land inside the other.
    const bool oneAtATime = kind_ == Kind::Stream;
    if (repeating())
        menu->addAction(tr("Stop rep&eating"), this, [this] { stopRepeat(); });
    else
        menu->addAction(tr("Rep&eat..."), this, base::postedSlot(this, [this] { askAndRepeat(); }))
            ->setEnabled(!(oneAtATime && sendingFile()));
    if (sendingFile())
        menu->addAction(tr("Cancel &file send"), this, [this] { cancelFile(); });
    else
        menu->addAction(tr("Send &file..."), this, base::postedSlot(this, [this] { askAndSendFile(); }))
            ->setEnabled(!(oneAtATime && repeating()));
    if (hasBroadcast()) {
        QAction* allow = menu->addAction(tr("Allow &broadcast"), this, [this](bool on) { setBroadcast(on); });
        allow->setCheckable(true);
        allow->setChecked(broadcast());
    }
    return menu;
}

void SendField::askAndRepeat()
{
    if (!askers_.repeat)
        return;
    if (const std::optional<RepeatRequest> request = askers_.repeat(field_))
        startRepeat(request->interval, request->count);
}

// An asker that is not set counts as a canceled dialog, so nothing is sent. The datagram question
// comes after the path and is skipped for streams, which go with the default request that
// startStream never sees.
void SendField::askAndSendFile()
{
    if (!askers_.file)
        return;
    const QString path = askers_.file(field_);
    if (path.isEmpty())
        return;
    DatagramRequest datagrams;
    if (kind_ == Kind::Datagram) {
        const std::optional<DatagramRequest> request = askers_.datagrams ? askers_.datagrams(field_) : std::nullopt;
        if (!request)
            return;
        datagrams = *request;
    }
    sendFile(path, datagrams);
}

}  // namespace sending
