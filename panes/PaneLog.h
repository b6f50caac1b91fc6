#pragma once
// A pane's log file: every entry appended to the pane, whole and as bytes, followed by CR LF,
// kept in memory and written at least once a second, when a good deal has gathered, and when
// the log ends. A failed write ends the log and says why, once.
#include <QFile>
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
    // Why the file could not be opened or written.
    QString errorText() const;
    const QString& path() const { return path_; }

    void write(std::string_view stamp, std::string_view text);
    // Writes what is kept now; false when the write failed (the log has then ended).
    bool flush();

private:
    void fail(const QString& reason);

    QString path_;
    QFile file_;
    std::string kept_;
    QTimer* timer_ = nullptr;
    Failure onFailure_;
    bool failed_ = false;
};

}  // namespace panes
