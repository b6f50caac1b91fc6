#include "settings/IniEntry.h"

namespace settings {

void applyEntries(IniDocument& document, const std::vector<IniEntry>& entries)
{
    for (const IniEntry& entry : entries) {
        if (entry.remove)
            document.removeKey(entry.section, entry.key);
        else if (!entry.onlyOverStored || document.value(entry.section, entry.key))
            document.setValue(entry.section, entry.key, entry.value);
    }
}

}  // namespace settings
