#include "net/TNMUDP.h"

// Placeholder until the UDP endpoint lands.
TNMUDP::TNMUDP(QObject* parent) : QObject(parent) {}
TNMUDP::~TNMUDP() = default;
void TNMUDP::Open() {}
void TNMUDP::SetLocalPort(int port) { localPort_ = port; }
void TNMUDP::SendBuffer(const char*, int) {}
void TNMUDP::ReadBuffer(char*, int& length) { length = 0; }
