// The handlers of "Client 1" and "Client 2": each hands its event to its client's panel.
#include "app/TcpSrvForm.h"

#include "clients/ClientPanel.h"

namespace {

// A panel is built for one event and destroyed when the handler's statement ends, so what must
// outlast the event lives in the controls, and deferred work must not capture the panel. The
// braces follow the order of ClientPanel::Controls; the three text fields share a type, so
// swapping two would still compile.
clients::ClientPanel client1(TTcpSrvForm& form)
{
    return {{form.txtIPC1, form.txtPortC1, form.txtSend1, form.mClient1, form.chkC1, form.sC1, form.sendField1}, "Client 1"};
}

clients::ClientPanel client2(TTcpSrvForm& form)
{
    return {{form.txtIPC2, form.txtPortC2, form.txtSend2, form.mClient2, form.chkC2, form.sC2, form.sendField2}, "Client 2"};
}

}  // namespace

void TTcpSrvForm::chkC1Click() { client1(*this).boxChanged(); }
// The key goes by reference because the panel zeroes a Return to keep it from the field.
void TTcpSrvForm::txtSend1KeyPress(char& key) { client1(*this).keyPressed(key); }
void TTcpSrvForm::sC1SessionConnected(TWSocket&, std::uint16_t error) { client1(*this).sessionConnected(error); }
void TTcpSrvForm::sC1DataAvailable(TWSocket&, std::uint16_t) { client1(*this).dataAvailable(); }
// Unticking a ticked box here runs chkC1Click nested, on a second panel over the same controls.
void TTcpSrvForm::sC1SessionClosed(TWSocket&, std::uint16_t) { client1(*this).sessionClosed(); }
void TTcpSrvForm::sC1Error(TWSocket&) { client1(*this).failed(); }
void TTcpSrvForm::sC1DataSent(TWSocket&) { client1(*this).dataTaken(); }

void TTcpSrvForm::chkC2Click() { client2(*this).boxChanged(); }
void TTcpSrvForm::txtSend2KeyPress(char& key) { client2(*this).keyPressed(key); }
void TTcpSrvForm::sC2SessionConnected(TWSocket&, std::uint16_t error) { client2(*this).sessionConnected(error); }
void TTcpSrvForm::sC2DataAvailable(TWSocket&, std::uint16_t) { client2(*this).dataAvailable(); }
void TTcpSrvForm::sC2SessionClosed(TWSocket&, std::uint16_t) { client2(*this).sessionClosed(); }
void TTcpSrvForm::sC2Error(TWSocket&) { client2(*this).failed(); }
void TTcpSrvForm::sC2DataSent(TWSocket&) { client2(*this).dataTaken(); }
