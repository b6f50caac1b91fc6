#pragma once
// Socket error codes. The program speaks the classic socket error numbers (10035 for
// "would block", 10048 for "address in use"...), because its messages print them: Winsock's
// own, and on Linux the system's errno values translated into them where each system call is
// made (net/SocketErrno.h).
#include <string>
#include <string_view>

namespace net {

enum SocketErrorCode : int {
    kNoError = 0,
    kInterrupted = 10004,
    kBadFile = 10009,
    kAccessDenied = 10013,
    kBadAddress = 10014,
    kInvalidArgument = 10022,
    kTooManyOpenFiles = 10024,
    kWouldBlock = 10035,
    kInProgress = 10036,
    kAlreadyInProgress = 10037,
    kNotSocket = 10038,
    kMessageTooLong = 10040,
    kOperationNotSupported = 10045,
    kAddressFamilyNotSupported = 10047,
    kAddressInUse = 10048,
    kAddressNotAvailable = 10049,
    kNetworkUnreachable = 10051,
    kNetworkReset = 10052,
    kConnectionAborted = 10053,
    kConnectionReset = 10054,
    kNoBufferSpace = 10055,
    kNotConnected = 10057,
    kTimedOut = 10060,
    kConnectionRefused = 10061,
    kHostUnreachable = 10065,
    kHostNotFound = 11001,
    kTryAgain = 11002,
    kNoRecovery = 11003,
    kNoData = 11004,
};

// "Address already in use" for 10048, ...; "Not a WinSock error" for an unknown code.
std::string socketErrorDescription(int code);

// Why something failed, as a line below the fixed one of a pane or an error box: the
// description in lower case and the code, "connection refused (10061)"; for the lookup codes
// what they mean to whoever typed the name, "no address for this name (11001)".
std::string socketErrorReason(int code);

// "Error <code> in function <operation>" CR LF "<description>".
std::string socketErrorMessage(int code, std::string_view operation);

// Codes that mean the connection is gone: invalid socket, aborted, reset, not connected, and
// given up by the system (timed out, or Winsock's end of a connection its keep-alive found dead).
bool isBrokenConnection(int code);

// Whether a connection's close code tells of an end that no peer chose: the system gave up on it
// (unanswered keep-alive probes or retransmissions: 10060). A peer's orderly end (0) and its
// reset (10054; 10053 where it came after the peer's FIN, as Linux tells it) are no failure: the
// window's own server and many boards end every session with a reset.
bool isEndedBySystem(int closeCode);

}  // namespace net
