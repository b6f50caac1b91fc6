#pragma once
// A file sent whole, with progress in the pane about once a second and a last line when it ends:
// over a connection as fast as it takes the bytes (the connection's room, never a timer), or as
// datagrams of a chosen size at an optional rate. Only a bounded part of the file is ever in
// memory. A file that cannot be read, vanishes or shrinks, or a connection that ends, stops the
// send with a line that says how much went; the connection and the window go on.
#include "base/UserFile.h"
#include "sending/RepeatSchedule.h"
#include "sending/SendChannel.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sending {

class FileSend : public QObject {
public:
    // The pane's line, and that the send has ended (the object may then be deleted).
    using Report = std::function<void(const std::string& line)>;
    using Ended = std::function<void()>;

    FileSend(const QString& path, Report report, Ended ended, QObject* parent = nullptr);

    // Over a connection: what is handed over waits in it until it takes it.
    void startStream(SendChannel& channel);
    // As datagrams of `size` bytes (the last one shorter), `perSecond` a second (0: as fast as they go).
    void startDatagrams(DatagramTarget& target, std::size_t size, unsigned perSecond);
    // Ends the send, saying why.
    void stop(const std::string& why);
    bool active() const { return active_; }

    // The connection took what it held.
    void dataTaken();

    // What is read from the file at once, and how much may wait in a connection before another
    // piece is read: at most kMostWaiting + kChunk bytes of the file are held at any time.
    static constexpr std::size_t kChunk = 64 * 1024;
    static constexpr std::size_t kMostWaiting = 256 * 1024;

private:
    bool open();
    void pumpStream();
    void pumpDatagrams();
    // The next piece of the file, up to `most` bytes; nothing when the send had to stop.
    std::optional<std::string_view> readPiece(std::size_t most);
    void progress();
    void finish(const std::string& line);

    QString path_;
    std::string name_;
    Report report_;
    Ended ended_;
    base::UserFile file_;
    std::uint64_t size_ = 0;
    std::uint64_t sent_ = 0;
    std::uint64_t datagrams_ = 0;
    std::vector<char> buffer_;
    SendChannel* channel_ = nullptr;
    DatagramTarget* target_ = nullptr;
    std::size_t datagramSize_ = 0;
    std::size_t held_ = 0;            // a datagram read but not yet taken by the system
    std::uint64_t lastWaiting_ = 0;   // what the connection held when last asked
    std::optional<RepeatSchedule> pace_;
    QTimer progressTimer_;
    QTimer retryTimer_;
    QElapsedTimer elapsed_;
    bool active_ = false;
    bool pumping_ = false;
};

}  // namespace sending
