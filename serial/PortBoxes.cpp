/*
 * Fills the page's combo boxes and reads them back, as PortSettings for the port or as PageChoices
 * to keep. The boxes themselves hold what is chosen; beside them only the last port list is
 * remembered. Port and baud are free text, while the other boxes carry their value as a number in
 * the item's data, which both reading and showing go by. Settings, kept choices and a new port
 * list are put in with the box's signals blocked.
 */
#include "serial/PortBoxes.h"

#include "serial/BaudText.h"
#include "serial/SerialLines.h"
#include "text/FieldText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <utility>

namespace serial {
namespace {

constexpr const char* kBauds[] = {"300",    "600",    "1200",   "2400",   "4800",    "9600",    "19200",
                                  "38400",  "57600",  "115200", "230400", "460800",  "500000",  "576000",
                                  "921600", "1000000", "1500000", "2000000", "3000000"};
constexpr std::pair<Parity, const char*> kParities[] = {
    {Parity::None, "None"}, {Parity::Odd, "Odd"}, {Parity::Even, "Even"}, {Parity::Mark, "Mark"}, {Parity::Space, "Space"}};
constexpr std::pair<StopBits, const char*> kStopBits[] = {
    {StopBits::One, "1"}, {StopBits::OneAndHalf, "1.5"}, {StopBits::Two, "2"}};
constexpr std::pair<FlowControl, const char*> kFlows[] = {
    {FlowControl::None, "None"}, {FlowControl::RtsCts, "RTS/CTS"}, {FlowControl::XonXoff, "XON/XOFF"}};

// Stores each enum value as an int in the item's data, the form in which choose() looks it up and
// chosenIn() casts it back. The titles are for show alone.
template <typename Value, std::size_t N>
void fill(QComboBox* box, const std::pair<Value, const char*> (&items)[N], Value chosen)
{
    for (const auto& [value, title] : items)
        box->addItem(QString::fromLatin1(title), static_cast<int>(value));
    box->setCurrentIndex(box->findData(static_cast<int>(chosen)));
}

// Value must be the enum the box was filled with. With no item current the data is invalid and
// toInt() gives 0, the enum's first value.
template <typename Value>
Value chosenIn(const QComboBox* box)
{
    return static_cast<Value>(box->currentData().toInt());
}

// A value the box does not list makes findData give -1, which leaves the box with nothing chosen.
void choose(QComboBox* box, int value)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(value));
}

void setTextQuietly(QComboBox* box, const QString& text)
{
    const QSignalBlocker quiet(box);
    box->setEditText(text);
}

std::string itemText(const PortEntry& port)
{
    std::string text = port.path;
    if (!port.description.empty())
        text += "  " + port.description;
    if (!port.stableName.empty())
        text += "  (" + port.stableName + ")";
    return text;
}

}  // namespace

PortBoxes::PortBoxes(const Boxes& boxes) : b_(boxes)
{
    for (QComboBox* editable : {b_.port, b_.baud}) {
        editable->setEditable(true);
        // Without NoInsert, pressing Enter in the field would add the typed text to the list.
        editable->setInsertPolicy(QComboBox::NoInsert);
    }
    for (const char* baud : kBauds)
        b_.baud->addItem(QString::fromLatin1(baud));
    // Each box starts at the default of PortSettings, so the defaults are written in one place.
    b_.baud->setEditText(QString::number(PortSettings{}.baud));
    for (int bits = 5; bits <= 8; ++bits)
        b_.dataBits->addItem(QString::number(bits), bits);
    b_.dataBits->setCurrentIndex(b_.dataBits->findData(PortSettings{}.dataBits));
    fill(b_.parity, kParities, PortSettings{}.parity);
    fill(b_.stopBits, kStopBits, PortSettings{}.stopBits);
    fill(b_.flow, kFlows, PortSettings{}.flow);
}

std::string PortBoxes::path() const
{
    // A path is the system's, in its encoding: not the 8-bit code page the fields send in.
    return b_.port->currentText().trimmed().toStdString();
}

// Only the baud text can fail, being typed freely; `why` is written in that case alone.
std::optional<PortSettings> PortBoxes::settings(std::string& why) const
{
    const BaudText baud = parseBaud(text::fieldBytes(b_.baud->lineEdit()));
    if (!baud.ok()) {
        why = baud.why;
        return std::nullopt;
    }
    return PortSettings{baud.baud, b_.dataBits->currentData().toInt(), chosenIn<Parity>(b_.parity),
                        chosenIn<StopBits>(b_.stopBits), chosenIn<FlowControl>(b_.flow)};
}

void PortBoxes::show(const PortSettings& s)
{
    setTextQuietly(b_.baud, QString::number(s.baud));
    choose(b_.dataBits, s.dataBits);
    choose(b_.parity, static_cast<int>(s.parity));
    choose(b_.stopBits, static_cast<int>(s.stopBits));
    choose(b_.flow, static_cast<int>(s.flow));
}

void PortBoxes::list(std::vector<PortEntry> ports)
{
    // The first call goes through even with no ports: listed_ starts empty, and an empty list
    // would otherwise look unchanged.
    if (listedOnce_ && ports == listed_)
        return;
    listedOnce_ = true;
    listed_ = std::move(ports);
    const QSignalBlocker quiet(b_.port);
    // The text is saved before clear(), which empties the field. Adding the first item to an empty
    // box then makes it current and puts its text in the field, so the index goes back to -1
    // before the typed text is restored.
    const QString typed = b_.port->currentText();
    b_.port->clear();
    for (const PortEntry& port : listed_)
        b_.port->addItem(QString::fromStdString(itemText(port)), QString::fromStdString(port.path));
    b_.port->setCurrentIndex(-1);
    b_.port->setEditText(typed);
}

// The field would otherwise hold the whole item text, such as "COM3  USB Serial Port", which
// path() would hand on as the path. An index without an item gives an empty path and leaves the
// field alone.
void PortBoxes::chosen(int index)
{
    const QString path = b_.port->itemData(index).toString();
    if (!path.isEmpty())
        b_.port->setEditText(path);
}

void PortBoxes::showKept(const PageChoices& kept)
{
    setTextQuietly(b_.port, QString::fromStdString(kept.port));
    setTextQuietly(b_.baud, text::fromBytes(kept.baud));
    choose(b_.dataBits, kept.dataBits);
    choose(b_.parity, static_cast<int>(kept.parity));
    choose(b_.stopBits, static_cast<int>(kept.stopBits));
    choose(b_.flow, static_cast<int>(kept.flow));
}

void PortBoxes::keepIn(PageChoices& choices) const
{
    choices.port = path();
    // Kept as the bytes typed, not as a number, so text that parseBaud refuses is kept too.
    choices.baud = text::fieldBytes(b_.baud->lineEdit());
    choices.dataBits = b_.dataBits->currentData().toInt();
    choices.parity = chosenIn<Parity>(b_.parity);
    choices.stopBits = chosenIn<StopBits>(b_.stopBits);
    choices.flow = chosenIn<FlowControl>(b_.flow);
}

}  // namespace serial
