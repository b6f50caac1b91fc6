#include "net/TWSocketServer.h"

#include "base/CatchFailures.h"
#include "net/PortText.h"
#include "net/Resolve.h"
#include "net/ServerEndpoint.h"
#include "net/SocketError.h"
#include "net/SysSocket.h"

#include <QTimer>


namespace {
// Connections the system completes before we take them. A listen queue of 5 looked enough when
// accepting takes every waiting connection at each wake-up, but the system completes handshakes
// between two wake-ups too: boards that power up together connect within a millisecond, and once
// the queue is full Linux answers the rest with syn cookies, so those peers believe themselves
// connected while their last handshake segment is dropped. One that waits for the banner then
// waits for ever; one that speaks is taken only when a retransmission finds room, seconds later.
// Room for a rack of boards at once (250 and more); the system may cut it to its own ceiling
// (net.core.somaxconn on Linux, 4096 by default).
constexpr int kListenQueue = 1024;
// Taken at one wake-up at most: the listening socket stays ready while more wait, so the rest are
// taken at the next one (Linux's watch is level-triggered, and on Windows each accept asks for a
// new FD_ACCEPT while connections still wait), after the sessions' own reads have had their turn.
constexpr int kAcceptsPerWakeUp = 64;
// Out of descriptors, a pending connection cannot be taken and keeps the socket readable;
// accepting pauses this long instead of spinning.
constexpr int kAcceptPauseMs = 100;
}  // namespace

TWSocketServer::TWSocketServer(QObject* parent) : QObject(parent) {}

TWSocketServer::~TWSocketServer()
{
    destroying_ = true;
    // Sessions close their connections as they go; nobody is told.
    clients_.clear();
    closeListeningSocket();
}

void TWSocketServer::setSetting(std::string& setting, std::string_view value, const char* name)
{
    if (!net::assignSetting(setting, value, state_ == wsClosed))
        throw ESocketException(std::string("Cannot change ") + name + " if not closed");
}

void TWSocketServer::SetProto(std::string_view value) { setSetting(proto_, value, "Proto"); }
void TWSocketServer::SetPort(std::string_view value) { setSetting(port_, value, "Port"); }
void TWSocketServer::SetAddr(std::string_view value) { setSetting(addr_, value, "Addr"); }

void TWSocketServer::SetSessionKeepAlive(bool on)
{
    if (keepAlive_.setOn(on))
        applyKeepAliveToSessions();
}

void TWSocketServer::SetSessionKeepAliveTimes(const net::KeepAliveTimes& times)
{
    if (keepAlive_.setTimes(times))
        applyKeepAliveToSessions();
}

void TWSocketServer::applyKeepAliveToSessions()
{
    const std::optional<net::KeepAliveTimes> wanted = keepAlive_.wanted();
    int refused = 0;
    for (int i = 0; i < ClientCount(); ++i) {
        const int code = Client(i)->SetKeepAlive(wanted);
        refused = refused != 0 ? refused : code;
    }
    if (refused != 0)
        reportKeepAliveRefused(refused);
}

void TWSocketServer::reportKeepAliveRefused(int code)
{
    // Not the server's failure: its sessions go on with the system's own keep-alive, and it keeps
    // listening whatever the handler answers.
    if (!destroying_)
        offerToBackgroundHandler(OnBgException, *this, ESocketException(net::socketErrorMessage(code, "SetKeepAlive")));
}

void TWSocketServer::Listen()
{
    if (state_ != wsClosed)
        throw ESocketException(net::socketErrorMessage(net::kInvalidArgument, "listen: socket is already listening"));
    if (proto_ != "tcp")
        throw ESocketException("listen: unsupported protocol '" + proto_ + "'");
    const net::ServerEndpoint local =
        net::resolveServerEndpoint(port_, addr_, net::NameLookups{net::lookupTcpService, net::lookupHost, net::interfaceIndex});
    if (!local.endpoint)
        throw ESocketException(local.failure);

    // Any local address takes both families on one socket where the system has IPv6, and IPv4
    // alone, as before, where it has none.
    net::SocketHandle fd = net::kNoSocket;
    if (local.endpoint->address == net::IpAddress{})
        fd = listenOnBothFamilies(local.endpoint->port);
    if (fd == net::kNoSocket)
        fd = listenOn(*local.endpoint);

    fd_ = fd;
    const net::SysResult bound = net::localPort(fd_);
    listeningPort_ = bound.ok() ? static_cast<std::uint16_t>(bound.value) : local.endpoint->port;
    acceptWatch_ = std::make_unique<net::SocketWatch>(fd_, static_cast<net::SocketEvents&>(*this));
    state_ = wsListening;
    acceptFailing_ = false;
    acceptFailures_ = 0;
}

net::SocketHandle TWSocketServer::listenOn(const net::IpEndpoint& local)
{
    const net::SysResult opened = net::openSocket(net::SocketKind::Stream, local.address.family());
    if (!opened.ok())
        throw ESocketException(net::socketErrorMessage(opened.error, "socket"));
    const auto fd = static_cast<net::SocketHandle>(opened.value);
    bindAndListen(fd, local);
    return fd;
}

net::SocketHandle TWSocketServer::listenOnBothFamilies(std::uint16_t port)
{
    const net::SysResult opened = net::openSocket(net::SocketKind::Stream, net::AddressFamily::Ipv6);
    if (!opened.ok())
        return net::kNoSocket;
    const auto fd = static_cast<net::SocketHandle>(opened.value);
    if (net::setIpv6Only(fd, false) != 0) {
        net::closeSocket(fd);
        return net::kNoSocket;
    }
    // A system whose IPv6 cannot be bound to at all is one without IPv6; any other failure is
    // the port's, and is told as it always was.
    const int refused = bindAndListen(fd, {net::IpAddress::ipv6({}), port}, true);
    if (refused != 0) {
        net::closeSocket(fd);
        return net::kNoSocket;
    }
    return fd;
}

int TWSocketServer::bindAndListen(net::SocketHandle fd, const net::IpEndpoint& local, bool familyMayBeMissing)
{
    // Without address reuse, a port we stopped listening on stays taken for a minute; another
    // listener on the port is still refused.
    net::setReuseAddress(fd, true);
    auto fail = [fd](int code, const char* operation) {
        net::closeSocket(fd);
        throw ESocketException(net::socketErrorMessage(code, operation));
    };
    if (int e = net::bindTo(fd, local)) {
        if (familyMayBeMissing && (e == net::kAddressFamilyNotSupported || e == net::kAddressNotAvailable))
            return e;
        fail(e, "Bind");
    }
    if (int e = net::listenOn(fd, kListenQueue))
        fail(e, "Listen");
    return 0;
}

void TWSocketServer::Close()
{
    closeListeningSocket();
    port_.clear();
    addr_.clear();
    proto_ = "tcp";
}

void TWSocketServer::closeListeningSocket()
{
    acceptWatch_.reset();
    if (fd_ >= 0) {
        net::closeSocket(fd_);
        fd_ = net::kNoSocket;
    }
    state_ = wsClosed;
    listeningPort_ = 0;
}

void TWSocketServer::onAcceptable()
{
    if (destroying_ || state_ != wsListening)
        return;
    for (int i = 0; i < kAcceptsPerWakeUp && state_ == wsListening; ++i) {
        const net::AcceptResult accepted = net::acceptOne(fd_);
        if (accepted.error == net::kWouldBlock)
            return;
        if (accepted.error != 0) {
            if (accepted.error == net::kTooManyOpenFiles || accepted.error == net::kNoBufferSpace) {
                pauseAccepting(accepted.error);
                return;
            }
            continue;  // an accept that carries an error is ignored
        }
        acceptFailing_ = false;
        // Each on its own: a failure in one accept sequence leaves the others to be taken.
        net::runAsEvent(*this, [&] { acceptConnection(accepted.fd, accepted.peer); });
    }
}

void TWSocketServer::pauseAccepting(int error)
{
    ++acceptFailures_;
    // The connection waits in the listen queue; accepting goes on a moment later, and the user
    // hears of it once for each run of such failures, not once for every try.
    acceptWatch_->setReadEnabled(false);
    QTimer::singleShot(kAcceptPauseMs, this, [this] {
        if (acceptWatch_ && state_ == wsListening)
            acceptWatch_->setReadEnabled(true);
    });
    if (acceptFailing_)
        return;
    acceptFailing_ = true;
    // The server's exception road, which keeps it listening when its handler says so.
    onBackgroundFailure(ESocketException(net::socketErrorMessage(error, "Accept")));
}

void TWSocketServer::acceptConnection(net::SocketHandle fd, const net::IpEndpoint& peer)
{
    std::unique_ptr<TWSocketClient> owned = ClientClass ? ClientClass() : std::make_unique<TWSocketClient>();
    owned->Banner = Banner;
    // Listed once it holds the connection: a session that could not take it closes it as it goes.
    owned->Accept(fd, peer, *this);
    TWSocketClient* client = clients_.add(std::move(owned));
    if (MaxClients > 0 && ClientCount() > MaxClients) {
        if (!BannerToBusy.empty())
            client->SendStr(BannerToBusy + "\r\n");
        client->Close();
        return;
    }
    // A session the user never asked keep-alives for is left as the system made it.
    if (keepAlive_.on()) {
        if (const int refused = client->SetKeepAlive(keepAlive_.wanted()))
            reportKeepAliveRefused(refused);
    }
    if (OnClientConnect)
        OnClientConnect(*this, *client, 0);
    if (clients_.contains(client) && client->State() == wsConnected && !client->Banner.empty()) {
        client->SendStr(client->Banner + "\r\n");
        // Said once: a greeted session keeps no copy, as thousands of them may wait.
        std::string().swap(client->Banner);
    }
}

void TWSocketServer::sessionReceived(TWSocketClient& session, std::string_view bytes)
{
    if (OnClientReceived && !destroying_)
        OnClientReceived(*this, session, bytes);
}

void TWSocketServer::sessionDrained(TWSocketClient& session, bool fromEventLoop)
{
    if (fromEventLoop) {
        if (OnClientDataSent && !destroying_)
            OnClientDataSent(*this, session);
        return;
    }
    // Told after the send that found the room, as the event loop would have told it.
    net::postToOwner(this, *this, [this, client = &session] {
        if (!destroying_ && clients_.contains(client) && client->State() == wsConnected && client->SendQueueBytes() == 0 &&
            OnClientDataSent)
            OnClientDataSent(*this, *client);
    });
}

void TWSocketServer::postDisconnect(TWSocketClient* client)
{
    net::postToOwner(this, *this, [this, client] {
        if (!destroying_)
            handleDisconnect(client);
    });
}

void TWSocketServer::handleDisconnect(TWSocketClient* client)
{
    if (!clients_.contains(client))
        return;
    // The session is freed whatever the handler does, and stays listed while it runs.
    struct FreeAfterwards {
        OrderedOwnerList<TWSocketClient>& list;
        TWSocketClient* client;
        ~FreeAfterwards() { list.take(client); }
    } freeAfterwards{clients_, client};
    if (OnClientDisconnect)
        OnClientDisconnect(*this, *client, client->EndError());
}

void TWSocketServer::onBackgroundFailure(const Exception& e) noexcept
{
    if (!destroying_ && offerToBackgroundHandler(OnBgException, *this, e))
        closeListeningSocket();
}
