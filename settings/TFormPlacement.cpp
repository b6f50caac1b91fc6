#include "settings/TFormPlacement.h"

#include "base/Guarded.h"
#include "settings/PlacementCodec.h"
#include "settings/TIniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace settings {

namespace {

// The screen size in the keys is that of the primary screen, whichever screen the window is on,
// so the same desk always finds the same keys.
ScreenMetrics primaryScreenMetrics()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    return {screen->size().width(), screen->size().height(), qRound(screen->logicalDotsPerInch())};
}

PlacementRect outerRect(const QWidget& form)
{
    const QRect r = form.frameGeometry();
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// A position saved on a screen that is no longer there would put the window out of reach; like
// the window system the placement came from, such a position is not used.
bool reachable(const QPoint& topLeft, const QSize& size)
{
    const QRect wanted(topLeft, size);
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(wanted))
            return true;
    return false;
}

}  // namespace

TFormPlacement::TFormPlacement(QWidget* form, std::string iniFileName, std::string iniSection)
    : IniFileName(std::move(iniFileName)), IniSection(std::move(iniSection)), form_(form)
{
}

void TFormPlacement::RestoreAtShow()
{
    restored_ = true;
    base::runGuarded([this] {
        const IniSnapshot file = TIniFile(IniFileName).Snapshot();
        const RestorePlan plan = decodePlacement(
            [&](std::string_view key) { return file.ReadString(IniSection, key, ""); }, primaryScreenMetrics(),
            outerRect(*form_));
        if (!plan.restoreAnything)
            return;
        const QPoint topLeft(plan.topLeft.x, plan.topLeft.y);
        if (plan.movePosition && reachable(topLeft, form_->frameGeometry().size()))
            form_->move(topLeft);
        // The window cannot be resized, so a stored maximized state brings it up normal.
        if (plan.showState == RestoredShowState::Minimized)
            base::post(form_, [form = form_] { form->showMinimized(); });
    });
}

void TFormPlacement::SaveAtCloseQuery()
{
    if (restored_)
        base::runGuarded([this] { save(false); });
}

void TFormPlacement::SaveAtDestruction()
{
    if (restored_ && !saved_)
        base::runGuarded([this] { save(true); });
}

void TFormPlacement::save(bool visible)
{
    // This window system has no placement flags and no minimized or maximized positions to
    // report: "Flags" is 0 and both positions are the "none" value, -1,-1.
    PlacementSnapshot window;
    window.flags = 0;
    window.showCmd = form_->isMinimized() ? 2 : 1;
    window.minPosition = {-1, -1};
    window.maxPosition = {-1, -1};
    window.normal = outerRect(*form_);
    std::vector<IniEntry> entries;
    for (const auto& [key, value] : encodePlacement(window, primaryScreenMetrics(), visible))
        entries.push_back({IniSection, key, value});
    TIniFile(IniFileName).WriteStrings(entries);
    saved_ = true;
}

}  // namespace settings
