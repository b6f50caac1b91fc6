#pragma once
// The menu of a client's options button: whether it connects again when its connection ends, how
// often, and whether keep-alives look for a peer that vanished. It shows the choices as they stand
// each time it opens.
#include <functional>

class QMenu;
class QPushButton;

namespace clients {

struct ClientOptions {
    std::function<int()> reconnectSeconds;
    std::function<void(int seconds)> chooseReconnect;  // 0: do not reconnect
    std::function<bool()> keepAlive;
    std::function<void(bool on)> chooseKeepAlive;
};

// Becomes the menu of `button`.
QMenu* makeClientOptionsMenu(QPushButton& button, ClientOptions options);

}  // namespace clients
