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
void loadTcpPageFields(const std::string& fileName, const TcpPageFields& fields);

// Writes every field's text as it stands. Throws Exception at the first write that fails.
void saveTcpPageFields(const std::string& fileName, const TcpPageFields& fields);

// The entries that save writes, in its order, for a save that writes more besides.
std::vector<IniEntry> tcpPageFieldEntries(const TcpPageFields& fields);

}  // namespace settings
