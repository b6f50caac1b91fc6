// The test server's handlers: start and stop, sessions coming and going, background failures.
#include "app/TcpSrvForm.h"

#include "app/Exceptions.h"
#include "net/TWSocketServer.h"
#include "server/DateTimeText.h"
#include "server/TTcpSrvClient.h"

#include <QCheckBox>
#include <QLineEdit>

#include <chrono>
#include <memory>

void TTcpSrvForm::chkListenClick()
{
    if (chkListen->isChecked()) {
        WSocketServer1->SetProto("tcp");
        WSocketServer1->SetPort(txtPort->text().toLatin1().toStdString());
        WSocketServer1->SetAddr("0.0.0.0");
        WSocketServer1->ClientClass = [] { return std::make_unique<TTcpSrvClient>(); };
        WSocketServer1->Listen();
        AppendPaneLine("Waiting for clients...", DisplayMemo);
        return;
    }
    for (int i = WSocketServer1->ClientCount() - 1; i >= 0; --i)
        WSocketServer1->Client(i)->Close();
    WSocketServer1->Close();
    AppendPaneLine("Server stopped", DisplayMemo);
}

void TTcpSrvForm::WSocketServer1ClientConnect(TWSocketServer&, TWSocketClient& client, int)
{
    auto& session = static_cast<TTcpSrvClient&>(client);
    AppendPaneLine("Client connecting: " + session.PeerAddr(), DisplayMemo);
    session.LineMode = true;
    session.LineEdit = true;
    session.OnDataAvailable = [this](TWSocketClient& sender, int error) { SessionDataAvailable(sender, error); };
    session.OnBgException = [this](TWSocketClient& sender, const Exception& e, bool& canClose) {
        SessionBgException(sender, e, canClose);
    };
    session.ConnectedAt = std::chrono::system_clock::now();
}

void TTcpSrvForm::WSocketServer1ClientDisconnect(TWSocketServer&, TWSocketClient& client, int)
{
    auto& session = static_cast<TTcpSrvClient&>(client);
    const auto elapsed = std::chrono::system_clock::now() - session.ConnectedAt;
    const auto ms = std::chrono::round<std::chrono::milliseconds>(elapsed).count();
    AppendPaneLine("Client disconnecting: " + session.PeerAddr() + "   Duration: " + server::durationText(ms),
                   DisplayMemo);
}

void TTcpSrvForm::WSocketServer1BgException(TWSocketServer&, const Exception& e, bool& canClose)
{
    AppendPaneLine(std::string("Server exception occured: ") + e.ClassName() + ": " + e.Message(), DisplayMemo);
    canClose = false;
}

void TTcpSrvForm::SessionBgException(TWSocketClient&, const Exception& e, bool& canClose)
{
    AppendPaneLine(std::string("Client exception occured: ") + e.ClassName() + ": " + e.Message(), DisplayMemo);
    canClose = true;
}

void TTcpSrvForm::SessionDataAvailable(TWSocketClient& sender, int)
{
    // Lines are read and dropped until the command protocol is in place.
    static_cast<TTcpSrvClient&>(sender).LastLine = sender.ReceiveStr();
}

void TTcpSrvForm::ExecuteSessionCommand(TTcpSrvClient&) {}
