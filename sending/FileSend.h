#pragma once
// A file sent whole, with progress in the pane about once a second and a last line when it ends:
// over a connection as fast as it takes the bytes (the connection's room, never a timer), or as
// datagrams of a chosen size at an optional rate. Only a bounded part of the file is ever in
// memory. Over a connection it is sent once the peer has every byte, where the system tells
// (until then the pane says the bytes were handed over and the send waits for the peer). A file
// that cannot be read, vanishes or shrinks, or a connection that ends, stops the send with a
// line that says exactly how much went; the connection and the window go on. Sent to several
// receivers at once, its lines say how far each has got where they differ, and its last line
// what the send did as a whole. A progress line never repeats the one before it.
#include "base/UserFile.h"
#include "sending/RepeatSchedule.h"
#include "sending/SendChannel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sending {

// A file's path as the pane's lines name it: with the system's separators.
std::string shownPathOf(const QString& path);

class FileSend : public QObject {
public:
    // The pane's line, and that the send has ended (the object may then be deleted).
    using Report = std::function<void(const std::string& line)>;
    using Ended = std::function<void()>;

    FileSend(const QString& path, Report report, Ended ended, Clock clock = steadyNow, QObject* parent = nullptr);

    // Over a connection: what is handed over waits in it until it takes it.
    void startStream(SendChannel& channel);
    // As datagrams of `size` bytes (the last one shorter), `perSecond` a second (0: as fast as they go).
    void startDatagrams(DatagramTarget& target, std::size_t size, unsigned perSecond);
    // Ends the send, saying why. What the connection was given still goes, and is counted.
    void stop(const std::string& why);
    // The connection ended: what had reached the peer is what went.
    void connectionEnded();
    bool active() const { return active_; }
    // Every byte is handed to the connection: the send only waits for the peer to have them.
    bool handedWhole() const { return awaitingPeer_; }
    // The file's name, as the pane's lines call it.
    const std::string& name() const { return name_; }

    // The connection took what it held.
    void dataTaken();

    // What is read from the file at once, and how much may wait in a connection before another
    // piece is read: at most kMostWaiting + kChunk bytes of the file are held at any time. A
    // channel that asks for less (SendChannel::mostWaiting) gets at most twice what it asks.
    static constexpr std::size_t kChunk = 64 * 1024;
    static constexpr std::size_t kMostWaiting = 256 * 1024;

private:
    bool open();
    void pumpStream();
    void pumpDatagrams();
    // The next piece of the file, up to `most` bytes; nothing when the send had to stop.
    std::optional<std::string_view> readPiece(std::size_t most);
    bool fileStillThere();
    // Of the file's bytes, how many the peer has (over a connection) or went (as datagrams).
    std::uint64_t reached() const;
    void awaitThePeer();
    void checkDelivered();
    void progress();
    std::string progressLine() const;
    // The receivers have gone: the send ends saying what it did, as a whole where there were several.
    void endWithoutReceivers(const std::string& why);
    // "Sent": to every receiver, or to those of several that had all of it.
    std::string sentLine(const std::optional<SendChannel::Spread>& spread) const;
    void stopAfter(std::uint64_t went, const std::string& why);
    void finish(const std::string& line);

    QString path_;
    std::string name_;
    std::string shownPath_;
    Report report_;
    Ended ended_;
    Clock clock_;
    base::UserFile file_;
    std::uint64_t size_ = 0;
    std::uint64_t sent_ = 0;         // handed to the connection, or sent as datagrams
    std::uint64_t nextCheck_ = 0;    // where the file is next looked for at its place
    std::uint64_t handedBefore_ = 0; // what the connection had been given before the file
    std::uint64_t datagrams_ = 0;
    std::vector<char> buffer_;
    SendChannel* channel_ = nullptr;
    DatagramTarget* target_ = nullptr;
    std::size_t datagramSize_ = 0;
    std::size_t held_ = 0;            // a datagram read but not yet taken by the system
    std::optional<RepeatSchedule> pace_;
    QTimer progressTimer_;
    QTimer retryTimer_;
    QTimer deliveryTimer_;
    QElapsedTimer elapsed_;
    bool active_ = false;
    bool pumping_ = false;
    bool awaitingPeer_ = false;
    bool handedSaid_ = false;  // the pane says the whole file waits for the peer
    std::chrono::steady_clock::time_point nextProgress_{};
    std::string lastProgress_;
};

}  // namespace sending
