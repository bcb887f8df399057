// The preview and the dialogs on a desktop as the user meets them (a 1280 x 800 X display under a
// window manager): the preview opened beside a centred main window stays whole on the screen, it
// stays above the main window but below the dialogs, it is minimised with the main window, and a
// modal dialog opened from a window partly off the screen is shown whole. Screenshots of the screen
// go to the build folder.
#include "app/preview/FrmPreveiw.h"
#include "app/watermark/FrmWaterMark.h"
#include "platform/ui/Buttons.h"
#include "tests/app/main/VideoWindowSupport.h"
#include "tests/app/preview/PreviewControls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace clipmint;

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

template <class T> using XReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(const char* name) {
    xcb_connection_t* c = Connection();
    XReply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t Root() {
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

// The windows the window manager holds, bottom to top.
std::vector<xcb_window_t> Stacking() {
    xcb_connection_t* c = Connection();
    const xcb_get_property_cookie_t ck =
        xcb_get_property(c, 0, Root(), Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 4096);
    XReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, ck, nullptr), &std::free);
    if (!r || r->format != 32)
        return {};
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
    return {w, w + xcb_get_property_value_length(r.get()) / 4};
}

bool WindowManagerRuns() {
    return !Stacking().empty() || [] {
        xcb_connection_t* c = Connection();
        const xcb_get_property_cookie_t ck =
            xcb_get_property(c, 0, Root(), Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
        XReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, ck, nullptr), &std::free);
        return r && xcb_get_property_value_length(r.get()) == 4;
    }();
}

bool Viewable(const QWidget& w) {
    xcb_connection_t* c = Connection();
    XReply<xcb_get_window_attributes_reply_t> r(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(w.winId())), nullptr),
        &std::free);
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

int StackIndex(const QWidget& w) {
    const std::vector<xcb_window_t> s = Stacking();
    const auto it = std::find(s.begin(), s.end(), xcb_window_t(w.winId()));
    return it == s.end() ? -1 : int(it - s.begin());
}

// Runs the events until the condition holds (true) or five seconds have passed (false).
bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Shown and framed by the window manager, and settled there.
bool WaitFramed(const QWidget& w) {
    const bool framed = WaitFor([&] { return Viewable(w) && w.frameGeometry() != w.geometry(); });
    QCoreApplication::processEvents();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    return framed;
}

QImage Screen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

void SaveScreen(const QString& name) {
    QDir().mkpath(QStringLiteral(CLIPMINT_SCREENSHOT_DIR));
    Screen().save(QStringLiteral(CLIPMINT_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

// Whether the control can be seen on the screen as it draws itself (on the screen and not covered).
bool SeenOnScreen(QWidget& control) {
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

class Desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display with a window manager (run through run-on-xvfb)";
        ASSERT_TRUE(WaitFor(WindowManagerRuns)) << "no window manager on the display";
        w = std::make_unique<apptest::FakeVideoWindow>();
        w->Open();
        f().Window().show();
        ASSERT_TRUE(WaitFor([&] { return Viewable(f().Window()); }));
        area = f().Window().screen()->availableGeometry();
    }
    void TearDown() override {
        SetModalHook({});
        if (w)
            f().Preview.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w.reset();
        QCoreApplication::processEvents();
    }
    TFrmClipmintTestAccess& f() { return *w->form; }
    TFrmPreveiw& OpenPreview() {
        f().Ctl<TBitmapButton>("BtnPreview")->Click();
        TFrmPreveiw* p = f().Preview.Window();
        EXPECT_NE(p, nullptr);
        EXPECT_TRUE(WaitFramed(*p));
        return *p;
    }
    // Runs the watermark dialog; the check sees it shown and framed, then it is cancelled.
    void WithWatermarkDialog(const std::function<void(TFrmWaterMark&)>& check) {
        bool ran = false;
        SetModalHook([&](TForm& form) {
            auto* d = qobject_cast<TFrmWaterMark*>(&form);
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(WaitFramed(*d));
            check(*d);
            ran = true;
            testsupport::Named<TButton>(*d, "BtnCancel")->Click();
        });
        f().Ctl<TBitmapButton>("BtnWM")->Click();
        EXPECT_TRUE(ran);
    }

    std::unique_ptr<apptest::FakeVideoWindow> w;
    QRect area;
};

} // namespace

TEST_F(Desktop, PreviewBesideTheCentredMainWindowIsWhollyOnTheScreen) {
    ASSERT_EQ(area.width(), 1280);
    ASSERT_GT(f().Window().x() + f().Window().width() + 6 + 600, area.right())
        << "beside the window it would stick out";
    TFrmPreveiw& p = OpenPreview();
    SaveScreen(QStringLiteral("desktop-preview"));
    EXPECT_TRUE(area.contains(p.frameGeometry()))
        << p.frameGeometry().x() << "," << p.frameGeometry().y() << " " << p.frameGeometry().width() << "x"
        << p.frameGeometry().height();
    const testsupport::PreviewControls c(p);
    EXPECT_TRUE(SeenOnScreen(*c.BtnOk)) << "Close";
    EXPECT_TRUE(SeenOnScreen(*c.BtnRefresh)) << "Refresh";
}

TEST_F(Desktop, PreviewStaysAboveTheMainWindowAndBelowTheDialogs) {
    TFrmPreveiw& p = OpenPreview();
    // The user clicks the main window: it comes forward, the preview stays above it.
    f().Window().raise();
    f().Window().activateWindow();
    ASSERT_TRUE(WaitFor([&] { return f().Window().isActiveWindow(); }));
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_GT(StackIndex(p), StackIndex(f().Window()));
    WithWatermarkDialog([&](TFrmWaterMark& d) {
        SaveScreen(QStringLiteral("desktop-preview-and-watermark-dialog"));
        EXPECT_GT(StackIndex(d), StackIndex(p));
        EXPECT_TRUE(d.frameGeometry().intersects(p.frameGeometry())) << "the two overlap on this screen";
        for (const char* name : {"BtnCancel", "BtnOk", "SpinEditWidth", "SpinWMy"})
            EXPECT_TRUE(SeenOnScreen(*testsupport::Named<QWidget>(d, name))) << name;
    });
}

TEST_F(Desktop, PreviewIsMinimisedAndRestoredWithTheMainWindow) {
    TFrmPreveiw& p = OpenPreview();
    ASSERT_TRUE(Viewable(p));
    f().Ctl<TBitmapButton>("BtnSysMinSize")->Click();
    EXPECT_TRUE(WaitFor([&] { return !Viewable(f().Window()); })) << "the main window is minimised";
    EXPECT_TRUE(WaitFor([&] { return !Viewable(p); })) << "the preview goes with it";
    f().Window().showNormal();
    f().Window().activateWindow();
    EXPECT_TRUE(WaitFor([&] { return Viewable(f().Window()); }));
    EXPECT_TRUE(WaitFor([&] { return Viewable(p); })) << "and comes back with it";
}

TEST_F(Desktop, ModalDialogFromAWindowPartlyOffTheScreenIsShownWhole) {
    f().Window().move(-150, 120);
    f().Window().activateWindow();
    ASSERT_TRUE(WaitFor([&] { return f().Window().isActiveWindow() && f().Window().x() == -150; }));
    WithWatermarkDialog([&](TFrmWaterMark& d) {
        SaveScreen(QStringLiteral("desktop-watermark-dialog-at-the-edge"));
        EXPECT_TRUE(area.contains(d.frameGeometry()))
            << d.frameGeometry().x() << "," << d.frameGeometry().y();
        EXPECT_TRUE(SeenOnScreen(*testsupport::Named<QWidget>(d, "BtnLoadImage")));
    });
}
