// Placeholder until the port list is built.
#include "serial/PortCatalog.h"

#include <filesystem>
#include <system_error>

namespace serial {

std::vector<PortEntry> listPorts() { return {}; }

bool pathPresent(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

std::string stableNameOf(const std::string&) { return {}; }

}  // namespace serial
