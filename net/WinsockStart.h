#pragma once
// Winsock must be started once in a process before any other socket call; the Windows twins call
// this first. 0, or the error that kept it from starting.
namespace net {

int startWinsock();

}  // namespace net
