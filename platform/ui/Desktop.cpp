#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace clipmint {

bool DesktopComposites() {
    auto* app = qGuiApp;
    if (!app)
        return false;
    // Only the xcb platform can lack a compositor: Wayland composes every window, and the offscreen
    // platform (which may offer the X11 interface without a connection) draws nothing on a screen.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    static constexpr char kAtom[] = "_NET_WM_CM_S0";
    const xcb_intern_atom_cookie_t ac = xcb_intern_atom(c, 1, sizeof kAtom - 1, kAtom);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(xcb_intern_atom_reply(c, ac, nullptr),
                                                                        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_get_selection_owner_cookie_t oc = xcb_get_selection_owner(c, atom->atom);
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, oc, nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

namespace {

QMargins FrameMarginsOf(const QWidget& w) {
    const QRect f = w.frameGeometry();
    const QRect g = w.geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// The window manager's frame around the window: known once it framed the window; before that, the
// frame of another framed window of the program; failing that, a usual title bar and border.
QMargins FrameMargins(const QWidget& window) {
    if (const QMargins m = FrameMarginsOf(window); !m.isNull())
        return m;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != &window && w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint))
            if (const QMargins m = FrameMarginsOf(*w); !m.isNull())
                return m;
    return {4, 24, 4, 4};
}

} // namespace

QPoint KeepInside(const QRect& frame, const QRect& area) {
    const int x = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
    return {x, y};
}

void MoveOnScreen(QWidget& window, QPoint frameTopLeft) {
    const QMargins margins = FrameMargins(window);
    const QRect wanted(frameTopLeft, window.size().grownBy(margins));
    QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = QGuiApplication::screenAt(frameTopLeft);
    if (!screen && window.parentWidget())
        screen = window.parentWidget()->screen();
    if (!screen)
        screen = window.screen();
    const QPoint at = screen ? KeepInside(wanted, screen->availableGeometry()) : frameTopLeft;
    // A window not yet created is placed by its frame when it first shows. One already created but not
    // yet framed is placed by its client area, so the frame it will get is allowed for.
    if (window.testAttribute(Qt::WA_WState_Created) && FrameMarginsOf(window).isNull())
        window.move(at + QPoint(margins.left(), margins.top()));
    else
        window.move(at);
}

} // namespace clipmint
