#include "net/TWSocket.h"

// Placeholder until the clients' socket lands.
TWSocket::TWSocket(QObject* parent) : QObject(parent) {}
TWSocket::~TWSocket() = default;
void TWSocket::SetProto(std::string_view) {}
void TWSocket::SetAddr(std::string_view) {}
void TWSocket::SetPort(std::string_view) {}
void TWSocket::Connect() { if (OnError && !destroying_) OnError(*this); }
void TWSocket::Close() { state_ = wsClosed; }
void TWSocket::SendStr(std::string_view) { if (OnError && !destroying_) OnError(*this); }
std::string TWSocket::ReceiveStr() { return {}; }
