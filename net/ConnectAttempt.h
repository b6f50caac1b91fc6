#pragma once
// One socket of a client's connection race: opened for its address's family, set up as the
// client's sockets always were, and connecting without waiting. Its owner hears when the attempt
// has ended; the socket of one that connected is handed over whole, its watch with it.
#include "base/Exceptions.h"
#include "net/Endpoint.h"
#include "net/KeepAliveSwitch.h"
#include "net/SocketWatch.h"

#include <memory>
#include <optional>

namespace net {

class ConnectAttempt final : private SocketEvents {
public:
    class Owner {
    public:
        // Connected or not (outcome()); the owner may end the attempt right there.
        virtual void attemptEnded(ConnectAttempt& attempt) = 0;
        // What escaped the owner while it handled that.
        virtual void attemptFailure(const Exception& e) noexcept = 0;

    protected:
        ~Owner() = default;
    };

    explicit ConnectAttempt(Owner& owner) : owner_(owner) {}
    // A socket not handed over is closed: the peer of one that connected meanwhile sees a reset.
    ~ConnectAttempt();
    ConnectAttempt(const ConnectAttempt&) = delete;
    ConnectAttempt& operator=(const ConnectAttempt&) = delete;

    // Opens, sets up and starts connecting, with these keep-alive times where there are any (the
    // system's own otherwise). False when the attempt could not begin; a socket made by then is
    // kept, for takeSocket().
    bool begin(const IpEndpoint& remote, const std::optional<KeepAliveTimes>& keepAlive = std::nullopt);
    // Why begin() failed: the system's code.
    int beginFailure() const { return beginFailure_; }
    // Why the keep-alive times asked of begin() could not be set: the system's code. The attempt
    // goes on with the system's own keep-alive.
    int keepAliveFailure() const { return keepAliveFailure_; }
    // The times on the socket while the attempt goes on, or back to the system's own; 0 or the
    // system's code.
    int applyKeepAlive(const std::optional<KeepAliveTimes>& keepAlive);
    // What the socket's keep-alive was from the system, for whoever takes the socket.
    const KeepAliveSwitch& keepAlive() const { return keepAlive_; }
    // For an attempt that has ended: 0 when connected, else the system's reason.
    int outcome() const;
    // The socket, now the caller's, and its watch (none where it could not be watched), with
    // `events` hearing of it from now on.
    SocketHandle takeSocket(std::unique_ptr<SocketWatch>& watch, SocketEvents& events);

private:
    void onWritable() override;
    void onReadable() override {}
    void onBackgroundFailure(const Exception& e) noexcept override;

    Owner& owner_;
    SocketHandle fd_ = kNoSocket;
    std::unique_ptr<SocketWatch> watch_;
    int beginFailure_ = 0;
    KeepAliveSwitch keepAlive_;
    int keepAliveFailure_ = 0;
};

}  // namespace net
