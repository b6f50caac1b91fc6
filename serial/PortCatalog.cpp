/*
 * Lists the system's ports by joining what Qt reports with the stable links, and answers for a
 * single path whether it is present and what its stable name is. Links are matched by device path,
 * so a path is first led through devicePathOf; one that is itself a link then finds its device's
 * name too.
 */
#include "serial/PortCatalog.h"

#include "serial/PortOrder.h"
#include "serial/PortSystem.h"

#include <QFile>
#include <QSerialPortInfo>

#include <algorithm>

namespace serial {
namespace {

// The description with the maker where it adds to it: "FT232R USB UART (FTDI)".
std::string describe(const QSerialPortInfo& info)
{
    const QString description = info.description().trimmed();
    const QString maker = info.manufacturer().trimmed();
    // The case is ignored, so a maker "FTDI" is not added to a description that already says
    // "ftdi".
    if (maker.isEmpty() || description.contains(maker, Qt::CaseInsensitive))
        return description.toStdString();
    if (description.isEmpty())
        return maker.toStdString();
    return (description + " (" + maker + ")").toStdString();
}

// Compares the paths as plain text, so `device` must already be resolved. Where several links lead
// to one device, the first in the list wins.
std::string stableNameAmong(const std::vector<portsystem::StableLink>& links, const std::string& device)
{
    for (const auto& link : links) {
        if (link.device == device)
            return link.link;
    }
    return {};
}

}  // namespace

std::vector<PortEntry> listPorts()
{
    // Read once for the whole list rather than once for each port.
    const auto links = portsystem::stableLinks();
    std::vector<PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortEntry entry;
        entry.path = QFile::encodeName(info.systemLocation()).toStdString();
        entry.description = describe(info);
        entry.stableName = stableNameAmong(links, portsystem::devicePathOf(entry.path));
        ports.push_back(std::move(entry));
    }
    std::sort(ports.begin(), ports.end(),
              [](const PortEntry& a, const PortEntry& b) { return portPathBefore(a.path, b.path); });
    return ports;
}

bool pathPresent(const std::string& path)
{
    return !path.empty() && portsystem::present(path);
}

std::string stableNameOf(const std::string& path)
{
    if (path.empty())
        return {};
    return stableNameAmong(portsystem::stableLinks(), portsystem::devicePathOf(path));
}

std::string stableNameIn(const std::string& linkFolder, const std::string& path)
{
    if (path.empty())
        return {};
    return stableNameAmong(portsystem::stableLinksIn(linkFolder), portsystem::devicePathOf(path));
}

}  // namespace serial
