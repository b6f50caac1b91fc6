#pragma once
// The UDP component of the "UDP" page: one datagram socket driven by the Qt event loop.
#include <QObject>

#include <functional>
#include <string>

class TNMUDP : public QObject {
public:
    using TOnReceive = std::function<void(TNMUDP& sender, int NumberBytes, const std::string& FromIP, int Port)>;

    explicit TNMUDP(QObject* parent = nullptr);
    ~TNMUDP() override;

    // Opens the socket and binds it to the port the system chooses; called once the window is built.
    void Open();

    int LocalPort() const { return localPort_; }
    void SetLocalPort(int port);
    std::string RemoteHost;
    int RemotePort = 0;

    void SendBuffer(const char* buffer, int length);
    // The datagram last received; length is set to its size.
    void ReadBuffer(char* buffer, int& length);

    TOnReceive OnDataReceived;

    // Set by the owner before destruction begins: from then on no handler is called.
    void MarkDestroying() { destroying_ = true; }

private:
    int localPort_ = 0;
    bool destroying_ = false;
};
