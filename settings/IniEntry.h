#pragma once
// One change a save makes to the settings file, and a step of them applied to a document: a
// save builds its changes from what the program holds, and then reads and replaces the file
// once for all of them. Pure.
#include "settings/IniDocument.h"

#include <string>
#include <vector>

namespace settings {

struct IniEntry {
    std::string section;
    std::string key;
    std::string value;
    // Written only where the file already holds the key: a value at its default that takes
    // back a stored one, and is left out of a file that never held it.
    bool onlyOverStored = false;
    // The key goes from the file instead (value is not used).
    bool remove = false;
};

// In order, as the same writes one by one would leave the document.
void applyEntries(IniDocument& document, const std::vector<IniEntry>& entries);

}  // namespace settings
