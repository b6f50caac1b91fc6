/*
 * Maps two separate number spaces, errno values and getaddrinfo() results, onto the program's
 * socket error codes. Errno values go through a table searched from the top; lookup results go
 * through a switch, which falls back on the errno table when the resolver reports a system error.
 */
#include "net/SocketErrno.h"

#include "net/SocketError.h"

#include <cerrno>
#include <netdb.h>

namespace net {
namespace {

// The errno values that stand for each code; a code with several has a row for each.
struct ErrnoEntry {
    int errnoValue;
    int code;
};

// EWOULDBLOCK and EAGAIN are the same number on Linux: a table may hold both rows, where a switch
// would reject the duplicate case. The first matching row wins, so rows sharing an errno must
// agree on the code.
constexpr ErrnoEntry kErrnos[] = {
    {EINTR, 10004},
    {EBADF, 10009},
    {EACCES, 10013},
    {EPERM, 10013},
    {EFAULT, 10014},
    {EINVAL, 10022},
    {EMFILE, 10024},
    {ENFILE, 10024},
    {EWOULDBLOCK, 10035},
    {EAGAIN, 10035},
    {EINPROGRESS, 10036},
    {EALREADY, 10037},
    {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    // Linux reports a write to a connection the peer has reset as EPIPE.
    {EPIPE, 10053},
    {ECONNRESET, 10054},
    {ENOBUFS, 10055},
    {ENOMEM, 10055},
    {EISCONN, 10056},
    {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},
    {ELOOP, 10062},
    {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},
    {EUSERS, 10068},
    {EDQUOT, 10069},
    {ESTALE, 10070},
    {EREMOTE, 10071},
};

}  // namespace

int socketErrorFromErrno(int e)
{
    if (e == 0)
        return kNoError;
    for (const ErrnoEntry& entry : kErrnos) {
        if (entry.errnoValue == e)
            return entry.code;
    }
    return e;
}

int socketErrorFromLookup(int gaiResult, int errnoValue)
{
    switch (gaiResult) {
    case 0: return kNoError;
    case EAI_NONAME: return kHostNotFound;
#ifdef EAI_NODATA
    // EAI_NODATA is an extension that the headers may leave undefined, hence the guard.
    case EAI_NODATA: return kNoData;
#endif
    case EAI_ADDRFAMILY: return kNoData;
    case EAI_AGAIN: return kTryAgain;
    case EAI_FAIL: return kNoRecovery;
    case EAI_MEMORY: return kNoBufferSpace;
    // Only this result makes errno meaningful, so the caller must take errno straight after
    // getaddrinfo(), before another call changes it.
    case EAI_SYSTEM: return socketErrorFromErrno(errnoValue);
    // Results without a case, such as EAI_FAMILY or EAI_SERVICE, count as non-recoverable.
    default: return kNoRecovery;
    }
}

}  // namespace net
