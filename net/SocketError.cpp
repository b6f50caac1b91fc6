/*
 * Turns socket error numbers into text and sorts them into kinds. One table of codes and
 * descriptions supplies the wording, both for the message about a failed call and for the reason
 * shown to a user, except that the reason words the four lookup codes itself. The two predicates
 * at the end judge a code by its number alone, and nothing here keeps state between calls.
 */
#include "net/SocketError.h"

#include "base/Ascii.h"

namespace net {
namespace {

// Each code and its description.
struct DescriptionEntry {
    int code;
    const char* text;
};

// Searched from the top until the first match, so the order is free, but a code entered twice
// would only ever show its first text.
constexpr DescriptionEntry kDescriptions[] = {
    {0, "No Error"},
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Protocol not available"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Address not available"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Connection aborted"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references: can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network sub-system is unusable"},
    {10092, "WinSock DLL cannot support this application"},
    {10093, "WinSock not initialized"},
    {11001, "Host not found"},
    {11002, "Non-authoritative host not found"},
    {11003, "Non-recoverable error"},
    {11004, "No Data"},
};

}  // namespace

std::string socketErrorDescription(int code)
{
    for (const DescriptionEntry& entry : kDescriptions) {
        if (entry.code == code)
            return entry.text;
    }
    return "Not a WinSock error";
}

std::string socketErrorReason(int code)
{
    std::string text;
    // The lookup codes bypass the table: 11002 stands there as "Non-authoritative host not found",
    // which tells a user nothing about trying again.
    switch (code) {
    case kHostNotFound: text = "no address for this name"; break;
    case kTryAgain: text = "the name server did not answer; try again"; break;
    case kNoRecovery: text = "the name server failed"; break;
    case kNoData: text = "the name has no address"; break;
    default:
        // An unknown number still gets a sentence here, with the number behind it. 10065 becomes
        // "no route to host (10065)".
        text = socketErrorDescription(code);
        // "WinSock ..." keeps its capital.
        if (text.size() > 1 && base::asciiLower(text[1]) == text[1])
            text[0] = base::asciiLower(text[0]);
    }
    return text + " (" + std::to_string(code) + ")";
}

// For 10048 and "bind" the result is "Error 10048 in function bind", CR LF, "Address already in
// use". No line end follows the description.
std::string socketErrorMessage(int code, std::string_view operation)
{
    std::string text = "Error " + std::to_string(code) + " in function ";
    text += operation;
    text += "\r\n";
    text += socketErrorDescription(code);
    return text;
}

// 10035 and 10036 are left out, so a socket that merely has to wait is not taken for a dead one.
bool isBrokenConnection(int code)
{
    return code == kInvalidArgument || code == kNotSocket || code == kConnectionAborted || code == kConnectionReset ||
           code == kNotConnected || code == kTimedOut || code == kNetworkReset;
}

// Decided by exclusion: whatever is not 0, 10053 or 10054 counts as the system's doing, so 10052
// and an unknown number give true as well as 10060.
bool isEndedBySystem(int closeCode)
{
    return closeCode != kNoError && closeCode != kConnectionReset && closeCode != kConnectionAborted;
}

}  // namespace net
