/*
 * Builds a menu that holds no settings of its own: the checks are read through the option
 * callbacks whenever it is about to open, and a chosen entry is passed straight back through them.
 */
#include "clients/ClientOptionsMenu.h"

#include "base/Guarded.h"
#include "settings/ConnectionChoices.h"

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>

#include <memory>
#include <utility>

namespace clients {

QMenu* makeClientOptionsMenu(QPushButton& button, ClientOptions options)
{
    auto* menu = new QMenu(&button);
    // An action group is exclusive by default, so the intervals behave as radio buttons; the
    // keep-alive entry stays outside it and toggles by itself.
    auto* intervals = new QActionGroup(menu);
    // Shared by the handlers, which outlive this call, so the callbacks last as long as a
    // connection still holds them.
    const auto shared = std::make_shared<ClientOptions>(std::move(options));
    const auto addInterval = [&](int seconds, const QString& title) {
        QAction* action = menu->addAction(title);
        action->setObjectName(QStringLiteral("reconnect%1").arg(seconds));
        action->setCheckable(true);
        action->setData(seconds);
        intervals->addAction(action);
        // triggered does not fire for setChecked, so refreshing the checks on opening never calls
        // chooseReconnect.
        base::guardedConnect(action, &QAction::triggered, menu, [shared, seconds](bool) { shared->chooseReconnect(seconds); });
    };
    addInterval(0, QObject::tr("Do &not reconnect"));
    for (int seconds : settings::kReconnectSeconds)
        addInterval(seconds, QObject::tr("&Reconnect every %1 s").arg(seconds));
    menu->addSeparator();
    QAction* keepAlive = menu->addAction(QObject::tr("&Keep-alives: notice a peer that vanished"));
    keepAlive->setObjectName(QStringLiteral("keepalive"));
    keepAlive->setCheckable(true);
    keepAlive->setToolTip(QObject::tr("After 5 s of silence, ask the peer every second; end after 3 unanswered"));
    base::guardedConnect(keepAlive, &QAction::triggered, menu, [shared](bool on) { shared->chooseKeepAlive(on); });
    QObject::connect(menu, &QMenu::aboutToShow, menu, [shared, intervals, keepAlive] {
        // With an interval of 0, only "reconnect0" matches its stored data and is checked.
        for (QAction* action : intervals->actions())
            action->setChecked(action->data().toInt() == shared->reconnectSeconds());
        keepAlive->setChecked(shared->keepAlive());
    });
    button.setMenu(menu);
    return menu;
}

}  // namespace clients
