#pragma once
// Hands every typed character of a control to a key-press handler that may change it;
// a character set to 0 is consumed and never reaches the control.
#include <QObject>

#include <functional>

class QWidget;

namespace app {

class KeyPressHook : public QObject {
public:
    using Handler = std::function<void(char& key)>;

    // Installs the hook on the control, which owns it.
    static void install(QWidget* control, Handler handler);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyPressHook(QWidget* control, Handler handler);
    Handler handler_;
};

}  // namespace app
