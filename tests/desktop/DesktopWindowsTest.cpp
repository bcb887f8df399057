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
#include "tests/desktop/DesktopSupport.h"

#include <functional>
#include <memory>

using namespace clipmint;

namespace {

using namespace desktoptest;

class Desktop : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (HasFatalFailure())
            return;
        w = std::make_unique<apptest::FakeVideoWindow>();
        w->Open();
        f().Window().show();
        ASSERT_TRUE(RunEventsUntil([&] { return Viewable(f().Window()); }));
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
    ASSERT_TRUE(RunEventsUntil([&] { return f().Window().isActiveWindow(); }));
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
    EXPECT_TRUE(RunEventsUntil([&] { return !Viewable(f().Window()); })) << "the main window is minimised";
    EXPECT_TRUE(RunEventsUntil([&] { return !Viewable(p); })) << "the preview goes with it";
    f().Window().showNormal();
    f().Window().activateWindow();
    EXPECT_TRUE(RunEventsUntil([&] { return Viewable(f().Window()); }));
    EXPECT_TRUE(RunEventsUntil([&] { return Viewable(p); })) << "and comes back with it";
}

TEST_F(Desktop, ModalDialogFromAWindowPartlyOffTheScreenIsShownWhole) {
    f().Window().move(-150, 120);
    f().Window().activateWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return f().Window().isActiveWindow() && f().Window().x() == -150; }));
    WithWatermarkDialog([&](TFrmWaterMark& d) {
        SaveScreen(QStringLiteral("desktop-watermark-dialog-at-the-edge"));
        EXPECT_TRUE(area.contains(d.frameGeometry()))
            << d.frameGeometry().x() << "," << d.frameGeometry().y();
        EXPECT_TRUE(SeenOnScreen(*testsupport::Named<QWidget>(d, "BtnLoadImage")));
    });
}
