#pragma once
// A pane's log file: what the pane's entries give it, as bytes, kept in memory and written at
// least once a second, when a good deal has gathered, and when the log ends. Only a regular file
// is logged to: nothing that stands at the path can make the window wait. A failed write ends the
// log and says why, once.
#include "base/UserFile.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QTimer;

namespace panes {

class PaneLog : public QObject {
public:
    using Failure = std::function<void(const QString& reason)>;

    // Opens the file for appending (made when missing); isOpen() tells whether that worked.
    PaneLog(const QString& path, Failure onFailure, QObject* parent = nullptr);
    // Writes what is still kept.
    ~PaneLog() override;

    bool isOpen() const { return file_.isOpen(); }
    // Why the file could not be opened or written: "it is a named pipe, not a regular file", or
    // the system's description.
    QString errorText() const;
    const QString& path() const { return path_; }
    // The file held nothing when the log began.
    bool beganEmpty() const { return file_.sizeAtOpen() == 0; }

    // The pieces are written one after the other, as they stand.
    void write(std::string_view first, std::string_view second = {}, std::string_view third = {});
    // Writes what is kept now; false when the write failed (the log has then ended).
    bool flush();

private:
    void fail(const QString& reason);

    QString path_;
    base::UserFile file_;
    std::string kept_;
    QTimer* timer_ = nullptr;
    Failure onFailure_;
    bool failed_ = false;
};

}  // namespace panes
