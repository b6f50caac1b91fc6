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
    const std::size_t whose = writeQuotedLogLine(line_, "Sent to ", to, shown);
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
    lastLeft_ = {};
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
}

void SessionChannel::runEnded()
{
    // Who left with the whole file had it all: nothing to say of them.
    leftWithAll_.clear();
    run_.reset();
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
    for (std::size_t i = receivers_.size(); i-- > 0;) {
        if (receivers_[i].session->State() != wsConnected)
            leave(i, kSessionEnded, false);
    }
    if (receivers_.empty()) {
        // No one to send to from the start, or all have gone since.
        if (once || (handed_ == 0 && !lastLeft_.ended))
            chosenSessions(&why);
        if (why.empty())
            why = kAllEnded;
        return false;
    }
    reportWhoMissedTheRest();
    // Written to each in turn; who cannot take them leaves, and who would hold too many is
    // dropped, once all have been written to.
    std::vector<std::pair<std::size_t, std::string>> leaving;
    std::vector<std::size_t> overfull;
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        std::string failed;
        if (wouldPassBound(*receivers_[i].session, bytes.size()))
            overfull.push_back(i);
        else if (!writeTo(*receivers_[i].session, bytes, failed))
            leaving.emplace_back(i, std::move(failed));
    }
    handed_ += bytes.size();
    // From the last index to the first, so that each still names its receiver.
    for (std::size_t i = receivers_.size(); i-- > 0;) {
        if (!overfull.empty() && overfull.back() == i) {
            overfull.pop_back();
            drop(i);
        } else if (!leaving.empty() && leaving.back().first == i) {
            leave(i, leaving.back().second, false);
            leaving.pop_back();
        }
    }
    const bool anyLeft = !receivers_.empty();
    if (once)
        receivers_.clear();
    if (!anyLeft) {
        why = kAllEnded;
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

void SessionChannel::leave(std::size_t index, const std::string& why, bool tellIfLast)
{
    const Receiver r = receivers_[index];
    lastLeft_ = {handed_, reachedBy(r), r.session->Delivered().acknowledged, true};
    receivers_.erase(receivers_.begin() + static_cast<std::ptrdiff_t>(index));
    answersHeld_.erase(r.session);
    if (!run_)
        return;
    if (receivers_.empty()) {
        if (tellIfLast)
            tellAllEnded();
    } else if (*run_ == Run::File && lastLeft_.reached >= handed_) {
        leftWithAll_.push_back({peerOf(*r.session), lastLeft_.reached, why});
    } else {
        report(receiverLeftLine(*run_ == Run::File, peerOf(*r.session), lastLeft_.reached, why, receivers_.size()));
    }
}

void SessionChannel::reportWhoMissedTheRest()
{
    for (const Left& left : leftWithAll_)
        report(receiverLeftLine(true, left.peer, left.reached, left.why, receivers_.size()));
    leftWithAll_.clear();
}

bool SessionChannel::wouldPassBound(const TWSocketClient& session, std::size_t more) const
{
    // Dropped before its queue passes the bound, not after: the queue's storage never grows past it.
    return session.State() == wsConnected && session.SendQueueBytes() + more > mostQueued_;
}

void SessionChannel::drop(std::size_t index)
{
    TWSocketClient* session = receivers_[index].session;
    const std::size_t others = receivers_.size() - 1;
    report(droppedLine(peerOf(*session), mostQueued_, run_ ? others : 0));
    // Said once: the send goes on quietly to the others, or ends with the field's own line.
    lastLeft_ = {handed_, reachedBy(receivers_[index]), session->Delivered().acknowledged, true};
    receivers_.erase(receivers_.begin() + static_cast<std::ptrdiff_t>(index));
    answersHeld_.erase(session);
    session->Close();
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
    const auto found = std::find_if(receivers_.begin(), receivers_.end(),
                                    [&](const Receiver& r) { return r.session == &session; });
    answersHeld_.erase(&session);
    if (found != receivers_.end())
        leave(static_cast<std::size_t>(found - receivers_.begin()), kSessionEnded, true);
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
    for (std::size_t i = receivers_.size(); i-- > 0;) {
        if (receivers_[i].session->State() != wsConnected)
            leave(i, kSessionEnded, true);
    }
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

void SessionChannel::report(const std::string& line)
{
    pane_.appendBounded(line);
}

}  // namespace server
