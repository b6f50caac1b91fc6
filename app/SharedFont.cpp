#include "app/SharedFont.h"

#include <QApplication>
#include <QFont>

namespace app {

void shareFont(const QFont& font)
{
    QApplication::setFont(font);
    // The classes the platform's theme may give a face of their own, which the application's
    // font does not replace.
    static const char* const kThemed[] = {
        "QMenu",          "QMenuBar",     "QMenuItem",          "QMessageBox",     "QLabel",
        "QTipLabel",      "QStatusBar",   "QPushButton",        "QCheckBox",       "QRadioButton",
        "QToolButton",    "QAbstractItemView", "QListView",     "QHeaderView",     "QListBox",
        "QComboMenuItem", "QComboLineEdit", "QDockWidgetTitle", "QMdiSubWindowTitleBar"};
    for (const char* className : kThemed)
        QApplication::setFont(font, className);
}

}  // namespace app
