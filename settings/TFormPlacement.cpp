#include "settings/TFormPlacement.h"

#include "base/Guarded.h"
#include "settings/PlacementCodec.h"
#include "settings/TIniFile.h"

#include <QEvent>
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

// The outer rectangle in the normal state, also while the window system has it maximized.
PlacementRect outerRect(const QWidget& form)
{
    const QRect frame = form.frameGeometry();
    QRect r = frame;
    if (form.isMaximized() && form.normalGeometry().isValid())
        r = form.normalGeometry().marginsAdded(
            {form.geometry().left() - frame.left(), form.geometry().top() - frame.top(),
             frame.right() - form.geometry().right(), frame.bottom() - form.geometry().bottom()});
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

QSize frameOf(const QWidget& form)
{
    return form.frameGeometry().size() - form.size();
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
        if (plan.movePosition && reachable(topLeft, form_->frameGeometry().size())) {
            form_->move(topLeft);
            restoreSize({plan.outerSize.width, plan.outerSize.height});
        }
        // The window has no maximize box, so a stored maximized state brings it up normal.
        if (plan.showState == RestoredShowState::Minimized)
            base::post(form_, [form = form_] { form->showMinimized(); });
    });
}

void TFormPlacement::restoreSize(QSize outer)
{
    const QScreen* screen = QGuiApplication::screenAt(form_->pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QSize frame = frameOf(*form_);
    const QSize area = screen->availableGeometry().size();
    const PlacementSize client =
        restoredClientSize({outer.width(), outer.height()}, {frame.width(), frame.height()},
                           {form_->minimumWidth(), form_->minimumHeight()}, {area.width(), area.height()});
    form_->resize(client.width, client.height);
    if (frame.isNull())
        sizeOnceTheFrameIsKnown(outer);
}

void TFormPlacement::sizeOnceTheFrameIsKnown(QSize outer)
{
    // A window system that puts its frame around a window once it is up (an X window manager)
    // tells its size only then: the window is sized again at the first move or resize that
    // finds a frame, once.
    struct Watch : QObject {
        TFormPlacement& placement;
        QSize outer;
        Watch(TFormPlacement& p, QSize o) : QObject(&p.frameWatch_), placement(p), outer(o) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                !frameOf(*placement.form_).isNull()) {
                placement.form_->removeEventFilter(this);
                deleteLater();
                placement.restoreSize(outer);
            }
            return false;
        }
    };
    form_->installEventFilter(new Watch(*this, outer));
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
