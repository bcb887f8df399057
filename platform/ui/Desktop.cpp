#include "platform/ui/Desktop.h"

#include <QGuiApplication>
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

} // namespace clipmint
