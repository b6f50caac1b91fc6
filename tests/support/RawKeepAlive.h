#pragma once
// A socket's keep-alive as the system reports it to the test itself (never through the program's
// socket layer), and a loopback peer made deaf, so that keep-alive probes go unanswered.
#include "support/RawSocket.h"

#ifndef _WIN32
#include <linux/filter.h>
#endif

#include <string>

namespace testsupport {

#ifdef _WIN32
// The option names of Windows 10 1709 and later (ws2ipdef.h), which MinGW's headers lack.
inline constexpr int kRawKeepIdle = 3;
inline constexpr int kRawKeepInterval = 17;
inline constexpr int kRawKeepCount = 16;
#else
inline constexpr int kRawKeepIdle = TCP_KEEPIDLE;
inline constexpr int kRawKeepInterval = TCP_KEEPINTVL;
inline constexpr int kRawKeepCount = TCP_KEEPCNT;
#endif

inline bool rawIntOption(RawSocket s, int level, int name, int& value)
{
    // Zeroed first: Winsock writes a single byte for SO_KEEPALIVE.
    value = 0;
    RawLength length = sizeof value;
    return ::getsockopt(native(s), level, name, reinterpret_cast<char*>(&value), &length) == 0;
}

// How a keep-alive of these times reads in rawKeepAlive(): "on 5/1/3", "off 7200/75/9"; only "on"
// or "off" where the system does not tell the times (wine 8 refuses to, 10042).
inline std::string keepAliveText(bool on, int idle, int interval, int probes, bool timesTold)
{
    std::string text = on ? "on" : "off";
    if (timesTold)
        text += " " + std::to_string(idle) + "/" + std::to_string(interval) + "/" + std::to_string(probes);
    return text;
}

// The keep-alive of that socket as its system reports it, in keepAliveText's form.
inline std::string rawKeepAlive(RawSocket s)
{
    int on = 0, idle = 0, interval = 0, probes = 0;
    if (!rawIntOption(s, SOL_SOCKET, SO_KEEPALIVE, on))
        return "unknown";
    const bool timesTold = rawIntOption(s, IPPROTO_TCP, kRawKeepIdle, idle) &&
                           rawIntOption(s, IPPROTO_TCP, kRawKeepInterval, interval) &&
                           rawIntOption(s, IPPROTO_TCP, kRawKeepCount, probes);
    return keepAliveText(on != 0, idle, interval, probes, timesTold);
}

// Whether this system tells a socket's keep-alive times.
inline bool keepAliveTimesTold()
{
    const RawSocket s = rawOpen(SOCK_STREAM, false);
    int idle = 0;
    const bool told = s != kNoRawSocket && rawIntOption(s, IPPROTO_TCP, kRawKeepIdle, idle);
    if (s != kNoRawSocket)
        rawClose(s);
    return told;
}

// The times a TCP socket has from the system before anyone sets them: those of a fresh socket of
// the test's own, "on" or "off" as asked.
inline std::string systemKeepAlive(bool on)
{
    const RawSocket s = rawOpen(SOCK_STREAM, false);
    int idle = 0, interval = 0, probes = 0;
    const bool timesTold = rawIntOption(s, IPPROTO_TCP, kRawKeepIdle, idle) &&
                           rawIntOption(s, IPPROTO_TCP, kRawKeepInterval, interval) &&
                           rawIntOption(s, IPPROTO_TCP, kRawKeepCount, probes);
    rawClose(s);
    return keepAliveText(on, idle, interval, probes, timesTold);
}

#ifndef _WIN32
// Makes the connection deaf without any privilege: a socket filter that drops every segment,
// which TCP runs before it processes one, so the far end's keep-alive probes go unanswered and
// its system ends the connection as it would for a board whose power was pulled.
inline bool rawSilence(RawSocket s)
{
    sock_filter dropAll[] = {{BPF_RET | BPF_K, 0, 0, 0}};
    const sock_fprog program{1, dropAll};
    return ::setsockopt(native(s), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}
#endif

}  // namespace testsupport
