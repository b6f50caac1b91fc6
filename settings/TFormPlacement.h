#pragma once
// Keeps the main window's position, size and show state in a section of the settings file:
// restores them at every show and saves them when the window closes, or, failing that, when it
// goes. Each step shows its own failure in the error box and returns, so the window's step goes on.
#include <QObject>
#include <QSize>

#include <string>

class QWidget;

namespace settings {

class TFormPlacement {
public:
    TFormPlacement(QWidget* form, std::string iniFileName, std::string iniSection);

    std::string IniFileName;
    std::string IniSection;

    // Before the window is drawn. A stored minimized state minimizes the window right after
    // it has come up.
    void RestoreAtShow();
    // At every close query, once a restore has taken place.
    void SaveAtCloseQuery();
    // As the window is destroyed, when a restore took place but no save has succeeded.
    void SaveAtDestruction();

private:
    void save(bool visible);
    // The stored outer size, within the screen; once more when the window system tells the
    // frame's size only after the window is up.
    void restoreSize(QSize outer);
    void sizeOnceTheFrameIsKnown(QSize outer);

    QWidget* form_;
    bool restored_ = false;
    bool saved_ = false;
    QObject frameWatch_;
};

}  // namespace settings
