// The window's controls, each at its place with its caption and hint.
#include "app/TcpSrvForm.h"

#include "app/DisplayScale.h"
#include "app/ScreenFit.h"
#include "panes/LogPane.h"
#include "text/LongLineEdit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <tuple>
#include <utility>

namespace {

// The scale of the layout being built (see DisplayScale.h).
double scale = 1.0;

QRect scaled(QRect rect)
{
    const app::ScreenArea r = app::scaledRect({rect.x(), rect.y(), rect.width(), rect.height()}, scale);
    return {r.x, r.y, r.width, r.height};
}

template <typename Widget>
Widget* place(Widget* widget, const char* name, QRect rect, const char* hint = nullptr)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(scaled(rect));
    if (hint != nullptr)
        widget->setToolTip(QString::fromLatin1(hint));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, QRect rect, const char* caption)
{
    auto* widget = place(new QLabel(QString::fromLatin1(caption), parent), name, rect);
    // A label grows to its caption, as the font in use may be wider than the one it was drawn for.
    widget->resize(std::max(widget->width(), widget->sizeHint().width()), widget->height());
    return widget;
}

// A send field is made to hold a text of any length (see LongLineEdit); the others are plain.
template <typename Field = QLineEdit>
QLineEdit* edit(QWidget* parent, const char* name, QRect rect, const char* text, const char* hint)
{
    auto* field = place(new Field(QString::fromLatin1(text), parent), name, rect, hint);
    // No length limit: Qt's default of 32767 would cut a pasted datagram text without a word.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

QCheckBox* check(QWidget* parent, const char* name, QRect rect, const char* caption, const char* hint)
{
    return place(new QCheckBox(QString::fromLatin1(caption), parent), name, rect, hint);
}

QPushButton* button(QWidget* parent, const char* name, QRect rect, const char* caption, const char* hint)
{
    auto* widget = place(new QPushButton(QString::fromLatin1(caption), parent), name, rect, hint);
    // Return in an edit field presses no button.
    widget->setAutoDefault(false);
    widget->setDefault(false);
    return widget;
}

// A button that is only its menu's arrow: the choices of what stands beside it.
QPushButton* optionsButton(QWidget* parent, const char* name, QRect rect, const char* hint)
{
    auto* widget = button(parent, name, rect, "", hint);
    widget->setFocusPolicy(Qt::TabFocus);
    return widget;
}

// A drop-down list whose list, when open, is as wide as its widest entry, however narrow the
// box: a session's entry is longer than the box at the layout's size.
class WideListCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override
    {
        view()->setMinimumWidth(std::max(width(), view()->sizeHintForColumn(0) + 2 * view()->frameWidth()));
        QComboBox::showPopup();
    }
};

QComboBox* combo(QWidget* parent, const char* name, QRect rect, const char* hint)
{
    auto* box = place(new WideListCombo(parent), name, rect, hint);
    // Its size is the layout's, whatever the entries: thousands of sessions are never measured.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

panes::LogPane* pane(QWidget* parent, const char* name, QRect rect, const char* hint)
{
    auto* widget = place(new panes::LogPane(parent), name, rect, hint);
    // The window grows from its layout's size and never below it.
    widget->setNarrowestWidth(widget->width());
    return widget;
}

QGroupBox* group(QWidget* parent, const char* name, QRect rect, const char* caption)
{
    auto* box = place(new QGroupBox(QString::fromLatin1(caption), parent), name, rect);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

struct ClientControls {
    QLabel** ipLabel;
    QLabel** portLabel;
    QLabel** sendLabel;
    QLineEdit** ip;
    QLineEdit** port;
    QLineEdit** send;
    panes::LogPane** log;
    QCheckBox** connect;
    QPushButton** options;
    QLabel** counters;
    const char* names[10];
};

void buildClientGroup(QGroupBox* box, const ClientControls& c)
{
    *c.ipLabel = label(box, c.names[0], {16, 24, 10, 13}, "IP");
    *c.portLabel = label(box, c.names[1], {176, 24, 19, 13}, "Port");
    *c.sendLabel = label(box, c.names[2], {8, 56, 25, 13}, "Send");
    *c.ip = edit(box, c.names[3], {40, 24, 121, 21}, "localhost", "Enter the IP address of the server you want to connect to");
    *c.port = edit(box, c.names[4], {216, 24, 65, 21}, "5000", "Enter the PORT number of the server you want to connect to");
    *c.send = edit<text::LongLineEdit>(box, c.names[5], {40, 48, 449, 21}, "",
                                       "Enter data and press return to send the data");
    *c.log = pane(box, c.names[6], {40, 72, 449, 81}, "This window shows the information received from the server");
    *c.connect = check(box, c.names[7], {312, 24, 70, 17}, "Connect", "Check to connect");
    *c.options = optionsButton(box, c.names[8], {384, 22, 24, 21}, "Reconnecting and keep-alives");
    *c.counters = label(box, c.names[9], {412, 26, 121, 13}, "");
}

}  // namespace

void TTcpSrvForm::buildLayout()
{
    scale = app::layoutScale();
    // The layout's size is the smallest; the window may grow from there.
    const QSize laidOut(app::scaledLength(width(), scale), app::scaledLength(height(), scale));
    setMinimumSize(laidOut);
    resize(laidOut);
    PageControl1 = place(new QTabWidget(this), "PageControl1", {0, 0, app::kLayoutWidth, app::kLayoutHeight});
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    PageControl1->addTab(TabSheet1, "TCP");
    PageControl1->addTab(TabSheet2, "UDP");
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    PageControl1->addTab(TabSheet3, "Serial");

    ToolPanel = place(new QFrame(TabSheet1), "ToolPanel", {0, 0, 537, 201});
    ToolPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ToolPanel->setLineWidth(1);
    GroupBox1 = group(TabSheet1, "GroupBox1", {0, 201, 537, 161}, "Client 1");
    GroupBox2 = group(TabSheet1, "GroupBox2", {0, 362, 537, 161}, "Client 2");

    Label1 = label(ToolPanel, "Label1", {8, 16, 19, 13}, "Port");
    txtPort = edit(ToolPanel, "txtPort", {40, 16, 121, 21}, "5000", "Enter PORT number of the server");
    chkListen = check(ToolPanel, "chkListen", {176, 16, 64, 17}, "Listen", "Listen for clients");
    btOptionsSrv = optionsButton(ToolPanel, "btOptionsSrv", {242, 14, 24, 21}, "Keep-alives on the sessions");
    DisplayMemo = pane(ToolPanel, "DisplayMemo", {1, 48, 535, 152},
                       "This window shows the messages received from the clients");
    // Aligned to the bottom of the panel: across its width and on its bottom, inside its edge,
    // however the scale rounds the two.
    const int edge = ToolPanel->frameWidth();
    DisplayMemo->setGeometry(edge, ToolPanel->height() - edge - DisplayMemo->height(), ToolPanel->width() - 2 * edge,
                             DisplayMemo->height());
    // The server's send row, beside "Listen" where the panel had room: whom to send to and
    // dropping one, the field and how the server answers.
    Label12 = label(ToolPanel, "Label12", {279, 7, 20, 13}, "&To");
    cmbSessions = combo(ToolPanel, "cmbSessions", {314, 3, 152, 21}, "Send to every session, or to the one chosen");
    btDisconnect = button(ToolPanel, "btDisconnect", {470, 3, 63, 21}, "&Disconnect", "Close the session chosen, or all");
    Label13 = label(ToolPanel, "Label13", {279, 30, 26, 13}, "&Send");
    txtSendSrv = edit(ToolPanel, "txtSendSrv", {314, 26, 152, 21}, "",
                      "Enter data and press return to send it to the sessions chosen");
    btAnswers = button(ToolPanel, "btAnswers", {470, 26, 63, 21}, "&Answers", "How the server answers what it receives");
    Label12->setBuddy(cmbSessions);
    Label13->setBuddy(txtSendSrv);

    buildClientGroup(GroupBox1, {&Label2, &Label3, &Label4, &txtIPC1, &txtPortC1, &txtSend1, &mClient1, &chkC1, &btOptionsC1,
                                 &lblCountersC1,
                                 {"Label2", "Label3", "Label4", "txtIPC1", "txtPortC1", "txtSend1", "mClient1", "chkC1",
                                  "btOptionsC1", "lblCountersC1"}});
    buildClientGroup(GroupBox2, {&Label5, &Label6, &Label7, &txtIPC2, &txtPortC2, &txtSend2, &mClient2, &chkC2, &btOptionsC2,
                                 &lblCountersC2,
                                 {"Label5", "Label6", "Label7", "txtIPC2", "txtPortC2", "txtSend2", "mClient2", "chkC2",
                                  "btOptionsC2", "lblCountersC2"}});

    Label8 = label(TabSheet2, "Label8", {8, 24, 50, 13}, "Remote IP");
    Label9 = label(TabSheet2, "Label9", {248, 24, 59, 13}, "Remote Port");
    Label11 = label(TabSheet2, "Label11", {256, 64, 48, 13}, "Local Port");
    txtUDPIP = edit(TabSheet2, "txtUDPIP", {64, 24, 121, 21}, "192.168.0.3",
                    "Enter the IP address of the board you want to connect to");
    txtUDPport = edit(TabSheet2, "txtUDPport", {312, 24, 65, 21}, "5000", "Enter the PORT number of the board");
    txtUDPportC = edit(TabSheet2, "txtUDPportC", {312, 64, 65, 21}, "5000", "Enter the local PORT number you want to use");
    Button3 = button(TabSheet2, "Button3", {408, 24, 75, 57}, "Setup UDP", nullptr);
    udpsend = edit<text::LongLineEdit>(TabSheet2, "udpsend", {24, 112, 169, 21}, "Hello", "Enter text to send via UDP");
    btSend = button(TabSheet2, "btSend", {208, 112, 75, 25}, "Send", "Press to send text");
    lblUdpCounters = label(TabSheet2, "lblUdpCounters", {24, 142, 481, 13}, "");
    mUDP = pane(TabSheet2, "mUDP", {24, 160, 481, 353}, "Received UDP data");
    // mUDP is not trimmed by rows like the other panes unless the user chooses so, but it cannot
    // grow for ever either: it keeps this many of the newest datagrams, and no more bytes than
    // this (a flood of the largest datagrams would otherwise take gigabytes), one going as the
    // next comes.
    mUDP->setLinesKept(panes::LinesKept{2000000, std::size_t{128} << 20, 1});

    buildSerialPage();

    // Tab moves through each container in the layout's order, starting at the tab strip; the
    // server's send row comes after the controls the layout always had.
    QWidget* order[] = {PageControl1->tabBar(), DisplayMemo, txtPort,   chkListen,    btOptionsSrv, txtIPC1,   txtPortC1,
                        txtSend1,     mClient1,    chkC1,     btOptionsC1,  txtIPC2,   txtPortC2,  txtSend2,
                        mClient2,     chkC2,       btOptionsC2,
                        cmbSessions,  btDisconnect, txtSendSrv, btAnswers,  txtUDPIP,  txtUDPport, btSend,
                        udpsend,      mUDP,        txtUDPportC, Button3,   cmbSerialPort, cmbBaud, chkOpen,
                        cmbDataBits,  cmbParity,   cmbStopBits, cmbFlow,   chkReopen, chkDtr,     chkRts,
                        btResetPulse, btSendBreak, txtSendSerial, mSerial};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Grown beyond the layout's size, the panes take the room, the "TCP" page's three a third of
    // its height each, and the fields above them their width.
    const app::EdgeShares all{0, 0, 1, 1};
    const app::EdgeShares across{0, 0, 1, 0};
    const app::EdgeShares toTheRight{1, 0, 1, 0};
    growing_.add(PageControl1, all, this);
    growing_.add(ToolPanel, {0, 0, 1, 1.0 / 3}, PageControl1);
    growing_.add(GroupBox1, {0, 1.0 / 3, 1, 2.0 / 3}, PageControl1);
    growing_.add(GroupBox2, {0, 2.0 / 3, 1, 1}, PageControl1);
    growing_.add(DisplayMemo, all, ToolPanel);
    for (QWidget* field : {static_cast<QWidget*>(cmbSessions), static_cast<QWidget*>(txtSendSrv)})
        growing_.add(field, across, ToolPanel);
    for (QWidget* button : {btDisconnect, btAnswers})
        growing_.add(button, toTheRight, ToolPanel);
    for (auto [group, send, log] : {std::tuple{GroupBox1, txtSend1, mClient1}, std::tuple{GroupBox2, txtSend2, mClient2}}) {
        growing_.add(send, across, group);
        growing_.add(log, all, group);
    }
    // The "UDP" page's two fields take its width, and what stands to their right moves with its edge.
    for (QWidget* field : {static_cast<QWidget*>(txtUDPIP), static_cast<QWidget*>(udpsend), static_cast<QWidget*>(lblUdpCounters)})
        growing_.add(field, across, PageControl1);
    for (QWidget* beside : std::initializer_list<QWidget*>{Label9, txtUDPport, Label11, txtUDPportC, Button3, btSend})
        growing_.add(beside, toTheRight, PageControl1);
    growing_.add(mUDP, all, PageControl1);
    // The "Serial" page's port box and send field take its width, the pane the rest.
    for (QWidget* field : {static_cast<QWidget*>(cmbSerialPort), static_cast<QWidget*>(txtSendSerial)})
        growing_.add(field, across, PageControl1);
    for (QWidget* beside : std::initializer_list<QWidget*>{Label15, cmbBaud, chkOpen, lblSerialCounters})
        growing_.add(beside, toTheRight, PageControl1);
    growing_.add(mSerial, all, PageControl1);
}

void TTcpSrvForm::buildSerialPage()
{
    QWidget* page = TabSheet3;
    // The port and how fast, and opening it.
    Label14 = label(page, "Label14", {8, 12, 19, 13}, "P&ort");
    cmbSerialPort = combo(page, "cmbSerialPort", {44, 8, 245, 21}, "Choose or type the serial port of the board");
    Label15 = label(page, "Label15", {298, 12, 24, 13}, "&Baud");
    cmbBaud = combo(page, "cmbBaud", {334, 8, 83, 21}, "Choose or type the baud rate");
    chkOpen = check(page, "chkOpen", {432, 10, 97, 17}, "Open", "Check to open the port");
    // How each character is framed, and the flow control.
    Label16 = label(page, "Label16", {8, 40, 24, 13}, "&Data");
    cmbDataBits = combo(page, "cmbDataBits", {44, 36, 41, 21}, "Data bits");
    Label17 = label(page, "Label17", {90, 40, 30, 13}, "Pa&rity");
    cmbParity = combo(page, "cmbParity", {130, 36, 61, 21}, "Parity");
    Label18 = label(page, "Label18", {198, 40, 24, 13}, "S&top");
    cmbStopBits = combo(page, "cmbStopBits", {230, 36, 43, 21}, "Stop bits");
    Label19 = label(page, "Label19", {279, 40, 24, 13}, "&Flow");
    cmbFlow = combo(page, "cmbFlow", {314, 36, 76, 21}, "Flow control");
    chkReopen = check(page, "chkReopen", {396, 38, 137, 17}, "Reopen when it returns",
                      "Open the port again when its device comes back after going away");
    // The output lines, the timed pulses on them and the input lines.
    chkDtr = check(page, "chkDtr", {8, 68, 49, 17}, "DTR", "Data Terminal Ready, raised while checked");
    chkRts = check(page, "chkRts", {60, 68, 49, 17}, "RTS", "Request To Send, raised while checked");
    btResetPulse = button(page, "btResetPulse", {112, 66, 81, 21}, "Reset pulse",
                          "Drop DTR and RTS for a moment (right click: how long)");
    btSendBreak = button(page, "btSendBreak", {198, 66, 75, 21}, "Send break", "Hold the line at break (right click: how long)");
    lblModemStatus = label(page, "lblModemStatus", {284, 70, 249, 13}, "");
    lblModemStatus->setToolTip("The modem lines the board drives, while the port is open");
    // What to send, and how many bytes went each way since the port was opened.
    Label20 = label(page, "Label20", {8, 98, 25, 13}, "&Send");
    txtSendSerial = edit<text::LongLineEdit>(page, "txtSendSerial", {44, 94, 293, 21}, "",
                                             "Enter data and press return to send it to the port");
    lblSerialCounters = label(page, "lblSerialCounters", {344, 98, 189, 13}, "");
    mSerial = pane(page, "mSerial", {8, 122, 521, 391},
                   "What the board sends; with the focus here, what you type goes to the port");
    for (const auto& [caption, buddy] : {std::pair{Label14, static_cast<QWidget*>(cmbSerialPort)}, std::pair{Label15, static_cast<QWidget*>(cmbBaud)},
                                         std::pair{Label16, static_cast<QWidget*>(cmbDataBits)}, std::pair{Label17, static_cast<QWidget*>(cmbParity)},
                                         std::pair{Label18, static_cast<QWidget*>(cmbStopBits)}, std::pair{Label19, static_cast<QWidget*>(cmbFlow)},
                                         std::pair{Label20, static_cast<QWidget*>(txtSendSerial)}})
        caption->setBuddy(buddy);
}
