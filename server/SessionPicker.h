#pragma once
// The server's list of whom its send field sends to: "All sessions" first, then every session the
// server holds, oldest first, by its peer and since when it is connected. It follows sessions as
// they come and go with one refresh per turn of the event loop, however many came or went, so
// that thousands of sessions arriving or leaving at once cost one pass each turn, not one each.
// What is chosen is the session, not its row: when that session goes, nothing is chosen any more,
// so that nothing meant for it goes to anyone else; the list then ends with a row of its own that
// says so and is the one chosen, so that the open list never shows "All sessions" as chosen.
// A session's counts of bytes each way are its entry's tool tip, and while one session is chosen
// the closed box's own, worked out when the tip is asked for, so that counting costs no refresh.
#include "server/SessionChannel.h"

#include <QAbstractListModel>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class TWSocketClient;
class TWSocketServer;

namespace server {

class SessionPicker : public QAbstractListModel {
public:
    // Becomes the list of `box`, whose choice it follows.
    SessionPicker(QComboBox& box, TWSocketServer& server, QObject* parent = nullptr);

    // A session was set up; a session's end is being told (it goes from the server's list after).
    void added(TWSocketClient& session);
    void removed(TWSocketClient& session);

    Recipients chosen() const;
    // How many sessions the list shows, told when it changes.
    int listed() const { return static_cast<int>(rows_.size()); }
    std::function<void(int listed)> listedChanged;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void choose(int row);
    void showChoice();
    bool noneChosen() const { return !all_ && session_ == nullptr; }
    int noneRow() const { return 1 + listed(); }
    // The list's rows follow a change of whether anything is chosen.
    void noneChosenChanges(bool before);

    QComboBox& box_;
    TWSocketServer& server_;
    // The sessions shown, as of the last refresh; one that ended since is a gap until the next.
    std::vector<TWSocketClient*> rows_;
    bool refreshPosted_ = false;
    bool all_ = true;
    TWSocketClient* session_ = nullptr;
    std::string gone_;
    // What the box's tool tip says of it, before any session's counts.
    QString hint_;
};

}  // namespace server
