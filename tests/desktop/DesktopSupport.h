#pragma once
// Looking at a real X display from a desktop test: the windows the window manager holds and their
// stacking, where X shows a window, waiting for the window manager, and screenshots of the screen
// (into the build folder).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "tests/support/QtTestSupport.h"

namespace desktoptest {

using testsupport::RunEventsUntil;

inline xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

template <class T> using XReply = std::unique_ptr<T, decltype(&std::free)>;

inline xcb_atom_t Atom(const char* name) {
    xcb_connection_t* c = Connection();
    XReply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

inline xcb_window_t Root() {
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

// A window's property of 32-bit values (windows, cardinals); empty when it has none.
inline std::vector<uint32_t> WindowProperty(xcb_window_t w, const char* name, xcb_atom_t type) {
    xcb_connection_t* c = Connection();
    XReply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, Atom(name), type, 0, 4096), nullptr), &std::free);
    if (!r || r->format != 32)
        return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

// The windows the window manager holds, bottom to top.
inline std::vector<xcb_window_t> Stacking() {
    return WindowProperty(Root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
}

inline bool WindowManagerRuns() {
    return !Stacking().empty() || [] {
        xcb_connection_t* c = Connection();
        const xcb_get_property_cookie_t ck =
            xcb_get_property(c, 0, Root(), Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
        XReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, ck, nullptr), &std::free);
        return r && xcb_get_property_value_length(r.get()) == 4;
    }();
}

inline bool Viewable(const QWidget& w) {
    xcb_connection_t* c = Connection();
    XReply<xcb_get_window_attributes_reply_t> r(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w.winId())), nullptr),
        &std::free);
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

inline int StackIndex(const QWidget& w) {
    const std::vector<xcb_window_t> s = Stacking();
    const auto it = std::find(s.begin(), s.end(), xcb_window_t(w.winId()));
    return it == s.end() ? -1 : int(it - s.begin());
}

// Shown and framed by the window manager, and settled there.
inline bool WaitFramed(const QWidget& w) {
    const bool framed = RunEventsUntil([&] { return Viewable(w) && w.frameGeometry() != w.geometry(); });
    QCoreApplication::processEvents();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    return framed;
}

inline QImage Screen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

inline void SaveScreen(const QString& name) {
    QDir().mkpath(QStringLiteral(CLIPMINT_SCREENSHOT_DIR));
    Screen().save(QStringLiteral(CLIPMINT_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

// Whether the control can be seen on the screen as it draws itself (on the screen and not covered).
inline bool SeenOnScreen(QWidget& control) {
    const QImage own = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect at(control.mapToGlobal(QPoint(0, 0)), control.size());
    const QImage screen = Screen().convertToFormat(QImage::Format_RGB32);
    if (!screen.rect().contains(at))
        return false;
    int differ = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            differ += own.pixel(x, y) != screen.pixel(at.x() + x, at.y() + y);
    return differ * 20 < own.width() * own.height(); // at most 5 % differ (focus frames, carets)
}

// Where X shows the window's client area on the screen (the top left corner), whatever Qt believes.
inline QPoint OnScreen(const QWidget& w) {
    xcb_connection_t* c = Connection();
    XReply<xcb_translate_coordinates_reply_t> r(
        xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, xcb_window_t(w.winId()), Root(), 0, 0), nullptr),
        &std::free);
    return r ? QPoint(r->dst_x, r->dst_y) : QPoint(-100000, -100000);
}

// A test on the X display under its window manager (the program runs only on X: DesktopMain.cpp).
class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(RunEventsUntil(WindowManagerRuns)) << "no window manager on the display";
    }
};

} // namespace desktoptest
