// The main window: its controls in place, start-up and shut-down, refusing to close while busy, the
// window region and the title strip.
#include <QMouseEvent>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/ui/Properties.h"
#include "tests/app/main/MainWindowSupport.h"

using namespace clipmint;
using ::testing::HasSubstr;

namespace {

using apptest::PlacedControl;

// Every control whose position and size the window's layout fixes, besides the shell's fixed ones.
const PlacedControl kLayout[] = {
    {"BtnHelp", "FrmClipmint", {376, 36, 90, 36}},
    {"PanelVideo", "FrmClipmint", {12, 78, 455, 293}},
    {"LabelVideoSize", "PanelVideo", {22, 9, 0, 0}},
    {"ImageViewBk", "PanelVideo", {0, 0, 128, 128}, PlacedControl::XY},
    {"PanelViewBk", "PanelVideo", {22, 30, 412, 180}},
    {"PanelPlayBk", "PanelViewBk", {0, 0, 412, 180}},
    {"ImagePlay", "PanelPlayBk", {0, 0, 412, 180}},
    {"LabelPTS", "PanelVideo", {22, 216, 0, 0}},
    {"TrackBarPlay", "PanelVideo", {1, 233, 453, 23}},
    {"BtnPrvKeyFrame", "PanelVideo", {78, 260, 100, 26}},
    {"BtnNextFrame", "PanelVideo", {178, 260, 100, 26}},
    {"BtnNextKeyFrame", "PanelVideo", {278, 260, 100, 26}},
    {"PanelState", "PanelVideo", {93, 85, 271, 71}},
    {"PanelCut", "FrmClipmint", {12, 371, 455, 50}},
    {"BtnSetStart", "PanelCut", {6, 13, 0, 0}},
    {"BtnGoToStart", "PanelCut", {106, 13, 24, 26}},
    {"LabelLen", "PanelCut", {132, 3, 189, 21}},
    {"LabelStart", "PanelCut", {132, 25, 94, 21}},
    {"LabelEnd", "PanelCut", {227, 25, 94, 21}},
    {"BtnGoToEnd", "PanelCut", {323, 13, 24, 26}},
    {"BtnSetEnd", "PanelCut", {347, 13, 0, 0}},
    {"PanelGif", "FrmClipmint", {12, 428, 455, 193}},
    {"LabelGif", "PanelGif", {4, 0, 0, 0}},
    {"SpinEditScale", "PanelGif", {83, 31, 50, 21}},
    {"Label2", "PanelGif", {137, 35, 0, 0}},
    {"CheckBoxCustom", "PanelGif", {158, 33, 0, 0}},
    {"LabelGifWidth", "PanelGif", {223, 35, 0, 0}},
    {"SpinEditWidth", "PanelGif", {236, 31, 50, 21}},
    {"LabelGifHeight", "PanelGif", {292, 35, 0, 0}},
    {"SpinEditHeight", "PanelGif", {302, 31, 50, 21}},
    {"CheckBoxStretch", "PanelGif", {357, 33, 0, 0}},
    {"LabelX", "PanelGif", {227, 60, 0, 0}},
    {"SpinEditX", "PanelGif", {236, 56, 50, 21}},
    {"LabelY", "PanelGif", {293, 60, 0, 0}},
    {"SpinEditY", "PanelGif", {302, 56, 50, 21}},
    {"RzSeparator1", "PanelGif", {83, 83, 382, 0}},
    {"SpinEditSpeed", "PanelGif", {83, 92, 50, 21}},
    {"Label3", "PanelGif", {137, 96, 0, 0}},
    {"ComboBoxFrameCount", "PanelGif", {83, 116, 110, 21}},
    {"ComboBoxColor", "PanelGif", {83, 143, 110, 21}},
    {"LabelGifLoop", "PanelGif", {83, 169, 0, 0}},
    {"BtnPreview", "PanelGif", {347, 0, 0, 0}},
    {"BtnWM", "PanelGif", {206, 88, 0, 0}},
    {"LabelPos", "PanelGif", {317, 97, 0, 0}},
    {"ImageWM", "PanelGif", {208, 116, 244, 46}},
};

// A decoder that only counts how often its file is closed.
class ClosingDecoder : public TVideoDecoder {
  public:
    // The decoder holds a reference to the caller's counter, so the counter must outlive the
    // window; in the tests below `closes` is declared before `form` and is therefore destroyed
    // after it.
    explicit ClosingDecoder(int& closes, bool firstCloseFails = false)
        : closes_(closes), firstCloseFails_(firstCloseFails) {}
    // Every query fails or answers empty (no streams, no media time), so no video ever opens here;
    // only CloseMediaFile has an effect.
    bool OpenMediaFile(const std::string&) override { return false; }
    void CloseMediaFile() override {
        // The call is counted before the check, so with firstCloseFails the first close throws
        // with `closes` already at 1, and every later close only counts.
        if (++closes_ == 1 && firstCloseFails_)
            throw std::runtime_error("The video cannot be closed.");
    }
    bool DescribeFile(TFileInfo&) override { return false; }
    bool DescribeVideoStream(TVideoStreamInfo&) override { return false; }
    std::string DemuxerName() const override { return {}; }
    int CountOfVideoStreams() const override { return 0; }
    int CountOfAudioStreams() const override { return 0; }
    bool Seek(int, TMediaTime) override { return false; }
    bool Decode(int) override { return false; }
    bool JumpToNextKeyFrame(int) override { return false; }
    bool JumpToPreviousKeyFrame(int) override { return false; }
    bool BackOneFrame(int) override { return false; }
    bool RenderFrameToBitmap(TFrameBitmap&) override { return false; }
    TMediaTime CurrentFrameTime() const override { return kNoMediaTime; }
    bool EndReached() const override { return false; }

  private:
    // A reference rather than a copy, so the test reads the count in its own variable after the
    // window has closed.
    int& closes_;
    bool firstCloseFails_;
};

} // namespace

TEST(MainWindow, EveryControlIsInPlaceUnderItsName) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    // Each kLayout entry is checked against its parent; in the loop that follows, QRect::right()
    // is left + width - 1, so 79 means a caption's last pixel column is 79 and the next column,
    // 80, is free.
    apptest::ExpectEveryControlInPlace(form->Window(), kLayout);
    // The captions of the option rows end at x 80, whatever their text.
    for (const char* name : {"LabelGifSize", "LabelGifSpeed", "LabelGifFrame", "LabelGifColor"})
        EXPECT_EQ(qobject_cast<QWidget*>(form->Window().FindComponent(name))->geometry().right(), 79) << name;
    // These components have no fixed geometry in kLayout but must still exist under these names; a
    // missing one gives nullptr, and the streamed name says which one it is.
    for (const char* name : {"ImageBkPic", "Label1", "LabelStep1", "LabelStep2", "LabelStep3", "LabelStep4",
                             "LabelWait", "RzProgressBar1", "BtnCancel", "SeparatorGif", "LabelGifSpeed",
                             "LabelGifFrame", "LabelGifColor", "LabelGifSize", "OpenDialogVideo",
                             "SaveDialog1", "ImageListLanguage", "PopupMenuLanguage", "LabelLanguage"})
        EXPECT_NE(form->Window().FindComponent(name), nullptr) << name;
    EXPECT_EQ(Hint(form->Ctl<TBitmapButton>("BtnNextFrame")), "Next frame (Shift+Right)");
    // Only the first 18 characters are compared: the description, the '|' and the start of the
    // first pattern, whatever patterns follow.
    EXPECT_EQ(form->Ctl<TFileDialog>("OpenDialogVideo")->Filter().left(18), "Video files|*.3GP;");
    EXPECT_EQ(form->Ctl<TFileDialog>("SaveDialog1")->DefaultExt(), "gif");
    // Before any video is opened, the track bar and the cut and GIF panels are disabled.
    EXPECT_FALSE(form->Ctl<TTrackBar>("TrackBarPlay")->isEnabled());
    EXPECT_FALSE(form->Ctl<TPanel>("PanelCut")->Enabled());
    EXPECT_FALSE(form->Ctl<TPanel>("PanelGif")->Enabled());
    EXPECT_EQ(form->Ctl<TTrackBar>("TrackBarPlay")->Max(), 500);
}

// The temporary folder holds only the shipped language files, so everything read here is a
// default: English as the one language, the versioned title, and no video, cut or watermark.
TEST(MainWindow, StartUpOnAFirstRun) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    EXPECT_EQ(form->Shell().CurrentLanguage, "English");
    EXPECT_EQ(form->Shell().LanguageNames, QStringList{"English"});
    EXPECT_EQ(form->Ctl<TAALabel>("LabelTitle")->Caption(), "Clipmint 3.0.0.0");
    EXPECT_EQ(Application::Title(), "Clipmint 3.0.0.0");
    EXPECT_EQ(form->Ctl<TLabel>("LabelStart")->Caption(), "N/A");
    EXPECT_EQ(form->Ctl<TLabel>("LabelEnd")->Caption(), "N/A");
    EXPECT_FALSE(form->Ctl<TBitmapButton>("BtnGoToStart")->isEnabled());
    EXPECT_TRUE(form->Ctl<TLabel>("LabelVideoSize")->Caption().isEmpty());
    // -1 marks "no video yet" for both the width and the frame duration.
    EXPECT_EQ(form->Shell().State.VideoWidth, -1);
    EXPECT_EQ(form->Shell().State.FrameDurationMs, -1.0);
    EXPECT_FALSE(form->Shell().HasWatermark());
    // With no watermark the bitmap still exists with a width of 1; the preview tests also treat a
    // one-pixel picture as "no watermark".
    EXPECT_EQ(form->Shell().WatermarkBitmap.Width(), 1);
    // The background is 479 x 632, the size the region test below measures against.
    EXPECT_EQ(form->Ctl<TImage>("ImageBk")->Picture().size(), QSize(479, 632));
    ASSERT_NE(form->Shell().ShadowWindow, nullptr);
    EXPECT_EQ(form->Shell().ShadowWindow->AttachedForm(), &form.Window());
    EXPECT_EQ(form->Shell().ShadowWindow->ShadowColor(), QColor(128, 128, 128));
    EXPECT_TRUE(form->Ctl<TAALabel>("LabelLanguage")->isHidden());
    EXPECT_TRUE(form->Ctl<TImage>("ImageLanguage")->isHidden());
    // The look of the three command buttons does not change while a conversion disables them.
    EXPECT_EQ(form->Ctl<TBitmapButton>("BtnSave")->Picture(TBitmapButton::Disabled),
              form->Ctl<TBitmapButton>("BtnSave")->Picture(TBitmapButton::Normal));
    // A first run with no settings file shows no message box.
    EXPECT_TRUE(folder.dialogs.messages.empty());
}

namespace {

// A main window whose decoder counts the closes of its file (the first one failing when asked).
TMainWindowPtr<TFrmClipmintTestAccess> OpenCountingCloses(apptest::MainWindowFolder& folder, int& closes,
                                                          bool firstCloseFails = false) {
    TMainWindowSetup setup;
    // The program folder is the temporary one, so the settings are read from it and written back
    // to it.
    setup.appDir = QString::fromStdString(folder.Path());
    // `closes` is captured by reference and firstCloseFails by value; the encoder wraps a
    // ClosingDecoder and a callback that answers false for every string.
    setup.makeEncoder = [&closes, firstCloseFails] {
        return std::make_unique<TFFEncoder>(std::make_unique<ClosingDecoder>(closes, firstCloseFails),
                                            [](const std::string&) { return false; });
    };
    return OpenMainWindow<TFrmClipmintTestAccess>(folder.dialogs, setup);
}

} // namespace

// Closing closes the video, frees the shadow and writes the settings while the window still stands
// (a failure can be shown then); destroying the window afterwards writes nothing more.
TEST(MainWindow, ShutDownClosesTheVideoAndFreesTheShadowThenWritesTheSettings) {
    apptest::MainWindowFolder folder;
    int closes = 0;
    auto form = OpenCountingCloses(folder, closes);
    // The window must be shown for its shadow to be visible.
    form->Window().show();
    EXPECT_TRUE(form->Shell().ShadowWindow->isVisible());
    // close() returns true only when the close is accepted.
    EXPECT_TRUE(form->Window().close());
    // Exactly one close of the media file, even though no file was ever opened.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(form->Shell().ShadowWindow, nullptr);
    EXPECT_TRUE(form->Shell().State.SuppressChange);
    const std::string ini = testsupport::ReadFile(folder.dir.file("Options.ini"));
    EXPECT_NE(ini.find("[GIF]"), std::string::npos);
    // find() gives npos when a key is missing, and npos is the largest value: a missing "Scale=20"
    // fails this check, but a missing "[LANGUAGE]" would pass, which is why the next line checks
    // the language key on its own.
    EXPECT_LT(ini.find("Scale=20"), ini.find("[LANGUAGE]"));
    EXPECT_NE(ini.find("Default=English"), std::string::npos);
    // With the file removed, the reset below shows whether the destructor writes it a second time.
    std::filesystem::remove(folder.dir.path() / "Options.ini");
    form.reset();
    EXPECT_FALSE(std::filesystem::exists(folder.dir.path() / "Options.ini")) << "written once a run";
}

// An error while closing is shown by the error guard, not thrown through Qt's event loop; the window
// still closes and its settings are still written. Settings that cannot be written are shown too.
TEST(MainWindow, ClosingRunsInsideTheErrorGuard) {
    apptest::MainWindowFolder folder;
    int closes = 0;
    auto form = OpenCountingCloses(folder, closes, true);
    form->Window().show();
    // A directory named Options.ini cannot be replaced by a file, so writing the settings fails
    // and is reported as the second message.
    std::filesystem::create_directory(folder.dir.path() / "Options.ini"); // cannot be replaced
    // The close is still accepted even though the decoder's first close throws.
    EXPECT_TRUE(form->Window().close());
    EXPECT_FALSE(form->Window().isVisible());
    // Exactly two messages, in order: the decoder's error text, then the write failure naming the
    // file.
    ASSERT_EQ(folder.dialogs.messages.size(), 2u);
    EXPECT_EQ(folder.dialogs.messages[0].text, "The video cannot be closed.");
    EXPECT_THAT(folder.dialogs.messages[1].text.toStdString(), HasSubstr("Options.ini"));
    for (const auto& m : folder.dialogs.messages)
        EXPECT_EQ(m.icon, TMsgIcon::Error);
    form.reset();
    // Destruction after close adds no message, so the failed write is not retried there.
    EXPECT_EQ(folder.dialogs.messages.size(), 2u) << "nothing shown from the destructor";
}

TEST(MainWindow, BusyRefusesEveryCloseButMinimiseWorks) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    form->Window().show();
    // Busy is set directly on the state; no conversion runs.
    form->Shell().State.Busy = true;
    // The window's own close button is refused, just like the system request below.
    form->Ctl<TBitmapButton>("BtnSysClose")->Click();
    EXPECT_TRUE(form->Window().isVisible());
    EXPECT_FALSE(form->Window().close()); // a system close request (Alt+F4, the task bar)
    EXPECT_TRUE(form->Window().isVisible());
    // At least one refusal is counted; the test does not fix whether the button click also counts
    // as a separate refusal.
    EXPECT_GE(form->Window().RefusedCloseCount(), 1);
    // A refused close leaves the shadow in place.
    EXPECT_NE(form->Shell().ShadowWindow, nullptr);
    // Minimising still works while busy, and it hides the shadow.
    form->Ctl<TBitmapButton>("BtnSysMinSize")->Click();
    EXPECT_TRUE(form->Window().isMinimized());
    EXPECT_FALSE(form->Shell().ShadowWindow->isVisible());
    // The window is restored before Busy is cleared, so the final click is an ordinary close.
    form->Window().showNormal();
    form->Shell().State.Busy = false;
    form->Ctl<TBitmapButton>("BtnSysClose")->Click();
    EXPECT_FALSE(form->Window().isVisible());
}

TEST(MainWindow, RegionEdges) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    // The region is checked against the 479 x 632 background.
    const QRegion r = form->Window().WindowRegion();
    // Left and top edges one pixel inside the client area, right and bottom on its border.
    EXPECT_FALSE(r.contains(QPoint(0, 300)));
    // x 0 falls outside and x 1 inside, while x 478, the background's last column, is inside, so
    // the region spans columns 1 to 478 and rows 1 to 631.
    EXPECT_TRUE(r.contains(QPoint(1, 300)));
    EXPECT_TRUE(r.contains(QPoint(478, 300)));
    EXPECT_FALSE(r.contains(QPoint(240, 0)));
    EXPECT_TRUE(r.contains(QPoint(240, 1)));
    EXPECT_TRUE(r.contains(QPoint(240, 631)));
    // Both corner points are inclusive: the rectangle is 478 wide and 631 high.
    EXPECT_EQ(r.boundingRect(), QRect(QPoint(1, 1), QPoint(478, 631)));
    // Rounded corners.
    for (QPoint p : {QPoint(1, 1), QPoint(478, 1), QPoint(1, 631), QPoint(478, 631)})
        EXPECT_FALSE(r.contains(p));
    // Points 4 pixels in from the corners lie inside, so the rounding cuts less than that off each
    // corner along the diagonal.
    for (QPoint p : {QPoint(5, 5), QPoint(474, 627)})
        EXPECT_TRUE(r.contains(p));
}

TEST(MainWindow, AnyMouseButtonOnTheTitleStripMovesTheWindow) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    form->Window().show();
    // The window starts from a known position, so the expected one is a plain sum.
    form->Window().move(100, 100);
    const QPoint start = form->Window().pos();
    QWidget* strip = form->Ctl<TLabel>("LabelFormTop");
    const QPoint local(200, 10);
    const QPoint global = strip->mapToGlobal(local);
    // The right button is pressed, to show that any button, not only the left, starts the drag.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(strip, &press);
    // A move event carries NoButton as its cause and RightButton as the held button, the way Qt
    // reports a drag.
    QMouseEvent moveEv(QEvent::MouseMove, local + QPoint(30, 20), global + QPoint(30, 20), Qt::NoButton,
                       Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &moveEv);
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPoint(30, 20), global + QPoint(30, 20),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &release);
    // The window moves by the mouse's 30, 20 offset.
    EXPECT_EQ(form->Window().pos(), start + QPoint(30, 20));
    // The shadow stays 16 pixels up and left of the window, so it follows the drag.
    EXPECT_EQ(form->Shell().ShadowWindow->pos(), form->Window().pos() - QPoint(16, 16));
}

TEST(MainWindow, HelpAndHomePagesByLanguage) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    form->Ctl<TBitmapButton>("BtnHelp")->Click();
    // The title label's click handler is called directly; it opens the home page.
    form->Window().LabelTitleClick();
    // The scripted dialogs record each URL instead of opening it, in the order of the two calls.
    ASSERT_EQ(folder.dialogs.openedUrls.size(), 2u);
    EXPECT_EQ(folder.dialogs.openedUrls[0], form->Window().HelpPageAddress());
    EXPECT_EQ(folder.dialogs.openedUrls[1], form->Window().HomePageAddress());
    const QString help = form->Window().HelpPageAddress(), home = form->Window().HomePageAddress();
    // The addresses depend on CurrentLanguage and are worked out on each call.
    form->Shell().CurrentLanguage = "Chinese";
    EXPECT_NE(form->Window().HelpPageAddress(), help);
    EXPECT_NE(form->Window().HomePageAddress(), home);
    // A name that differs only in case does not match "Chinese", so it gives the same address as
    // English.
    form->Shell().CurrentLanguage = "chinese"; // compared exactly
    EXPECT_EQ(form->Window().HelpPageAddress(), help);
}

TEST(MainWindow, AnErrorInAHandlerIsShownAndGoesNoFurther) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    // Handler wraps the lambda, so its exception is caught and shown instead of leaving the slot.
    form->Ctl<TBitmapButton>("BtnWM")->OnClick =
        form->Window().Handler([] { throw std::runtime_error("Can not create file /x.gif"); });
    // PanelGif starts disabled (see the first test), so it is enabled here for the button inside
    // it to take the click.
    form->Ctl<TPanel>("PanelGif")->SetEnabled(true);
    form->Ctl<TBitmapButton>("BtnWM")->Click();
    ASSERT_EQ(folder.dialogs.messages.size(), 1u);
    EXPECT_EQ(folder.dialogs.messages[0].text, "Can not create file /x.gif");
    // The box's caption is the application title.
    EXPECT_EQ(folder.dialogs.messages[0].caption, "Clipmint 3.0.0.0");
}

// On a fresh install (no Temp folder yet) a watermark survives the exit and comes back at the next
// start; when the folder cannot be made, closing says so.
TEST(MainWindow, WatermarkIsKeptOnAFreshInstallOrTheFailureShown) {
    apptest::MainWindowFolder folder;
    // Precondition for a fresh install: no Temp folder exists yet.
    ASSERT_FALSE(std::filesystem::exists(folder.dir.path() / "Temp"));
    {
        auto form = folder.Open();
        form->Window().show();
        form->Shell().WatermarkBitmap.Allocate(4, 3, TIEPixelFormat::ie24RGB);
        // FillArea's corners are inclusive: (0,0) to (3,2) covers all 4 x 3 pixels, which is why
        // the corner pixel (3,2) is checked after reloading.
        form->Shell().WatermarkBitmap.FillArea(0, 0, 3, 2, TBGR{0, 0, 255});
        form->Shell().State.WMPosX = 7;
        // Closing creates the Temp folder and writes the watermark as wp.png with no message.
        EXPECT_TRUE(form->Window().close());
    }
    EXPECT_TRUE(folder.dialogs.messages.empty());
    EXPECT_TRUE(std::filesystem::exists(folder.dir.path() / "Temp" / "wp.png"));
    {
        auto form = folder.Open();
        ASSERT_TRUE(form->Shell().HasWatermark());
        // The far corner survives the write and the reload at the next start, and so does the
        // position.
        EXPECT_EQ(form->Shell().WatermarkBitmap.Pixel(3, 2), (TBGR{0, 0, 255}));
        EXPECT_EQ(form->Shell().State.WMPosX, 7);
        form->Window().show();
        std::filesystem::remove_all(folder.dir.path() / "Temp");
        // A file now stands where the folder would be made, so saving the watermark fails on this
        // close.
        apptest::Write(folder.dir.path() / "Temp", "a file in the folder's place");
        EXPECT_TRUE(form->Window().close());
    }
    // Exactly one error, and its text names the Temp folder.
    ASSERT_EQ(folder.dialogs.messages.size(), 1u);
    EXPECT_EQ(folder.dialogs.messages[0].icon, TMsgIcon::Error);
    EXPECT_THAT(folder.dialogs.messages[0].text.toStdString(), HasSubstr("Temp"));
}
