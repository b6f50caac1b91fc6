#pragma once
// The translation of Linux's errno values into the program's socket error codes
// (net/SocketError.h), for the Linux twins of the system calls. Windows needs none: Winsock's
// codes are the program's.
namespace net {

// The code for a system errno value; an errno with no counterpart is returned unchanged,
// which reads as "Not a WinSock error".
int socketErrorFromErrno(int errnoValue);

// The code for a getaddrinfo() result.
int socketErrorFromLookup(int gaiResult, int errnoValue);

}  // namespace net
