#include "serial/PortSystem.h"

#include <QSerialPortInfo>

namespace serial::portsystem {

// A port is a name ("COM3"), not a file: the open itself tells whether it is there.
PathKind kindAt(const std::string&) { return PathKind::MaybePort; }

// Windows lets one program at a time open a port, and says "access denied" to the others.
std::string accessRefusal(const std::string&) { return "access denied: it is in use by another program"; }

bool takesStopBits(StopBits) { return true; }

// The driver refuses what the device cannot do when it is asked, and Qt Serial Port says so.
bool holds(std::intptr_t, Setting, const PortSettings&) { return true; }

// Windows names its ports by number only; nothing tells a device that came back apart.
std::vector<StableLink> stableLinks() { return {}; }
std::vector<StableLink> stableLinksIn(const std::string&) { return {}; }

std::string devicePathOf(const std::string& path) { return path; }

bool present(const std::string& path)
{
    const QString name = QString::fromStdString(path);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (info.portName().compare(name, Qt::CaseInsensitive) == 0 ||
            info.systemLocation().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Qt Serial Port waits for the port's "a byte came" event, which wine never signals for a COM
// port mapped to a terminal: a read asked for now and then starts the reading it would start.
// On Windows itself the look finds the reading going and does nothing.
int readLookMs() { return 20; }

}  // namespace serial::portsystem
