#pragma once
// The five address and port fields of the "TCP" page, kept in the settings file between runs.
// The "UDP" page keeps nothing.
#include "settings/TIniFile.h"

#include <string>
#include <vector>

class QLineEdit;

namespace settings {

struct TcpPageFields {
    QLineEdit* txtPort = nullptr;
    QLineEdit* txtIPC1 = nullptr;
    QLineEdit* txtIPC2 = nullptr;
    QLineEdit* txtPortC1 = nullptr;
    QLineEdit* txtPortC2 = nullptr;
};

// Each field takes its stored value, or its default when none is stored. Never fails.
void loadTcpPageFields(const IniSnapshot& file, const TcpPageFields& fields);

// The entries that keep every field's text as it stands, in the order of writing.
std::vector<IniEntry> tcpPageFieldEntries(const TcpPageFields& fields);

}  // namespace settings
