#include "serial/PortSystem.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include <asm/termbits.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace serial::portsystem {
namespace {

// Where udev keeps a link per serial device, named by its make, model and serial number, so
// that it stays the same when the device comes back under another number.
const char* const kByIdFolder = "/dev/serial/by-id";

std::string groupName(gid_t gid)
{
    std::vector<char> room(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, room.data(), room.size(), &found) == 0 && found != nullptr)
        return found->gr_name;
    return std::to_string(gid);
}

std::string userName(uid_t uid)
{
    std::vector<char> room(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, room.data(), room.size(), &found) == 0 && found != nullptr)
        return found->pw_name;
    return std::to_string(uid);
}

}  // namespace

PathKind kindAt(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return PathKind::Missing;
    return S_ISCHR(status.st_mode) ? PathKind::MaybePort : PathKind::NotAPort;
}

std::string accessRefusal(const std::string& path)
{
    // Qt Serial Port calls a port held through its lock file, one held exclusively and one the
    // user may not open all a permission error; only the last is fixed by the user.
    struct stat status {};
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 || errno != EACCES ||
        ::stat(path.c_str(), &status) != 0)
        return "it is in use by another program";
    constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
    if ((status.st_mode & kGroupReadWrite) == kGroupReadWrite)
        return "permission denied: add your user to the group '" + groupName(status.st_gid) + "' that owns " + path +
               ", then log in again";
    return "permission denied: only the user '" + userName(status.st_uid) + "' may open " + path;
}

bool takesStopBits(StopBits stopBits)
{
    // The terminal interface knows one or two stop bits; Qt Serial Port takes 1.5 without a word
    // and sets one.
    return stopBits != StopBits::OneAndHalf;
}

bool holds(std::intptr_t handle, Setting which, const PortSettings& wanted)
{
    // The kernel's own form of the settings, which carries any rate, not only the named ones.
    struct termios2 line {};
    if (::ioctl(static_cast<int>(handle), TCGETS2, &line) != 0)
        return true;  // nothing to tell by: Qt Serial Port's word stands
    const tcflag_t c = line.c_cflag;
    switch (which) {
    case Setting::Baud: {
        // A UART's divider gets near a rate, and the kernel tells the rate it got; two in a hundred
        // is what the far end's sampling forgives.
        const double got = line.c_ospeed;
        const double asked = wanted.baud;
        return got >= asked * 0.98 && got <= asked * 1.02;
    }
    case Setting::DataBits: {
        const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
        return wanted.dataBits >= 5 && wanted.dataBits <= 8 && (c & CSIZE) == sizes[wanted.dataBits - 5];
    }
    case Setting::Parity:
        switch (wanted.parity) {
        case Parity::None: return (c & PARENB) == 0;
        case Parity::Odd: return (c & (PARENB | PARODD | CMSPAR)) == (PARENB | PARODD);
        case Parity::Even: return (c & (PARENB | PARODD | CMSPAR)) == PARENB;
        case Parity::Mark: return (c & (PARENB | PARODD | CMSPAR)) == (PARENB | PARODD | CMSPAR);
        case Parity::Space: return (c & (PARENB | PARODD | CMSPAR)) == (PARENB | CMSPAR);
        }
        return false;
    case Setting::StopBits: return ((c & CSTOPB) != 0) == (wanted.stopBits == StopBits::Two);
    case Setting::Flow: {
        const bool rtsCts = (c & CRTSCTS) != 0;
        const bool xonXoff = (line.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF);
        const bool noSoftware = (line.c_iflag & (IXON | IXOFF)) == 0;
        switch (wanted.flow) {
        case FlowControl::None: return !rtsCts && noSoftware;
        case FlowControl::RtsCts: return rtsCts && noSoftware;
        case FlowControl::XonXoff: return !rtsCts && xonXoff;
        }
        return false;
    }
    }
    return false;
}

std::vector<StableLink> stableLinks() { return stableLinksIn(kByIdFolder); }

std::vector<StableLink> stableLinksIn(const std::string& folder)
{
    std::vector<StableLink> links;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code resolving;
        const auto device = std::filesystem::canonical(it->path(), resolving);
        // A link whose device has gone leads nowhere and names nothing.
        if (!resolving)
            links.push_back({it->path().string(), device.string()});
    }
    std::sort(links.begin(), links.end(), [](const StableLink& a, const StableLink& b) { return a.link < b.link; });
    return links;
}

std::string devicePathOf(const std::string& path)
{
    std::error_code error;
    const auto device = std::filesystem::canonical(path, error);
    return error ? path : device.string();
}

bool present(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The port's descriptor tells of every byte that arrives.
int readLookMs() { return 0; }

}  // namespace serial::portsystem
