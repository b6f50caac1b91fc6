#include "server/SessionPicker.h"

#include "base/CountText.h"
#include "net/TWSocketServer.h"
#include "server/LocalDateTime.h"
#include "server/PeerText.h"
#include "server/TTcpSrvClient.h"
#include "text/FieldText.h"

#include <QComboBox>
#include <QEvent>
#include <QSignalBlocker>

namespace server {
namespace {

QString countsOf(const TWSocketClient& session)
{
    return text::fromBytes(base::receivedAndSentText(session.BytesReceived(), session.BytesWritten()) + " since it connected");
}

}  // namespace

SessionPicker::SessionPicker(QComboBox& box, TWSocketServer& server, QObject* parent)
    : QAbstractListModel(parent), box_(box), server_(server), hint_(box.toolTip())
{
    box_.setModel(this);
    box_.setCurrentIndex(0);
    connect(&box_, &QComboBox::activated, this, [this](int row) { choose(row); });
    box_.installEventFilter(this);
}

bool SessionPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The box shows its tool tip as it would, its hint followed by the chosen session's counts
    // as they stand when the tip is asked for.
    if (watched == &box_ && event->type() == QEvent::ToolTip)
        box_.setToolTip(session_ != nullptr ? hint_ + QLatin1Char('\n') + countsOf(*session_) : hint_);
    return QAbstractListModel::eventFilter(watched, event);
}

void SessionPicker::added(TWSocketClient&)
{
    scheduleRefresh();
}

void SessionPicker::removed(TWSocketClient& session)
{
    // Sessions mostly go newest first (a stop closes them so): looked for from the end.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        if (*it == &session) {
            *it = nullptr;
            break;
        }
    }
    if (session_ == &session) {
        session_ = nullptr;
        all_ = false;
        gone_ = peerText(session.PeerAddr(), session.PeerPort());
        noneChosenChanges(false);
    }
    scheduleRefresh();
}

Recipients SessionPicker::chosen() const
{
    return {all_, session_, gone_};
}

int SessionPicker::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : noneRow() + (noneChosen() ? 1 : 0);
}

QVariant SessionPicker::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || index.row() < 0 || index.row() >= rowCount())
        return {};
    if (index.row() == 0 || index.row() == noneRow()) {
        if (role != Qt::DisplayRole)
            return {};
        return index.row() == 0 ? tr("All sessions") : tr("(no session chosen)");
    }
    const auto* session = static_cast<const TTcpSrvClient*>(rows_[static_cast<std::size_t>(index.row() - 1)]);
    if (session == nullptr)
        return {};
    if (role == Qt::ToolTipRole)
        return countsOf(*session);
    return text::fromBytes(peerText(session->PeerAddr(), session->PeerPort()) + ", since " +
                  localDateTimeText(session->ConnectedAt));
}

void SessionPicker::scheduleRefresh()
{
    if (refreshPosted_)
        return;
    refreshPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void SessionPicker::refresh()
{
    refreshPosted_ = false;
    const int before = listed();
    beginResetModel();
    rows_.clear();
    for (int i = 0; i < server_.ClientCount(); ++i)
        rows_.push_back(server_.Client(i));
    endResetModel();
    showChoice();
    if (listed() != before && listedChanged)
        listedChanged(listed());
}

void SessionPicker::choose(int row)
{
    const bool noneBefore = noneChosen();
    if (row <= 0 || row > listed() || rows_[static_cast<std::size_t>(row - 1)] == nullptr) {
        // The row of a session that has just gone stands for no one; so does the row that says so.
        all_ = row == 0;
        session_ = nullptr;
        if (all_ || row != noneRow())
            gone_.clear();
        noneChosenChanges(noneBefore);
        showChoice();
        return;
    }
    all_ = false;
    session_ = rows_[static_cast<std::size_t>(row - 1)];
    gone_.clear();
    noneChosenChanges(noneBefore);
}

void SessionPicker::noneChosenChanges(bool before)
{
    if (before == noneChosen())
        return;
    // The row is the last one, after every session's.
    if (before) {
        beginRemoveRows({}, noneRow(), noneRow());
        endRemoveRows();
    } else {
        beginInsertRows({}, noneRow(), noneRow());
        endInsertRows();
    }
}

void SessionPicker::showChoice()
{
    int row = all_ ? 0 : noneRow();
    for (std::size_t i = 0; session_ != nullptr && i < rows_.size(); ++i) {
        if (rows_[i] == session_)
            row = static_cast<int>(i) + 1;
    }
    const QSignalBlocker quiet(&box_);
    box_.setCurrentIndex(row);
}

}  // namespace server
