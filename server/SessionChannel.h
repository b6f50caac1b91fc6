#pragma once
// What the server's send field sends through: the session chosen in the session list, or every
// session at once. A send to several is encoded once and written to each session's own queue; a
// repeat or a file keeps the receivers it began with, and is paced by the slowest of them that
// still reads, so that a file is read once a piece for all of them and never more of it waits
// in memory than for one connection. A session that takes nothing for a while no longer holds
// the others up: what goes on waits in its queue, and once that passes a bound the session is
// dropped with a line saying why. A session that ends stops only its own part of a send, with a
// line of its own (also when others end at the same moment), while the others go on at their
// pace.
#include "net/Delivery.h"
#include "sending/SendChannel.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TWSocketClient;
class TWSocketServer;
namespace panes {
class LogPane;
}

namespace server {

// Whom the field sends to, as the session list has it chosen.
struct Recipients {
    bool all = true;
    TWSocketClient* session = nullptr;  // the one chosen, while it is connected
    std::string gone;                   // the peer of the one chosen, once it has gone
};

class SessionChannel : public QObject, public sending::SendChannel {
public:
    // What may wait in one session's queue before the session is dropped.
    static constexpr std::size_t kMostQueued = std::size_t{64} << 20;
    // A session holding bytes that took none for this long no longer paces a send to several.
    static constexpr std::chrono::milliseconds kStalledAfter{1000};

    struct Hooks {
        std::function<Recipients()> chosen;
        // The sessions that held a send up have taken what they held, or stopped counting.
        std::function<void()> room;
        // Every receiver of the running repeat or file send has gone.
        std::function<void()> allEnded;
    };

    SessionChannel(TWSocketServer& server, panes::LogPane& pane, Hooks hooks, QObject* parent = nullptr);
    ~SessionChannel() override;

    // A line typed into the field: its bytes go to the chosen session or to all, and the pane says
    // so, quoting `shown`. False, with a line saying why, when there is no one to send to.
    bool sendTyped(std::string_view bytes, std::string_view shown);

    bool send(std::string_view bytes, std::string& why) override;
    std::size_t waiting() const override;
    net::Delivery delivery() const override;
    void report(const std::string& line) override;
    std::optional<Spread> spread(std::uint64_t whole) const override;
    std::string endedText() const override;
    void runBegins(Run run) override;
    void fileHandedWhole() override;
    void runEnded() override;

    // A session's connection took all it held after waiting for room; a session has ended.
    void sessionDataSent(TWSocketClient& session);
    void sessionEnded(TWSocketClient& session);

    // Whether an answer to this session must not be sent now, because a file is being sent to it
    // and the answer would land inside it (until every byte of the file is queued to it, so no
    // longer while the send only waits for a slower session); the pane says so the first time
    // for each file.
    bool holdsAnswersTo(const TWSocketClient& session);

    void setClock(sending::Clock clock) { clock_ = std::move(clock); }
    // The bound of a session's queue (kMostQueued unless set).
    void setMostQueued(std::size_t bytes) { mostQueued_ = bytes; }

private:
    struct Receiver {
        TWSocketClient* session;
        std::uint64_t handedBefore;  // what the session had been given before this send
        std::uint64_t taken;         // what its connection had taken at the last look
        std::chrono::steady_clock::time_point tookLast;
    };

    std::vector<TWSocketClient*> chosenSessions(std::string* why) const;
    void pin();
    // How far a receiver's connection has got, and whether it stopped taking anything.
    void notice() const;
    bool stalled(const Receiver& r) const;
    std::uint64_t reachedBy(const Receiver& r) const;
    // Receivers leave the send, why, and whether because their queue would pass the bound (they
    // are then closed).
    struct Parting {
        std::size_t index;
        std::string why;
        bool dropped = false;
    };
    // All of them at once, so that each line counts those that really go on; the running send
    // ends with the last one (told when `tellIfLast`), and otherwise goes on to the others.
    void part(std::vector<Parting> parting, bool tellIfLast);
    // Every receiver whose session has ended (`ended` among them) parts.
    void partEnded(bool tellIfLast, const TWSocketClient* ended = nullptr);
    // The lines of receivers that left a file having had all of it so far, now that more follows
    // or no more will.
    void reportWhoMissedTheRest();
    bool wouldPassBound(const TWSocketClient& session, std::size_t more) const;
    // The others may go on now that the one that held them up has gone: told once that call returns.
    void postRoom();
    void look();
    void tellAllEnded();

    TWSocketServer& server_;
    panes::LogPane& pane_;
    Hooks hooks_;
    sending::Clock clock_ = sending::steadyNow;
    std::optional<Run> run_;
    mutable std::vector<Receiver> receivers_;
    // Of a file send: the receivers, and whether the pane has said that their answers wait.
    std::unordered_map<const TWSocketClient*, bool> answersHeld_;
    std::size_t mostQueued_ = kMostQueued;
    std::uint64_t handed_ = 0;   // given to each receiver since the send began
    std::size_t began_ = 0;      // the receivers the running send began with
    bool fileWhole_ = false;     // every byte of the file being sent has been handed over
    net::Delivery lastLeft_;     // how far the last receiver to leave had got
    std::vector<std::uint64_t> leftReached_;  // how far each receiver that left had got
    bool roomPosted_ = false;
    // Receivers that left a file send with all of it that had been sent: they stopped short only
    // if more is sent, and are told of then, with the number the send went on to when they left.
    struct Left {
        std::string peer;
        std::uint64_t reached;
        std::string why;
        std::size_t others;
    };
    std::vector<Left> leftWithAll_;
    QTimer lookTimer_;
    mutable std::size_t stalledSeen_ = 0;
    std::string line_;  // the pane line of a typed send, its storage used again
};

}  // namespace server
