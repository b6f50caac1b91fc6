// The handlers of "Client 1" and "Client 2": each hands its event to its client's panel.
#include "app/TcpSrvForm.h"

#include "clients/ClientPanel.h"

#include <memory>

// Has to run before any handler below, since they use client1_ and client2_ unchecked. The
// controls and forwardingTimers_ must exist by then: the panel's constructor already dereferences
// the timers, counter label, socket and options button.
void TTcpSrvForm::prepareClients()
{
    // The initialisers are matched to the fields of Controls by position, so their order matters.
    // Both panels borrow the one scheduler through a plain pointer, so it has to outlive them.
    client1_ = std::make_unique<clients::ClientPanel>(
        clients::ClientPanel::Controls{txtIPC1, txtPortC1, txtSend1, mClient1, chkC1, sC1, sendField1, btOptionsC1,
                                       lblCountersC1, forwardingTimers_.get()},
        "Client 1");
    client2_ = std::make_unique<clients::ClientPanel>(
        clients::ClientPanel::Controls{txtIPC2, txtPortC2, txtSend2, mClient2, chkC2, sC2, sendField2, btOptionsC2,
                                       lblCountersC2, forwardingTimers_.get()},
        "Client 2");
}

void TTcpSrvForm::chkC1Click() { client1_->boxChanged(); }
// The key goes on by reference because the panel sets a Return to 0, which keeps it out of the
// field.
void TTcpSrvForm::txtSend1KeyPress(char& key) { client1_->keyPressed(key); }
// Also called for a connect that failed, with a nonzero error, so the panel decides which it was.
void TTcpSrvForm::sC1SessionConnected(TWSocket&, std::uint16_t error) { client1_->sessionConnected(error); }
void TTcpSrvForm::sC1DataAvailable(TWSocket&, std::uint16_t) { client1_->dataAvailable(); }
void TTcpSrvForm::sC1SessionClosed(TWSocket&, std::uint16_t error) { client1_->sessionClosed(error); }
void TTcpSrvForm::sC1Error(TWSocket&) { client1_->failed(); }
void TTcpSrvForm::sC1DataSent(TWSocket&) { client1_->dataTaken(); }

void TTcpSrvForm::chkC2Click() { client2_->boxChanged(); }
void TTcpSrvForm::txtSend2KeyPress(char& key) { client2_->keyPressed(key); }
void TTcpSrvForm::sC2SessionConnected(TWSocket&, std::uint16_t error) { client2_->sessionConnected(error); }
void TTcpSrvForm::sC2DataAvailable(TWSocket&, std::uint16_t) { client2_->dataAvailable(); }
void TTcpSrvForm::sC2SessionClosed(TWSocket&, std::uint16_t error) { client2_->sessionClosed(error); }
void TTcpSrvForm::sC2Error(TWSocket&) { client2_->failed(); }
void TTcpSrvForm::sC2DataSent(TWSocket&) { client2_->dataTaken(); }
