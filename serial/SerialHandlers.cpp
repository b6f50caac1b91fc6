// The "Serial" page's set-up, wiring and handlers: each hands its event to the page.
#include "app/TcpSrvForm.h"

#include "app/KeyPressHook.h"
#include "base/ErrorSink.h"
#include "base/Guarded.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "serial/SerialPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// Builds the page in dependency order: the device maker and port lookup come first because the
// page is given pointers to them, then the page, then the send field, which needs the page's
// channel. The page gets the field last through setSendField. The signals are connected after all
// that, so the ticks set in the page's constructor do not reach the handlers and count as use.
void TTcpSrvForm::prepareSerialPage()
{
    using serial::SerialPage;
    // The page is given the address of this member and calls through it at each open, so a maker
    // put here later serves the next open.
    MakeSerialDevice = serial::makeSystemSerialDevice;
    SerialPorts = std::make_unique<serial::PortLookup>();
    serialPage_ = std::make_unique<SerialPage>(
        SerialPage::Controls{TabSheet3, {cmbSerialPort, cmbBaud, cmbDataBits, cmbParity, cmbStopBits, cmbFlow}, chkOpen,
                             chkDtr, chkRts, chkReopen, btResetPulse, btSendBreak, lblModemStatus, lblSerialCounters,
                             mSerial, txtSendSerial},
        SerialPage::Environment{&MakeSerialDevice, SerialPorts.get(), forwardingTimers_.get()});

    // A console's Enter is CR.
    serialSendField = new sending::SendField(txtSendSerial, sending::SendField::Kind::Stream, serialPage_->channel(), this);
    serialSendField->setDefaultLineEnd(sending::LineEnd::Cr);
    serialPage_->setSendField(serialSendField);

    // A console speaks UTF-8, colours its text with terminal codes, and a boot log is thousands
    // of lines. The board's bytes are a stream, which the log keeps exactly.
    mSerial->setTextAsUtf8(true);
    mSerial->setHideTerminalCodes(true);
    mSerial->setLinesKept(panes::kTenThousandLines);
    mSerial->setLogName(QStringLiteral("serial"));
    mSerial->setFailureSink([](const QString& text) { base::showError(text.toStdString()); });
    mSerial->setStreamCapture(true);
    mSerial->setKeyTaker([this](const QKeyEvent& key) {
        // Stays false unless mSerialKeyPress itself says that it took the key; the result has to
        // leave the guarded call through this variable.
        bool taken = false;
        base::runGuarded([&] { taken = mSerialKeyPress(key); });
        return taken;
    });
    mSerial->setPasteTaker([this](const QString& text) {
        bool taken = false;
        base::runGuarded([&] { taken = mSerialPaste(text); });
        return taken;
    });
    mSerial->setMenuExtender([this](QMenu& menu) { serialPage_->extendPaneMenu(menu); });

    base::guardedConnect(chkOpen, &QCheckBox::toggled, this, [this](bool) { chkOpenClick(); });
    base::guardedConnect(cmbSerialPort, &QComboBox::activated, this, [this](int index) { cmbSerialPortSelect(index); });
    base::guardedConnect(cmbSerialPort, &QComboBox::editTextChanged, this, [this](const QString&) { serialPage_->edited(); });
    // Makes one handler per setting. `which` is captured by value because the signal comes long
    // after this call has returned, and the int that the signal carries, an index, is dropped.
    const auto setting = [this](SerialPage::Setting which) { return [this, which](int) { SerialSettingChange(static_cast<int>(which)); }; };
    base::guardedConnect(cmbBaud, &QComboBox::activated, this, setting(SerialPage::Setting::Baud));
    // The baud rate can also be typed, which `activated` alone would not report at the time the
    // field is left. Both signals may tell of the same value; SerialPage::settingChanged returns
    // early when the port already has it.
    base::guardedConnect(cmbBaud->lineEdit(), &QLineEdit::editingFinished, this,
                         [this] { SerialSettingChange(static_cast<int>(SerialPage::Setting::Baud)); });
    // Unlike `activated`, this signal also comes when code changes the index, so the handler must
    // bear being called without a user's choice.
    base::guardedConnect(cmbDataBits, &QComboBox::currentIndexChanged, this, setting(SerialPage::Setting::DataBits));
    base::guardedConnect(cmbParity, &QComboBox::currentIndexChanged, this, setting(SerialPage::Setting::Parity));
    base::guardedConnect(cmbStopBits, &QComboBox::currentIndexChanged, this, setting(SerialPage::Setting::StopBits));
    base::guardedConnect(cmbFlow, &QComboBox::currentIndexChanged, this, setting(SerialPage::Setting::Flow));
    base::guardedConnect(chkReopen, &QCheckBox::toggled, this, [this](bool) { serialPage_->edited(); });
    base::guardedConnect(chkDtr, &QCheckBox::toggled, this, [this](bool) { chkDtrClick(); });
    base::guardedConnect(chkRts, &QCheckBox::toggled, this, [this](bool) { chkRtsClick(); });
    base::guardedConnect(btResetPulse, &QPushButton::clicked, this, [this](bool) { btResetPulseClick(); });
    base::guardedConnect(btSendBreak, &QPushButton::clicked, this, [this](bool) { btSendBreakClick(); });
    // A right click on either button offers the pulse lengths. The button is passed on because
    // choosePulseLength tells by it which of the two lengths to change.
    for (QPushButton* button : {btResetPulse, btSendBreak}) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        base::guardedConnect(button, &QWidget::customContextMenuRequested, this,
                             [this, button](const QPoint&) { serialPage_->choosePulseLength(button); });
    }
    // The key is passed by reference so that SerialPage::sendKeyPressed can set it to 0 and
    // swallow the Return.
    app::KeyPressHook::install(txtSendSerial, [this](char& key) { txtSendSerialKeyPress(key); });
    base::guardedConnect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageControl1Change(index); });
}

void TTcpSrvForm::chkOpenClick() { serialPage_->openBoxChanged(); }
void TTcpSrvForm::cmbSerialPortSelect(int index) { serialPage_->portChosen(index); }
// The setting travels as an int and is cast back here, so the callers must pass a value of
// SerialPage::Setting, as the connections above do.
void TTcpSrvForm::SerialSettingChange(int setting)
{
    serialPage_->settingChanged(static_cast<serial::SerialPage::Setting>(setting));
}
void TTcpSrvForm::chkDtrClick() { serialPage_->dtrChanged(); }
void TTcpSrvForm::chkRtsClick() { serialPage_->rtsChanged(); }
void TTcpSrvForm::btResetPulseClick() { serialPage_->resetPulseClicked(); }
void TTcpSrvForm::btSendBreakClick() { serialPage_->breakClicked(); }
void TTcpSrvForm::txtSendSerialKeyPress(char& key) { serialPage_->sendKeyPressed(key); }
bool TTcpSrvForm::mSerialKeyPress(const QKeyEvent& key) { return serialPage_->paneKeyPressed(key); }
bool TTcpSrvForm::mSerialPaste(const QString& text) { return serialPage_->panePasted(text); }

void TTcpSrvForm::PageControl1Change(int index)
{
    // Compares the widget and not a fixed index, so the test still holds when the tabs are
    // reordered.
    if (PageControl1->widget(index) == TabSheet3)
        serialPage_->pageShown();
}
