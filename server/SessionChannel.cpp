#include "server/SessionChannel.h"

#include "base/CatchFailures.h"
#include "net/TWSocketClient.h"
#include "net/TWSocketServer.h"
#include "panes/LogPane.h"
#include "server/PeerText.h"
#include "server/ServerSendLines.h"

#include <algorithm>

namespace server {
namespace {

// The system tells nothing when a connection stops taking bytes: how often the receivers of a
// send are looked at while some of them hold bytes.
constexpr int kLookMs = 20;
constexpr const char* kSessionEnded = "the session ended";
constexpr const char* kAllEnded = "the connection ended";
constexpr const char* kEveryoneEnded = "every session ended";

std::string peerOf(const TWSocketClient& session)
{
    return peerText(session.PeerAddr(), session.PeerPort());
}

// Writes the bytes to the session at once; false, with why, when it has ended or cannot take them.
bool writeTo(TWSocketClient& session, std::string_view bytes, std::string& why)
{
    if (session.State() != wsConnected) {
        why = kSessionEnded;
        return false;
    }
    // One session's failure is its own: the send goes on to the others.
    bool failed = false;
    catchFailures([&] { session.SendNow(bytes); },
                  [&](const Exception& e) {
                      failed = true;
                      why = e.Message();
                  });
    if (!failed && session.State() != wsConnected) {
        why = kSessionEnded;
        failed = true;
    }
    return !failed;
}

}  // namespace

SessionChannel::SessionChannel(TWSocketServer& server, panes::LogPane& pane, Hooks hooks, QObject* parent)
    : QObject(parent), server_(server), pane_(pane), hooks_(std::move(hooks))
{
    lookTimer_.setInterval(kLookMs);
    connect(&lookTimer_, &QTimer::timeout, this, [this] { look(); });
}

SessionChannel::~SessionChannel() = default;

std::vector<TWSocketClient*> SessionChannel::chosenSessions(std::string* why) const
{
    const Recipients to = hooks_.chosen ? hooks_.chosen() : Recipients{};
    std::vector<TWSocketClient*> sessions;
    if (to.all) {
        for (int i = 0; i < server_.ClientCount(); ++i) {
            TWSocketClient* session = server_.Client(i);
            if (session->State() == wsConnected)
                sessions.push_back(session);
        }
    } else if (to.session != nullptr && to.session->State() == wsConnected) {
        sessions.push_back(to.session);
    }
    if (sessions.empty() && why != nullptr)
        *why = to.all ? noReceiverText({}) : noReceiverText(to.session != nullptr ? peerOf(*to.session) : to.gone);
    return sessions;
}

bool SessionChannel::sendTyped(std::string_view bytes, std::string_view shown)
{
    std::string why;
    const std::vector<TWSocketClient*> sessions = chosenSessions(&why);
    const bool all = !hooks_.chosen || hooks_.chosen().all;
    std::size_t took = 0;
    std::string to;
    for (TWSocketClient* session : sessions) {
        if (wouldPassBound(*session, bytes.size())) {
            report(droppedLine(peerOf(*session), mostQueued_, 0));
            session->Close();
            continue;
        }
        std::string failed;
        if (!writeTo(*session, bytes, failed))
            continue;
        ++took;
        to = peerOf(*session);
    }
    if (took == 0) {
        report(notSentLine(why.empty() ? noReceiverText({}) : why));
        return false;
    }
    if (all)
        to = sessionCountText(took);
    const std::size_t whose = writeSentLogLine(line_, to, shown);
    const std::string_view line = line_;
    pane_.appendEntry(panes::PaneEntry{line, true, line.substr(0, whose), shown}, true);
    return true;
}

void SessionChannel::pin()
{
    receivers_.clear();
    const auto now = clock_();
    for (TWSocketClient* session : chosenSessions(nullptr))
        receivers_.push_back({session, session->BytesHanded(), session->BytesWritten(), now});
}

void SessionChannel::runBegins(Run run)
{
    run_ = run;
    pin();
    handed_ = 0;
    began_ = receivers_.size();
    fileWhole_ = false;
    lastLeft_ = {};
    leftReached_.clear();
    leftWithAll_.clear();
    stalledSeen_ = 0;
    answersHeld_.clear();
    if (receivers_.empty())
        return;
    if (run == Run::File) {
        for (const Receiver& r : receivers_)
            answersHeld_.emplace(r.session, false);
    }
    const bool all = !hooks_.chosen || hooks_.chosen().all;
    report(runBeginsLine(run == Run::File, all ? sessionCountText(receivers_.size()) : peerOf(*receivers_[0].session)));
}

void SessionChannel::fileHandedWhole()
{
    // Every session has the whole file queued or taken: an answer now goes after it.
    answersHeld_.clear();
    fileWhole_ = true;
    // Who left with all that had been sent had the whole file.
    leftWithAll_.clear();
}

void SessionChannel::runEnded()
{
    // Who left with the whole file had it all: nothing to say of them.
    leftWithAll_.clear();
    run_.reset();
    began_ = 0;
    receivers_.clear();
    answersHeld_.clear();
    lookTimer_.stop();
}

bool SessionChannel::send(std::string_view bytes, std::string& why)
{
    // Outside a repeat or a file send, the bytes go to whoever is chosen now.
    const bool once = !run_;
    if (once)
        pin();
    partEnded(false);
    if (receivers_.empty()) {
        // No one to send to from the start, or all have gone since.
        if (once || (handed_ == 0 && !lastLeft_.ended))
            chosenSessions(&why);
        if (why.empty())
            why = endedText();
        return false;
    }
    reportWhoMissedTheRest();
    // Written to each in turn; who cannot take them leaves, and who would hold too many is
    // dropped, once all have been written to.
    std::vector<Parting> parting;
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        std::string failed;
        if (wouldPassBound(*receivers_[i].session, bytes.size()))
            parting.push_back({i, {}, true});
        else if (!writeTo(*receivers_[i].session, bytes, failed))
            parting.push_back({i, std::move(failed)});
    }
    handed_ += bytes.size();
    part(std::move(parting), false);
    const bool anyLeft = !receivers_.empty();
    if (once)
        receivers_.clear();
    if (!anyLeft) {
        why = endedText();
        return false;
    }
    if (!once && !lookTimer_.isActive())
        lookTimer_.start();
    return true;
}

void SessionChannel::notice() const
{
    const auto now = clock_();
    for (Receiver& r : receivers_) {
        const std::uint64_t taken = r.session->BytesWritten();
        if (taken != r.taken || r.session->SendQueueBytes() == 0) {
            r.taken = taken;
            r.tookLast = now;
        }
    }
}

bool SessionChannel::stalled(const Receiver& r) const
{
    return r.session->SendQueueBytes() > 0 && clock_() - r.tookLast >= kStalledAfter;
}

std::size_t SessionChannel::waiting() const
{
    notice();
    // Paced by the slowest that still takes bytes; by all of them when none does.
    std::size_t mostTaking = 0;
    std::size_t most = 0;
    bool anyTaking = false;
    for (const Receiver& r : receivers_) {
        const std::size_t queued = r.session->SendQueueBytes();
        most = std::max(most, queued);
        if (!stalled(r)) {
            anyTaking = true;
            mostTaking = std::max(mostTaking, queued);
        }
    }
    return anyTaking ? mostTaking : most;
}

std::uint64_t SessionChannel::reachedBy(const Receiver& r) const
{
    const net::Delivery d = r.session->Delivered();
    const std::uint64_t reached = d.reached > r.handedBefore ? d.reached - r.handedBefore : 0;
    return std::min(reached, handed_);
}

net::Delivery SessionChannel::delivery() const
{
    if (receivers_.empty())
        return {handed_, lastLeft_.reached, lastLeft_.acknowledged, true};
    // A send to several has reached as far as the one furthest behind.
    net::Delivery least{handed_, handed_, true, false};
    for (const Receiver& r : receivers_) {
        least.reached = std::min(least.reached, reachedBy(r));
        least.acknowledged = least.acknowledged && r.session->Delivered().acknowledged;
    }
    return least;
}

void SessionChannel::part(std::vector<Parting> parting, bool tellIfLast)
{
    if (parting.empty())
        return;
    struct Gone {
        TWSocketClient* session;
        std::uint64_t reached;
        Parting parting;
    };
    std::vector<Gone> gone;
    // From the last index to the first, so that each still names its receiver.
    std::sort(parting.begin(), parting.end(), [](const Parting& a, const Parting& b) { return a.index > b.index; });
    for (Parting& p : parting) {
        const Receiver r = receivers_[p.index];
        lastLeft_ = {handed_, reachedBy(r), r.session->Delivered().acknowledged, true};
        if (run_)
            leftReached_.push_back(lastLeft_.reached);
        receivers_.erase(receivers_.begin() + static_cast<std::ptrdiff_t>(p.index));
        answersHeld_.erase(r.session);
        gone.push_back({r.session, lastLeft_.reached, std::move(p)});
    }
    // Said oldest first, each with the number the send goes on to once they have all gone.
    std::reverse(gone.begin(), gone.end());
    const std::size_t others = receivers_.size();
    // Once no one is left, no more follows for anyone: who had all there was stopped short.
    const bool noMoreFollows = run_ && others == 0;
    if (noMoreFollows)
        reportWhoMissedTheRest();
    for (const Gone& g : gone) {
        const std::string peer = peerOf(*g.session);
        if (g.parting.dropped) {
            // Said once: the send goes on quietly to the others, or ends with the field's own line.
            report(droppedLine(peer, mostQueued_, run_ ? others : 0));
            g.session->Close();
            continue;
        }
        // A send to one says how it ended in its own last line.
        if (!run_ || began_ < 2)
            continue;
        if (*run_ == Run::File && g.reached >= handed_ && (fileWhole_ || !noMoreFollows)) {
            // Had all the file there was: it stopped short only if more follows.
            if (!fileWhole_)
                leftWithAll_.push_back({peer, g.reached, g.parting.why, others});
        } else {
            report(receiverLeftLine(*run_ == Run::File, peer, g.reached, g.parting.why, others));
        }
    }
    if (!run_)
        return;
    if (!receivers_.empty()) {
        postRoom();
        return;
    }
    if (tellIfLast)
        tellAllEnded();
}

void SessionChannel::partEnded(bool tellIfLast, const TWSocketClient* ended)
{
    std::vector<Parting> parting;
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        if (receivers_[i].session == ended || receivers_[i].session->State() != wsConnected)
            parting.push_back({i, kSessionEnded});
    }
    part(std::move(parting), tellIfLast);
}

void SessionChannel::reportWhoMissedTheRest()
{
    for (const Left& left : leftWithAll_)
        report(receiverLeftLine(true, left.peer, left.reached, left.why, left.others));
    leftWithAll_.clear();
}

void SessionChannel::postRoom()
{
    // The others may have taken all they held while the one that left still held the send up:
    // no room would ever be told of them.
    if (roomPosted_)
        return;
    roomPosted_ = true;
    QMetaObject::invokeMethod(this, [this] {
        roomPosted_ = false;
        if (run_ && !receivers_.empty() && hooks_.room)
            hooks_.room();
    }, Qt::QueuedConnection);
}

bool SessionChannel::wouldPassBound(const TWSocketClient& session, std::size_t more) const
{
    // Dropped before its queue passes the bound, not after: the queue's storage never grows past it.
    return session.State() == wsConnected && session.SendQueueBytes() + more > mostQueued_;
}

void SessionChannel::sessionDataSent(TWSocketClient& session)
{
    const bool receiving = std::any_of(receivers_.begin(), receivers_.end(),
                                       [&](const Receiver& r) { return r.session == &session; });
    if (receiving && hooks_.room)
        hooks_.room();
}

void SessionChannel::sessionEnded(TWSocketClient& session)
{
    answersHeld_.erase(&session);
    // Others that ended at the same moment part with it, each with its line.
    partEnded(true, &session);
}

bool SessionChannel::holdsAnswersTo(const TWSocketClient& session)
{
    if (answersHeld_.empty())
        return false;
    const auto found = answersHeld_.find(&session);
    if (found == answersHeld_.end())
        return false;
    if (!found->second) {
        found->second = true;
        report(answersHeldLine(peerOf(session)));
    }
    return true;
}

void SessionChannel::look()
{
    partEnded(true);
    if (receivers_.empty()) {
        lookTimer_.stop();
        return;
    }
    notice();
    const std::size_t stalledNow = static_cast<std::size_t>(
        std::count_if(receivers_.begin(), receivers_.end(), [this](const Receiver& r) { return stalled(r); }));
    // One that stopped taking bytes no longer holds the others up: they are sent more now.
    const bool newlyStalled = stalledNow > stalledSeen_;
    stalledSeen_ = stalledNow;
    if (std::none_of(receivers_.begin(), receivers_.end(),
                     [](const Receiver& r) { return r.session->SendQueueBytes() > 0; }))
        lookTimer_.stop();
    if (newlyStalled && hooks_.room)
        hooks_.room();
}

void SessionChannel::tellAllEnded()
{
    lookTimer_.stop();
    if (run_ && hooks_.allEnded)
        hooks_.allEnded();
}

std::optional<sending::SendChannel::Spread> SessionChannel::spread(std::uint64_t whole) const
{
    if (!run_ || began_ < 2)
        return std::nullopt;
    Spread spread;
    spread.began = began_;
    for (const std::uint64_t reached : leftReached_) {
        spread.most = std::max(spread.most, reached);
        if (reached >= whole)
            ++spread.hadAll;
    }
    for (const Receiver& r : receivers_) {
        const std::uint64_t reached = reachedBy(r);
        spread.most = std::max(spread.most, reached);
        if (reached >= whole) {
            ++spread.hadAll;
            continue;
        }
        if (spread.lacking++ == 0 || reached < spread.behindHas) {
            spread.behind = peerOf(*r.session);
            spread.behindHas = reached;
        }
    }
    return spread;
}

std::string SessionChannel::endedText() const
{
    return began_ > 1 ? kEveryoneEnded : kAllEnded;
}

void SessionChannel::report(const std::string& line)
{
    pane_.appendBounded(line);
}

}  // namespace server
