#pragma once
// The TCP client socket of the "TCP" page's two clients: a non-blocking connection driven by
// the Qt event loop, reporting through four notifications and never raising.
#include "net/SocketState.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TWSocket : public QObject {
public:
    using TSessionConnected = std::function<void(TWSocket& sender, std::uint16_t error)>;
    using TDataAvailable = std::function<void(TWSocket& sender, std::uint16_t error)>;
    using TSessionClosed = std::function<void(TWSocket& sender, std::uint16_t error)>;
    using TNotifyEvent = std::function<void(TWSocket& sender)>;

    explicit TWSocket(QObject* parent = nullptr);
    ~TWSocket() override;

    void SetProto(std::string_view value);
    void SetAddr(std::string_view value);
    void SetPort(std::string_view value);
    TSocketState State() const { return state_; }

    void Connect();
    void Close();
    void SendStr(std::string_view data);
    std::string ReceiveStr();

    TSessionConnected OnSessionConnected;
    TDataAvailable OnDataAvailable;
    TSessionClosed OnSessionClosed;
    TNotifyEvent OnError;

    // Set by the owner before destruction begins: from then on no handler is called.
    void MarkDestroying() { destroying_ = true; }

private:
    TSocketState state_ = wsClosed;
    bool destroying_ = false;
};
