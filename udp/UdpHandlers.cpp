// The handlers of the "UDP" page.
#include "app/TcpSrvForm.h"

#include "net/TNMUDP.h"

void TTcpSrvForm::Button3Click() {}
void TTcpSrvForm::btSendClick() {}
void TTcpSrvForm::NMUDPDataReceived(TNMUDP&, int, const std::string&, int) {}
