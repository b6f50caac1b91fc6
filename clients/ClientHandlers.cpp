// The handlers of "Client 1" and "Client 2".
#include "app/TcpSrvForm.h"

#include "net/TWSocket.h"

void TTcpSrvForm::chkC1Click() {}
void TTcpSrvForm::txtSend1KeyPress(char&) {}
void TTcpSrvForm::sC1SessionConnected(TWSocket&, std::uint16_t) {}
void TTcpSrvForm::sC1DataAvailable(TWSocket&, std::uint16_t) {}
void TTcpSrvForm::sC1SessionClosed(TWSocket&, std::uint16_t) {}
void TTcpSrvForm::sC1Error(TWSocket&) {}
void TTcpSrvForm::chkC2Click() {}
void TTcpSrvForm::txtSend2KeyPress(char&) {}
void TTcpSrvForm::sC2SessionConnected(TWSocket&, std::uint16_t) {}
void TTcpSrvForm::sC2DataAvailable(TWSocket&, std::uint16_t) {}
void TTcpSrvForm::sC2SessionClosed(TWSocket&, std::uint16_t) {}
void TTcpSrvForm::sC2Error(TWSocket&) {}
