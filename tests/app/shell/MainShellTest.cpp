// The shared main window with a program that does nothing of its own: the window starts, takes a video
// in, runs a busy time and shuts down by itself, so no program can forget a part of the shell's work.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/main/FrmClipmint.h"
#include "app/shell/MainFormBase.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/shell/ShellTestAccess.h"
#include "tests/support/FakeVideoDecoder.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"

using namespace clipmint;

namespace {

// A program with no controls, texts or settings of its own: every hook is empty.
class TEmptyProgram : public IMainProgram {
  public:
    TEmptyProgram(IMainShell& shell, TMainWindowKey) : shell_(shell) {}
    // Clipmint's layout, with the thumbnail on the window itself.
    static TShellLayout Layout() {
        TShellLayout l = TFrmClipmint::Layout();
        l.watermarkViewParent.clear();
        return l;
    }

    void CreateOwnControls() override {}
    QString ShellText(TShellText) const override { return QStringLiteral("text"); }
    void LoadOptions() override {}
    void SaveOptions() override {}
    void LoadMessages(const QString&) override {}
    void AfterRelabel(const QString&) override {}
    void LayoutSeparators() override {}
    void ShowVideoInfo(bool) override {}
    void VideoRefused() override {}
    void VideoOpened(const TVideoStreamInfo&) override {}
    void SetVideoLoaded(bool) override {}
    void SetWorkingControlsEnabled(bool) override {}
    void SaveGif() override {}
    void ClosePreview() override {}

    IMainShell& shell_;
};

// The same program with Clipmint's layout as it is: the thumbnail in Clipmint's options panel, which
// this program does not make.
class TProgramWithoutThumbnailPanel : public TEmptyProgram {
  public:
    using TEmptyProgram::TEmptyProgram;
    static TShellLayout Layout() { return TFrmClipmint::Layout(); }
};

class EmptyProgramWindow {
  public:
    EmptyProgramWindow() {
        setup.appDir = QString::fromStdString(apptest::Folder(dir));
        setup.systemLanguage = [] { return QStringLiteral("English"); };
        setup.makeEncoder = [this] {
            auto d = std::make_unique<testsupport::FakeVideoDecoder>();
            dec = d.get();
            d->pictures = testsupport::FakeVideoDecoder::Even(50, 40000, 10, 64, 48);
            d->duration = 2000000;
            return std::make_unique<TFFEncoder>(std::move(d), [](const std::string&) { return true; });
        };
    }
    template <class T> T* Ctl(const char* name) const { return testsupport::Ctl<T>(form.Window(), name); }

    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    TMainWindowSetup setup;
    testsupport::FakeVideoDecoder* dec = nullptr;
    TMainWindowPtr<TEmptyProgram> form;
};

} // namespace

TEST(MainShell, AProgramWithoutHooksOfItsOwnGetsAWorkingWindow) {
    EmptyProgramWindow w;
    w.form = OpenMainWindow<TEmptyProgram>(w.dialogs, w.setup);
    TImage* thumbnail = w.Ctl<TImage>("ImageWM");
    EXPECT_EQ(thumbnail->parentWidget(), &w.form.Window());
    EXPECT_EQ(thumbnail->geometry(), QRect(208, 116, 244, 46));
    EXPECT_FALSE(w.Ctl<TTrackBar>("TrackBarPlay")->isEnabled());
    EXPECT_FALSE(w.Ctl<TBitmapButton>("BtnNextFrame")->isEnabled());
    w.form.Window().show();

    // Opening a video: the shared controls, the duration, the first picture and the focus.
    w.dialogs.files.push_back(QStringLiteral("clip.mp4"));
    w.form.Window().BtnOpenClick();
    for (const char* name :
         {"TrackBarPlay", "LabelPTS", "BtnPrvKeyFrame", "BtnNextFrame", "BtnNextKeyFrame", "BtnSetStart",
          "BtnSetEnd", "LabelStart", "LabelEnd", "ImageWM", "BtnOpen", "BtnSave", "BtnHelp"})
        EXPECT_TRUE(w.Ctl<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(w.Ctl<TLabel>("LabelPTS")->Caption(), "00:00:00.000 / 00:00:02.000");
    EXPECT_TRUE(w.Ctl<TPanel>("PanelViewBk")->isVisibleTo(w.Ctl<TPanel>("PanelVideo")));
    EXPECT_EQ(TMainFormBaseTestAccess(w.form.Window()).FrameBitmap.Bits()[0], 0) << "the first picture";
    EXPECT_EQ(w.form.Window().focusWidget(), w.Ctl<TTrackBar>("TrackBarPlay"));

    // A conversion's busy time disables the video's controls and the command row, and gives them back.
    IMainShell& shell = w.form->shell_;
    shell.RunBusy([&] {
        for (const char* name :
             {"TrackBarPlay", "LabelPTS", "BtnNextFrame", "BtnSetStart", "BtnOpen", "BtnSave"})
            EXPECT_FALSE(w.Ctl<QWidget>(name)->isEnabled()) << name;
    });
    for (const char* name : {"TrackBarPlay", "LabelPTS", "BtnNextFrame", "BtnSetStart", "BtnOpen", "BtnSave"})
        EXPECT_TRUE(w.Ctl<QWidget>(name)->isEnabled()) << name;

    // A file that is no video leaves the window without one.
    w.dec->videoStreams = 0;
    w.dialogs.files.push_back(QStringLiteral("sound.wav"));
    w.form.Window().BtnOpenClick();
    for (const char* name : {"TrackBarPlay", "LabelPTS", "BtnNextFrame", "BtnSetStart", "ImageWM"})
        EXPECT_FALSE(w.Ctl<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(w.Ctl<TBitmapButton>("BtnOpen")->isEnabled());
    w.form.reset();
}

TEST(MainShell, ALayoutPuttingTheThumbnailInAControlThatIsMissingIsRefused) {
    EmptyProgramWindow w;
    try {
        OpenMainWindow<TProgramWithoutThumbnailPanel>(w.dialogs, w.setup);
        ADD_FAILURE() << "the window started";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "The layout puts the watermark thumbnail in \"PanelGif\", which the program's "
                               "controls do not include");
    }
}
