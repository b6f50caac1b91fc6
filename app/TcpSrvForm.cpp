#include "app/TcpSrvForm.h"

#include "app/DisplayScale.h"
#include "app/ErrorBox.h"
#include "app/FitOnScreen.h"
#include "app/KeyPressHook.h"
#include "app/ScreenFit.h"
#include "app/SharedFont.h"
#include "base/CatchFailures.h"
#include "base/ErrorSink.h"
#include "base/ForwardingScheduler.h"
#include "base/Guarded.h"
#include "base/QtScheduler.h"
#include "clients/ClientChannel.h"
#include "clients/ClientPanel.h"
#include "net/TNMUDP.h"
#include "net/TWSocket.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "sending/SendField.h"
#include "sending/SendFieldChoices.h"
#include "serial/SerialPage.h"
#include "server/SessionChannel.h"
#include "server/SessionPicker.h"
#include "settings/ConnectionChoices.h"
#include "settings/PaneChoices.h"
#include "settings/TcpPageFields.h"
#include "udp/UdpChannel.h"
#include "udp/UdpCounters.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSessionManager>
#include <QShowEvent>
#include <QTabWidget>

#include <memory>
#include <utility>

namespace {

// "MS Sans Serif" at a character height of 11 pixels; where it does not exist, a sans-serif
// face of the same height, preferring one with the narrow metrics the layout was drawn for.
QFont windowFont()
{
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(app::scaledFontPixels(11, app::layoutScale()));
    return font;
}

}  // namespace

TTcpSrvForm::TTcpSrvForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName("TcpSrvForm");
    setWindowTitle("Vornic");
    const QFont font = windowFont();
    setFont(font);
    app::shareFont(font);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    resize(app::kLayoutWidth, app::kLayoutHeight);
    move(224, 106);

    buildLayout();
    Timers = std::make_shared<base::QtScheduler>(this);
    forwardingTimers_ = std::make_unique<base::ForwardingScheduler>(&Timers);
    WSocketServer1 = new TWSocketServer(this);
    WSocketServer1->Banner = "Welcome to Vornic";
    WSocketServer1->BannerToBusy = "Sorry, too many clients";
    WSocketServer1->MaxClients = 0;
    sC1 = new TWSocket(this);
    sC2 = new TWSocket(this);
    NMUDP = new TNMUDP(this);
    wireHandlers();
    preparePanes();
    prepareSendFields();
    prepareClients();
    udpCounters_ = std::make_unique<udp::UdpCounters>(*lblUdpCounters, *NMUDP, *forwardingTimers_);
    prepareSerialPage();
    prepareAnswersMenu();
    prepareServerOptions();
    prepareCommandContext();

    // With the whole layout applied, the components complete their own set-up.
    base::runGuarded([this] { NMUDP->Open(); });
    FormCreate();
}

TTcpSrvForm::~TTcpSrvForm()
{
    FormPlacement1.SaveAtDestruction();
    // The send fields' repeats and file sends end before what they send through.
    delete sendField1;
    delete sendField2;
    delete udpSendField;
    delete serverSendField;
    delete serialSendField;
    sendField1 = sendField2 = udpSendField = serverSendField = serialSendField = nullptr;
    serialPage_.reset();
    client1_.reset();
    client2_.reset();
    udpCounters_.reset();
    serverChannel_.reset();
    delete sessionPicker_;
    sessionPicker_ = nullptr;
    // The components go before the controls, told first that nobody listens any more: no
    // notification reaches a handler and nothing is written to a pane while the window goes.
    // Each closes what it holds as it goes, in the same way as when the user closes it.
    detachHandlers();
    delete WSocketServer1;
    delete sC1;
    delete sC2;
    delete NMUDP;
    WSocketServer1 = nullptr;
    sC1 = sC2 = nullptr;
    NMUDP = nullptr;
}

void TTcpSrvForm::preparePanes()
{
    // A log file's failure is shown in the error box; the names start the files' names.
    const std::pair<panes::LogPane*, const char*> names[] = {
        {DisplayMemo, "server"}, {mClient1, "client1"}, {mClient2, "client2"}, {mUDP, "udp"}};
    for (const auto& [pane, name] : names) {
        pane->setLogName(QString::fromLatin1(name));
        pane->setFailureSink([](const QString& text) { base::showError(text.toStdString()); });
    }
    // A client shows a byte stream, which its log keeps exactly; the others show lines.
    mClient1->setStreamCapture(true);
    mClient2->setStreamCapture(true);
}

void TTcpSrvForm::prepareSendFields()
{
    using sending::SendField;
    client1Channel_ = std::make_unique<clients::ClientChannel>(*sC1, *mClient1);
    client2Channel_ = std::make_unique<clients::ClientChannel>(*sC2, *mClient2);
    udpChannel_ = std::make_unique<udp::UdpChannel>(*NMUDP, *mUDP);
    sendField1 = new SendField(txtSend1, SendField::Kind::Stream, *client1Channel_, this);
    sendField2 = new SendField(txtSend2, SendField::Kind::Stream, *client2Channel_, this);
    udpSendField = new SendField(udpsend, SendField::Kind::Datagram, *udpChannel_, this);
    udpSendField->setDatagramTarget(udpChannel_.get());
    udpSendField->setBroadcastSwitch([this](bool on) { NMUDP->SetBroadcast(on); }, [this] { return NMUDP->Broadcast(); });

    sessionPicker_ = new server::SessionPicker(*cmbSessions, *WSocketServer1);
    sessionPicker_->listedChanged = [this](int listed) { btDisconnect->setEnabled(listed > 0); };
    btDisconnect->setEnabled(false);
    serverChannel_ = std::make_unique<server::SessionChannel>(
        *WSocketServer1, *DisplayMemo,
        server::SessionChannel::Hooks{[this] { return sessionPicker_->chosen(); }, [this] { serverSendField->dataTaken(); },
                                      [this] { serverSendField->connectionEnded(); }});
    serverSendField = new SendField(txtSendSrv, SendField::Kind::Stream, *serverChannel_, this);
}

void TTcpSrvForm::prepareAnswersMenu()
{
    // The way the server answers, one of four, and the rules' dialog.
    auto* menu = new QMenu(btAnswers);
    auto* modes = new QActionGroup(menu);
    for (const auto& [mode, title] : {std::pair{server::AnswerMode::Commands, tr("&Commands")},
                                      std::pair{server::AnswerMode::Echo, tr("&Echo")},
                                      std::pair{server::AnswerMode::Silent, tr("&Silent")},
                                      std::pair{server::AnswerMode::Rules, tr("&Rules")}}) {
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
        action->setData(static_cast<int>(mode));
        modes->addAction(action);
        // Rules without any ask for them: the dialog comes once the menu has returned (see base::postedSlot).
        connect(action, &QAction::triggered, this, base::postedSlot(this, [this, mode = mode] { btAnswersModeClick(mode); }));
    }
    menu->addSeparator();
    QAction* edit = menu->addAction(tr("Edit r&ules..."));
    connect(edit, &QAction::triggered, this, base::postedSlot(this, [this] { btAnswersRulesClick(); }));
    connect(menu, &QMenu::aboutToShow, this, [this, modes] {
        for (QAction* action : modes->actions())
            action->setChecked(action->data().toInt() == static_cast<int>(Answers.mode));
    });
    btAnswers->setMenu(menu);
}

void TTcpSrvForm::prepareServerOptions()
{
    // Keep-alives on the sessions, as each client has them on its connection.
    auto* menu = new QMenu(btOptionsSrv);
    QAction* keepAlive = menu->addAction(tr("&Keep-alives: notice a client that vanished"));
    keepAlive->setObjectName("keepalive");
    keepAlive->setCheckable(true);
    keepAlive->setToolTip(tr("After 5 s of silence, ask the peer every second; end after 3 unanswered"));
    base::guardedConnect(keepAlive, &QAction::triggered, this, [this](bool on) { btOptionsSrvKeepAliveClick(on); });
    connect(menu, &QMenu::aboutToShow, this, [this, keepAlive] { keepAlive->setChecked(WSocketServer1->SessionKeepAlive()); });
    btOptionsSrv->setMenu(menu);
}

std::vector<sending::NamedSendField> TTcpSrvForm::namedSendFields() const
{
    return {{"txtSend1", sendField1},
            {"txtSend2", sendField2},
            {"udpsend", udpSendField},
            {"txtSendSrv", serverSendField},
            {"txtSendSerial", serialSendField}};
}

void TTcpSrvForm::detachHandlers()
{
    WSocketServer1->OnClientConnect = nullptr;
    WSocketServer1->OnClientDisconnect = nullptr;
    WSocketServer1->OnBgException = nullptr;
    WSocketServer1->OnClientReceived = nullptr;
    WSocketServer1->OnClientDataSent = nullptr;
    for (TWSocket* client : {sC1, sC2}) {
        client->OnSessionConnected = nullptr;
        client->OnDataAvailable = nullptr;
        client->OnSessionClosed = nullptr;
        client->OnError = nullptr;
        client->OnDataSent = nullptr;
    }
    NMUDP->OnDataReceived = nullptr;
    NMUDP->OnDataDropped = nullptr;
    NMUDP->OnCounted = nullptr;
}

void TTcpSrvForm::wireHandlers()
{
    base::guardedConnect(chkListen, &QCheckBox::toggled, this, [this](bool) { chkListenClick(); });
    WSocketServer1->OnClientConnect = [this](TWSocketServer& s, TWSocketClient& c, int e) {
        WSocketServer1ClientConnect(s, c, e);
    };
    WSocketServer1->OnClientDisconnect = [this](TWSocketServer& s, TWSocketClient& c, int e) {
        WSocketServer1ClientDisconnect(s, c, e);
    };
    WSocketServer1->OnBgException = [this](TWSocketServer& s, const Exception& e, bool& canClose) {
        WSocketServer1BgException(s, e, canClose);
    };
    WSocketServer1->OnClientReceived = [this](TWSocketServer& s, TWSocketClient& c, std::string_view bytes) {
        WSocketServer1ClientReceived(s, c, bytes);
    };
    WSocketServer1->OnClientDataSent = [this](TWSocketServer& s, TWSocketClient& c) { WSocketServer1ClientDataSent(s, c); };
    app::KeyPressHook::install(txtSendSrv, [this](char& key) { txtSendSrvKeyPress(key); });
    base::guardedConnect(btDisconnect, &QPushButton::clicked, this, [this](bool) { btDisconnectClick(); });

    base::guardedConnect(chkC1, &QCheckBox::toggled, this, [this](bool) { chkC1Click(); });
    app::KeyPressHook::install(txtSend1, [this](char& key) { txtSend1KeyPress(key); });
    sC1->OnSessionConnected = [this](TWSocket& s, std::uint16_t e) { sC1SessionConnected(s, e); };
    sC1->OnDataAvailable = [this](TWSocket& s, std::uint16_t e) { sC1DataAvailable(s, e); };
    sC1->OnSessionClosed = [this](TWSocket& s, std::uint16_t e) { sC1SessionClosed(s, e); };
    sC1->OnError = [this](TWSocket& s) { sC1Error(s); };
    sC1->OnDataSent = [this](TWSocket& s) { sC1DataSent(s); };

    base::guardedConnect(chkC2, &QCheckBox::toggled, this, [this](bool) { chkC2Click(); });
    app::KeyPressHook::install(txtSend2, [this](char& key) { txtSend2KeyPress(key); });
    sC2->OnSessionConnected = [this](TWSocket& s, std::uint16_t e) { sC2SessionConnected(s, e); };
    sC2->OnDataAvailable = [this](TWSocket& s, std::uint16_t e) { sC2DataAvailable(s, e); };
    sC2->OnSessionClosed = [this](TWSocket& s, std::uint16_t e) { sC2SessionClosed(s, e); };
    sC2->OnError = [this](TWSocket& s) { sC2Error(s); };
    sC2->OnDataSent = [this](TWSocket& s) { sC2DataSent(s); };

    base::guardedConnect(Button3, &QPushButton::clicked, this, [this](bool) { Button3Click(); });
    base::guardedConnect(btSend, &QPushButton::clicked, this, [this](bool) { btSendClick(); });
    NMUDP->OnDataReceived = [this](TNMUDP& s, int n, const std::string& ip, int port) {
        NMUDPDataReceived(s, n, ip, port);
    };
    NMUDP->OnDataDropped = [this](TNMUDP& s, std::uint64_t count) { NMUDPDataDropped(s, count); };
    NMUDP->OnCounted = [this](TNMUDP& s) { NMUDPCounted(s); };
}

void TTcpSrvForm::AppendPaneLine(std::string_view text, panes::LogPane* pane)
{
    AppendPaneLine(panes::PaneEntry{text, false, {}, {}}, pane);
}

void TTcpSrvForm::AppendPaneLine(const panes::PaneEntry& entry, panes::LogPane* pane)
{
    pane->appendEntry(entry, true);
}

void TTcpSrvForm::FormCreate()
{
    SettingsFileName = "vornic.ini";
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
                     [this](QSessionManager&) { SaveAtSessionEnd(); });
}

void TTcpSrvForm::FormShow()
{
    if (FirstShowDone)
        return;
    FirstShowDone = true;
    // One read of the file for the fields and the panes' choices.
    const settings::IniSnapshot file = settings::TIniFile(SettingsFileName).Snapshot();
    settings::loadTcpPageFields(file, {txtPort, txtIPC1, txtIPC2, txtPortC1, txtPortC2});
    DisplayMemo->clearPane();
    // A log that cannot be resumed is told over the window once it is up, as every other
    // failure is, in a box that holds nothing up meanwhile.
    std::vector<std::string> failures;
    {
        const app::HeldErrors held;
        settings::loadPaneChoices(file, namedPanes());
        failures = held.messages();
    }
    sending::loadSendChoices(file, namedSendFields());
    WSocketServer1->SetSessionKeepAlive(settings::loadConnectionChoices(file.Document(), "server").keepAlive);
    client1_->choose(settings::loadConnectionChoices(file.Document(), "client1"));
    client2_->choose(settings::loadConnectionChoices(file.Document(), "client2"));
    serialPage_->load(file.Document());
    // What the server's pane says at the start: none of the rules is lost without a word.
    for (const std::string& line : server::loadAnswerChoices(file.Document(), Answers))
        AppendPaneLine(line, DisplayMemo);
    if (!failures.empty())
        base::post(this, [this, failures] { app::ErrorBox::showWithoutWaiting(failures, this); });
}

void TTcpSrvForm::FormClose()
{
    // The five fields, then what the panes' menus chose: one rewrite of the file.
    std::vector<settings::IniEntry> entries =
        settings::tcpPageFieldEntries({txtPort, txtIPC1, txtIPC2, txtPortC1, txtPortC2});
    for (settings::IniEntry& entry : settings::paneChoiceEntries(namedPanes()))
        entries.push_back(std::move(entry));
    for (settings::IniEntry& entry : sending::sendChoiceEntries(namedSendFields()))
        entries.push_back(std::move(entry));
    for (settings::IniEntry& entry : server::answerChoiceEntries(Answers))
        entries.push_back(std::move(entry));
    entries.push_back(settings::keepAliveEntry("server", WSocketServer1->SessionKeepAlive()));
    for (const auto& [section, client] : {std::pair{"client1", client1_.get()}, std::pair{"client2", client2_.get()}})
        for (settings::IniEntry& entry : settings::connectionChoiceEntries(section, client->choices()))
            entries.push_back(std::move(entry));
    for (settings::IniEntry& entry : serialPage_->entries())
        entries.push_back(std::move(entry));
    settings::TIniFile(SettingsFileName).WriteStrings(entries);
}

std::vector<settings::NamedPane> TTcpSrvForm::namedPanes() const
{
    return {{"DisplayMemo", DisplayMemo}, {"mClient1", mClient1}, {"mClient2", mClient2}, {"mUDP", mUDP}, {"mSerial", mSerial}};
}

void TTcpSrvForm::SaveAtSessionEnd()
{
    FormPlacement1.SaveAtCloseQuery();
    base::runGuarded([this] { FormClose(); });
}

void TTcpSrvForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show that the window system makes on its own (restoring from minimized) is no new show.
    if (event->spontaneous())
        return;
    FormPlacement1.RestoreAtShow();
    app::fitOnScreen(*this);
    base::runGuarded([this] { FormShow(); });
    PageControl1->setFocus(Qt::OtherFocusReason);
}

void TTcpSrvForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    growing_.apply();
}

bool TTcpSrvForm::closeWaitsForDeliveries()
{
    // A second close does not wait.
    if (closeHeld_)
        return false;
    // Closing resets the clients' connections, throwing away what their peers have not
    // acknowledged: the window waits for that first, a while at most.
    auto waits = std::make_shared<int>(0);
    const auto closeOnceAllDone = [this, waits] {
        if (--*waits == 0)
            base::post(this, [this] { close(); });
    };
    for (const auto& [field, who] : {std::pair{sendField1, "Client 1"}, std::pair{sendField2, "Client 2"}}) {
        if (field->holdClose(closeOnceAllDone, who, "close the window again"))
            ++*waits;
    }
    closeHeld_ = *waits > 0;
    return closeHeld_;
}

void TTcpSrvForm::closeEvent(QCloseEvent* event)
{
    if (closeWaitsForDeliveries()) {
        event->ignore();
        return;
    }
    // The boxes of a close that fails wait for no one: the window system gives a window under a
    // modal box no close request, so a box the user has not seen would swallow every further
    // attempt. A close that goes through shows its boxes before the window goes.
    bool closed = true;
    std::vector<std::string> failures;
    {
        const app::HeldErrors held;
        FormPlacement1.SaveAtCloseQuery();
        catchFailures([this] { FormClose(); },
                      [&closed](const Exception& e) {
                          closed = false;
                          app::ErrorBox::show(e.Message());
                      });
        failures = held.messages();
    }
    if (closed) {
        app::ErrorBox::showWithoutWaiting({}, this);  // those of an earlier attempt
        for (const std::string& failure : failures)
            app::ErrorBox::show(failure);
        event->accept();
    } else {
        app::ErrorBox::showWithoutWaiting(failures, this);
        event->ignore();
    }
}
