#include "settings/TcpPageFields.h"

#include "settings/TIniFile.h"

#include <QLineEdit>

namespace settings {

namespace {

struct FieldKey {
    const char* section;
    const char* key;
    const char* defaultText;
    QLineEdit* TcpPageFields::*field;
};

// In the order of reading and of writing.
constexpr FieldKey kFieldKeys[] = {
    {"server", "port", "5000", &TcpPageFields::txtPort},
    {"client1", "ip", "localhost", &TcpPageFields::txtIPC1},
    {"client2", "ip", "localhost", &TcpPageFields::txtIPC2},
    {"client1", "port", "5000", &TcpPageFields::txtPortC1},
    {"client2", "port", "5000", &TcpPageFields::txtPortC2},
};

}  // namespace

// The file holds the texts in UTF-8, the system's own 8-bit encoding, so whatever was typed
// comes back as typed.
void loadTcpPageFields(const IniSnapshot& file, const TcpPageFields& fields)
{
    for (const FieldKey& k : kFieldKeys)
        (fields.*k.field)->setText(QString::fromStdString(file.ReadString(k.section, k.key, k.defaultText)));
}

std::vector<IniEntry> tcpPageFieldEntries(const TcpPageFields& fields)
{
    std::vector<IniEntry> entries;
    for (const FieldKey& k : kFieldKeys)
        entries.push_back({k.section, k.key, (fields.*k.field)->text().toStdString()});
    return entries;
}

}  // namespace settings
