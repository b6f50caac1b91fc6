#pragma once
// The listening TCP server: accepts any number of connections into session objects, greets
// each with a banner and reports sessions' ends through posted disconnect notifications.
#include "base/Exceptions.h"
#include "net/KeepAliveChoice.h"
#include "net/OrderedOwnerList.h"
#include "net/SocketState.h"
#include "net/SocketWatch.h"
#include "net/TWSocketClient.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TWSocketServer : public QObject, private net::SocketEvents, private SessionOwner {
public:
    using TWSocketClientConnectEvent = std::function<void(TWSocketServer& sender, TWSocketClient& client, int error)>;
    using TClientReceivedEvent = std::function<void(TWSocketServer& sender, TWSocketClient& client, std::string_view bytes)>;
    using TClientNotifyEvent = std::function<void(TWSocketServer& sender, TWSocketClient& client)>;
    using TBgExceptionEvent = std::function<void(TWSocketServer& sender, const Exception& e, bool& canClose)>;
    using TClientClass = std::function<std::unique_ptr<TWSocketClient>()>;

    explicit TWSocketServer(QObject* parent = nullptr);
    ~TWSocketServer() override;

    // Trimmed of blanks and control characters; a different value is refused unless closed.
    const std::string& Proto() const { return proto_; }
    const std::string& Port() const { return port_; }
    const std::string& Addr() const { return addr_; }
    void SetProto(std::string_view value);
    void SetPort(std::string_view value);
    void SetAddr(std::string_view value);

    std::string Banner;
    std::string BannerToBusy;
    int MaxClients = 0;  // 0: no limit
    TClientClass ClientClass;
    TWSocketClientConnectEvent OnClientConnect;
    TWSocketClientConnectEvent OnClientDisconnect;
    TBgExceptionEvent OnBgException;
    // Every read of a session as it came, before its line framing.
    TClientReceivedEvent OnClientReceived;
    // A session's connection has taken every queued byte, after it had to wait for room: from the
    // event loop, also when a later send was the one that found the room.
    TClientNotifyEvent OnClientDataSent;

    // Keep-alive probes with the times of SetSessionKeepAliveTimes (net::kBoardKeepAlive unless
    // changed) on each session at accept, and at once on every session held; off, the system's own
    // keep-alive, as the session had it at accept. A session the probes find dead is told to
    // OnClientDisconnect with the error 10060 (the session's EndError()). Times the system refuses
    // go to OnBgException, once per change or accept; the sessions and listening go on.
    void SetSessionKeepAlive(bool on);
    bool SessionKeepAlive() const { return keepAlive_.on(); }
    void SetSessionKeepAliveTimes(const net::KeepAliveTimes& times);

    TSocketState State() const { return state_; }
    // The port actually listened on (useful when the text asked for 0).
    std::uint16_t ListeningPort() const { return listeningPort_; }

    // Resolves, binds and listens, synchronously. Raises ESocketException on failure.
    void Listen();
    // Stops listening; sessions stay open. Port and Addr become unassigned.
    void Close();

    int ClientCount() const { return static_cast<int>(clients_.size()); }
    // Accepts that failed for want of descriptors or memory, since listening began.
    unsigned long AcceptFailures() const { return acceptFailures_; }
    TWSocketClient* Client(int index) const { return clients_.at(static_cast<std::size_t>(index)); }

private:
    void onReadable() override { onAcceptable(); }
    void onWritable() override {}
    void onAcceptable();
    void acceptConnection(net::SocketHandle fd, const net::IpEndpoint& peer);
    net::SocketHandle listenOn(const net::IpEndpoint& local);
    // A socket of both families at the port, or none where the system has no IPv6.
    net::SocketHandle listenOnBothFamilies(std::uint16_t port);
    // Raises the failure as the start always told it; returns it only where the family may be
    // missing from the system and the failure says so.
    int bindAndListen(net::SocketHandle fd, const net::IpEndpoint& local, bool familyMayBeMissing = false);
    void pauseAccepting(int error);
    void sessionClosing(TWSocketClient& session) override { postDisconnect(&session); }
    void sessionReceived(TWSocketClient& session, std::string_view bytes) override;
    void sessionDrained(TWSocketClient& session, bool fromEventLoop) override;
    void postDisconnect(TWSocketClient* client);
    void handleDisconnect(TWSocketClient* client);
    void onBackgroundFailure(const Exception& e) noexcept override;
    void setSetting(std::string& setting, std::string_view value, const char* name);
    void closeListeningSocket();
    void applyKeepAliveToSessions();
    void reportKeepAliveRefused(int code);

    std::string proto_ = "tcp";
    std::string port_;
    std::string addr_;
    net::KeepAliveChoice keepAlive_;
    net::SocketHandle fd_ = net::kNoSocket;
    std::uint16_t listeningPort_ = 0;
    TSocketState state_ = wsClosed;
    std::unique_ptr<net::SocketWatch> acceptWatch_;
    OrderedOwnerList<TWSocketClient> clients_;
    bool destroying_ = false;
    bool acceptFailing_ = false;
    unsigned long acceptFailures_ = 0;
};
