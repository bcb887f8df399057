// The Save button and the conversion run from the main window: the checks before saving, the
// frame-count and size questions at their limits, the save dialog, Cancel during the conversion, a
// failed write, and the whole way from a generated video (also a quarter-turned one) to a GIF read
// back by giflib.
#include <gtest/gtest.h>

#include <QTimer>
#include <cmath>
#include <filesystem>

#include "app/core/Conversion.h"
#include "tests/app/ConversionSupport.h"
#include "tests/app/main/VideoWindowSupport.h"
#include "tests/support/TestVideos.h"

using namespace clipmint;
using apptest::FakeVideoWindow;
using testsupport::TempDir;

namespace {

TEST(MainWindowSave, NeedsAVideoAndAClip) {
    FakeVideoWindow w;
    w.form->Ctl<TBitmapButton>("BtnSave")->Click();
    EXPECT_EQ(w.LastMessage(), "Please open a video file.");
    EXPECT_EQ(w.folder.dialogs.messages.back().caption, "Information");
    w.Open();
    w.form->Ctl<TBitmapButton>("BtnSave")->Click();
    EXPECT_EQ(w.folder.dialogs.messages.back().text.toStdString(), w.form->Messages.MS_InfoSetClip);
    EXPECT_TRUE(w.folder.dialogs.fileRequests.size() == 1u) << "only the open dialog ran";
}

TEST(MainWindowSave, QuestionsAtAndJustOverTheirLimits) {
    FakeVideoWindow w;
    w.OpenAndMark(0, 49); // 1.96 s: whole seconds 1, so Round(1 / 40 x 1000) + 1 = 26 frames
    TFrmClipmintTestAccess& f = *w.form;
    f.Ctl<TComboBox>("ComboBoxFrameCount")->SetItemIndex(0); // every picture
    f.Ctl<TSpinEdit>("SpinEditScale")->SetValue(100);
    f.Ctl<TCheckBox>("CheckBoxCustom")->SetChecked(true);
    f.Ctl<TSpinEdit>("SpinEditWidth")->SetValue(40);
    f.Ctl<TSpinEdit>("SpinEditHeight")->SetValue(30);
    struct Case {
        int maxFrames, maxWH;
        std::string text; // empty: no question
    };
    const std::string more = "More than 26 frames, too many frames can make Gif files too large.\r\n";
    const std::string wh = f.Messages.MS_InfoWH + "\r\n";
    for (const Case& c : {Case{26, 40, ""}, Case{25, 40, more}, Case{26, 39, wh}, Case{25, 29, more + wh}}) {
        f.Shell().State.MaxFrameCountAsk = c.maxFrames;
        f.MaxWHAsk = c.maxWH;
        EXPECT_EQ(f.SaveWarnings(1), c.text) << c.maxFrames << " " << c.maxWH;
    }
    // A question answered No stops before the save dialog; Yes goes on to it.
    f.Shell().State.MaxFrameCountAsk = 25;
    const size_t dialogs = w.folder.dialogs.fileRequests.size();
    f.Ctl<TBitmapButton>("BtnSave")->Click();
    ASSERT_EQ(w.MessageCount(), 1u);
    EXPECT_EQ(w.LastMessage().toStdString(), more + wh + f.Messages.MS_Continue);
    EXPECT_EQ(w.folder.dialogs.messages.back().icon, TMsgIcon::Question);
    EXPECT_EQ(w.folder.dialogs.fileRequests.size(), dialogs);
    w.folder.dialogs.answers.push_back(TMsgResult::Yes);
    f.Ctl<TBitmapButton>("BtnSave")->Click();
    ASSERT_EQ(w.folder.dialogs.fileRequests.size(), dialogs + 1);
    EXPECT_EQ(w.folder.dialogs.fileRequests.back().filter, "GIF Image (*.gif)|*.gif");
    EXPECT_TRUE(w.folder.dialogs.fileRequests.back().askOverwrite);
    // A text without "1%" is shown as it is.
    f.Messages.MS_InfoFrame = "Many frames.";
    EXPECT_EQ(f.SaveWarnings(1), "Many frames.\r\n" + wh);
}

TEST(MainWindowSave, TheClipIsDecidedByTheMarksNotByTheLabels) {
    FakeVideoWindow w;
    w.Open();
    // A language file may give the labels any text: the unset marks still stop the save.
    w.form->Ctl<TLabel>("LabelStart")->SetCaption("00:00:01.000");
    w.form->Ctl<TLabel>("LabelEnd")->SetCaption("00:00:02.000");
    w.form->Ctl<TBitmapButton>("BtnSave")->Click();
    EXPECT_EQ(w.LastMessage().toStdString(), w.form->Messages.MS_InfoSetClip);
    EXPECT_EQ(w.folder.dialogs.fileRequests.size(), 1u) << "only the open dialog ran";
}

TEST(MainWindowSave, NameWithoutExtensionAsksBeforeReplacingTheGif) {
    FakeVideoWindow w;
    w.OpenAndMark(0, 3);
    TempDir dir;
    const std::string out = dir.file("clip.gif");
    testsupport::Run("printf old > '" + out + "'");
    // The desktop's dialog returns the name as typed; ".gif" is added after it.
    w.folder.dialogs.files.push_back(QString::fromStdString(dir.file("clip")));
    w.folder.dialogs.answers.push_back(TMsgResult::No); // keep it: back to the dialog, then cancelled
    w.form->Ctl<TBitmapButton>("BtnSave")->Click();
    ASSERT_EQ(w.MessageCount(), 1u);
    EXPECT_EQ(w.LastMessage(), "clip.gif already exists.\nDo you want to replace it?");
    EXPECT_EQ(w.folder.dialogs.fileRequests.size(), 3u) << "open, save, save again";
    EXPECT_EQ(w.folder.dialogs.fileRequests.back().fileName.toStdString(), out);
    EXPECT_EQ(testsupport::ReadFile(out), "old");
    // Replacing it, answered Yes.
    w.folder.dialogs.files.push_back(QString::fromStdString(dir.file("clip")));
    w.folder.dialogs.answers.push_back(TMsgResult::Yes);
    w.form->Ctl<TBitmapButton>("BtnSave")->Click();
    EXPECT_EQ(w.LastMessage().toStdString(), w.form->Messages.MS_Success + "\r\n" + out);
    EXPECT_NE(testsupport::ReadFile(out), "old");
}

TEST(MainWindowSave, FileFiltersMatchBothCasesAndShowTheirPatternsOnce) {
    FakeVideoWindow w;
    w.Open();
    const QString video = w.folder.dialogs.fileRequests.back().filter;
    for (const char* pattern : {"*.mp4;", "*.MP4;", "*.mkv;", "*.MKV;", "*.wmv;", "*.WMV;"})
        EXPECT_TRUE(video.contains(pattern)) << pattern;
    EXPECT_EQ(ConvertFileFilter("GIF Image (*.gif)|*.gif"), "GIF Image (*.gif)");
}

TEST(MainWindowSave, TheProgressBarShowsNoTextAndTheCommandButtonsLookUnchangedWhileBusy) {
    FakeVideoWindow w;
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    EXPECT_FALSE(f.Ctl<TProgressBar>("RzProgressBar1")->isTextVisible());
    for (TBitmapButton* b : {f.Ctl<TBitmapButton>("BtnOpen"), f.Ctl<TBitmapButton>("BtnSave"),
                             f.Ctl<TBitmapButton>("BtnHelp")}) {
        const QImage enabled = b->grab().toImage();
        f.Shell().Services().RunBusy([&] {
            EXPECT_FALSE(b->isEnabled());
            EXPECT_EQ(b->grab().toImage(), enabled) << b->objectName().toStdString();
        });
    }
    // Other buttons do look disabled.
    const QImage enabled = f.Ctl<TBitmapButton>("BtnSetStart")->grab().toImage();
    f.Shell().Services().RunBusy(
        [&] { EXPECT_NE(f.Ctl<TBitmapButton>("BtnSetStart")->grab().toImage(), enabled); });
}

// Clicks Cancel once the conversion shows it, from inside the conversion's message pumping.
void CancelWhenShown(TFrmClipmintTestAccess& f) {
    auto* timer = new QTimer(&f.Window());
    QObject::connect(timer, &QTimer::timeout, timer, [&f, timer] {
        if (f.Shell().State.Busy && !f.Ctl<TBitmapButton>("BtnCancel")->isHidden()) {
            timer->stop();
            f.Ctl<TBitmapButton>("BtnCancel")->Click();
        }
    });
    timer->start(0);
}

TEST(MainWindowSave, CancelAnsweredYesWritesNothingAndNoGoesOn) {
    for (bool yes : {true, false}) {
        FakeVideoWindow w;
        w.OpenAndMark(0, 40);
        TFrmClipmintTestAccess& f = *w.form;
        TempDir dir;
        const std::string out = dir.file("clip.gif");
        w.folder.dialogs.files.push_back(QString::fromStdString(out));
        w.folder.dialogs.answers.push_back(yes ? TMsgResult::Yes : TMsgResult::No); // the Cancel question
        CancelWhenShown(f);
        f.Ctl<TBitmapButton>("BtnSave")->Click();
        EXPECT_EQ(w.folder.dialogs.messages.front().text.toStdString(), f.Messages.MS_InfoCancel);
        EXPECT_EQ(std::filesystem::exists(out), !yes);
        EXPECT_EQ(w.MessageCount(), yes ? 1u : 2u);
        if (!yes) {
            EXPECT_EQ(w.LastMessage().toStdString(), f.Messages.MS_Success + "\r\n" + out);
        }
        EXPECT_FALSE(f.Shell().State.Busy);
        EXPECT_TRUE(f.Ctl<TBitmapButton>("BtnSave")->isEnabled());
        EXPECT_TRUE(f.Ctl<TTrackBar>("TrackBarPlay")->isEnabled());
        EXPECT_FALSE(f.Ctl<TPanel>("PanelState")->isVisibleTo(f.Ctl<TPanel>("PanelVideo")));
    }
}

TEST(MainWindowSave, FailedWriteShowsTheErrorAndLeavesNoFile) {
    FakeVideoWindow w;
    w.OpenAndMark(0, 5);
    TFrmClipmintTestAccess& f = *w.form;
    TempDir dir;
    const std::string out = dir.file("clip.gif");
    std::filesystem::create_directory(out); // a folder where the file should go
    w.folder.dialogs.files.push_back(QString::fromStdString(out));
    f.Ctl<TBitmapButton>("BtnSave")->Click();
    ASSERT_EQ(w.MessageCount(), 1u);
    EXPECT_EQ(w.folder.dialogs.messages[0].icon, TMsgIcon::Error);
    EXPECT_NE(w.LastMessage().toStdString(), f.Messages.MS_Success + "\r\n" + out);
    EXPECT_TRUE(std::filesystem::is_directory(out));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_FALSE(f.Shell().State.Busy);
    EXPECT_TRUE(f.Ctl<TBitmapButton>("BtnSave")->isEnabled());
}

// Saves the marked clip through the Save button into out and plays the GIF written, after the
// success message.
convtest::Played SaveAndPlay(apptest::MainWindowFolder& folder, TFrmClipmintTestAccess& form,
                             const std::string& out) {
    folder.dialogs.files.push_back(QString::fromStdString(out));
    form.Ctl<TBitmapButton>("BtnSave")->Click();
    EXPECT_EQ(folder.dialogs.messages.size(), 1u);
    if (!folder.dialogs.messages.empty()) {
        EXPECT_EQ(folder.dialogs.messages[0].text.toStdString(), form.Messages.MS_Success + "\r\n" + out);
    }
    convtest::Played played = convtest::PlayGif(out);
    EXPECT_EQ(played.file.error, "");
    return played;
}

// From the Open button to the GIF: a generated video marked from picture 10 to 20, every other
// picture, 64 colours, no loop, shown 50 % larger and cropped.
TEST(MainWindowSave, GeneratedVideoToGif) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    const std::string video = testsupport::IndexVideo("save-index-160x120.mp4",
                                                      "-c:v libx264 -g 12 -bf 2 -qp 10", 160, 120, "25", 2);
    folder.dialogs.files.push_back(QString::fromStdString(video));
    form->Ctl<TBitmapButton>("BtnOpen")->Click();
    ASSERT_TRUE(folder.dialogs.messages.empty());
    for (int i = 0; i < 10; ++i)
        form->Ctl<TBitmapButton>("BtnNextFrame")->Click();
    form->Ctl<TBitmapButton>("BtnSetStart")->Click();
    for (int i = 0; i < 10; ++i)
        form->Ctl<TBitmapButton>("BtnNextFrame")->Click();
    form->Ctl<TBitmapButton>("BtnSetEnd")->Click();
    form->Ctl<TComboBox>("ComboBoxFrameCount")->SetItemIndex(1); // 1/2
    form->Ctl<TComboBox>("ComboBoxColor")->SetItemIndex(4);      // 64
    form->Ctl<TCheckBox>("LabelGifLoop")->SetChecked(false);
    form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(150);
    form->Ctl<TCheckBox>("CheckBoxCustom")->SetChecked(true);
    form->Ctl<TSpinEdit>("SpinEditWidth")->SetValue(100);
    form->Ctl<TSpinEdit>("SpinEditHeight")->SetValue(80);
    form->Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(false);
    form->Ctl<TSpinEdit>("SpinEditX")->SetValue(40);
    form->Ctl<TSpinEdit>("SpinEditY")->SetValue(30);
    TempDir dir;
    const std::string out = dir.file("clip.gif");
    const auto played = SaveAndPlay(folder, *form, out);
    ASSERT_FALSE(played.screens.empty());
    EXPECT_EQ(played.file.screenWidth, 100);
    EXPECT_EQ(played.file.screenHeight, 80);
    EXPECT_EQ(played.file.loopCount, -1);
    EXPECT_EQ(played.delays, (std::vector<int>{4, 8, 8, 8, 8, 8}));
    for (const auto& f : played.file.frames) {
        std::set<uint32_t> used;
        for (size_t i = 0; i < f.rgb.size(); ++i)
            if (f.indexes[i] != f.transparent)
                used.insert(f.rgb[i]);
        EXPECT_LE(used.size(), 64u);
    }
    // After the conversion the window shows where the decoder stopped, and works again.
    EXPECT_EQ(testsupport::ReadIndex(form->Shell().FrameBitmap), 20);
    EXPECT_TRUE(form->Ctl<TPanel>("PanelGif")->isEnabled());
}

// A phone-style video whose display matrix asks for a quarter turn, from the Open button to the GIF:
// the window shows the upright size, and the GIF is upright, its first frame as the ffmpeg tool shows
// the first picture.
TEST(MainWindowSave, QuarterTurnedVideoGivesAnUprightGif) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    const std::string video = testsupport::TurnedVideo(90);
    folder.dialogs.files.push_back(QString::fromStdString(video));
    form->Ctl<TBitmapButton>("BtnOpen")->Click();
    ASSERT_TRUE(folder.dialogs.messages.empty());
    EXPECT_EQ(form->Shell().State.VideoWidth, 48);
    EXPECT_EQ(form->Shell().State.VideoHeight, 64);
    form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(100);
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 48);
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditHeight")->IntValue(), 64);
    form->Ctl<TBitmapButton>("BtnSetStart")->Click();
    for (int i = 0; i < 4; ++i)
        form->Ctl<TBitmapButton>("BtnNextFrame")->Click();
    form->Ctl<TBitmapButton>("BtnSetEnd")->Click();
    TempDir dir;
    const std::string out = dir.file("turned.gif");
    const auto played = SaveAndPlay(folder, *form, out);
    ASSERT_FALSE(played.screens.empty());
    ASSERT_EQ(played.file.screenWidth, 48);
    ASSERT_EQ(played.file.screenHeight, 64);
    const auto r =
        testsupport::Run("ffmpeg -nostdin -v error -i '" + video +
                         "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -y '" + dir.file("first.raw") + "' 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string expected = testsupport::ReadFile(dir.file("first.raw"));
    ASSERT_EQ(expected.size(), size_t(48 * 64 * 3));
    double sum = 0;
    for (size_t i = 0; i < 48 * 64; ++i) {
        const uint32_t rgb = played.screens[0][i];
        for (int ch = 0; ch < 3; ++ch) {
            const double d = double((rgb >> (16 - 8 * ch)) & 0xFF) - double(uint8_t(expected[i * 3 + ch]));
            sum += d * d;
        }
    }
    const double psnr = 10 * std::log10(255.0 * 255.0 / (sum / (48 * 64 * 3)));
    EXPECT_GT(psnr, 30.0);
}

} // namespace
