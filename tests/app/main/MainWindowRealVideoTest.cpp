// The main window on videos made by the ffmpeg tool and decoded by FFmpeg: each kind of file the
// Open button accepts or refuses, stepping and scrubbing to exact pictures, the clip marks, and a
// screenshot of the window at work.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>

#include "app/core/VideoNavigation.h"
#include "tests/app/WidgetInput.h"
#include "tests/app/main/MainWindowSupport.h"
#include "tests/support/TestVideos.h"

using namespace clipmint;

namespace {

// Every clip here is 64 x 48; with the defaults it lasts 2 s at 25 pictures a second, so 50
// pictures. The tests read picture numbers back from the shown bitmap with testsupport::ReadIndex.
std::string IndexClip(const std::string& name, const std::string& args, const std::string& rate = "25",
                      double seconds = 2) {
    return testsupport::IndexVideo(name, args, 64, 48, rate, seconds);
}

// Whether the open dialog's filter, the first of its entries, lists the file's name.
bool VideoFilterLists(const QString& filter, const std::string& file) {
    // Takes the text between the first and second '|'. For example, "GIF Image (*.gif)|*.gif"
    // gives "*.gif".
    const QString patterns = filter.section(QLatin1Char('|'), 1, 1);
    // SkipEmptyParts drops the empty entry that a trailing ';' leaves. Only the file name is
    // matched, so the temporary folders in the paths play no part.
    return QDir::match(patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts),
                       QString::fromStdString(std::filesystem::path(file).filename().string()));
}

// Each test gets a new folder and window from SetUp. form is declared after folder, so it is
// destroyed first, while the folder it opened from still exists.
class RealVideoWindow : public ::testing::Test {
  protected:
    void SetUp() override { form = folder.Open(); }
    // Opens through the Open button; true when no message came.
    bool Open(const std::string& file) {
        // Success is judged only by whether a message was added. The file name is queued in
        // dialogs.files for the Open button's file dialog to take.
        const size_t before = folder.dialogs.messages.size();
        folder.dialogs.files.push_back(QString::fromStdString(file));
        form->Ctl<TBitmapButton>("BtnOpen")->Click();
        return folder.dialogs.messages.size() == before;
    }
    int Shown() const { return testsupport::ReadIndex(form->Shell().FrameBitmap); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        apptest::KeyOnTrackBar(form, key, mods);
    }
    // Called after track-bar keys and drags, before Shown is read.
    void Settle() { apptest::SettleTrackBar(form); }

    apptest::MainWindowFolder folder;
    TMainWindowPtr<TFrmClipmintTestAccess> form;
};

} // namespace

TEST_F(RealVideoWindow, EachKindOfFileAcceptedOrRefused) {
    testsupport::TempDir tmp;
    const std::string png =
        testsupport::CachedMedia("app-still.png", "-f lavfi -i testsrc=s=64x48:d=1 -frames:v 1");
    // Copied as seq001.png to seq003.png, so that "seq%03d.png" names a numbered picture sequence
    // rather than one file.
    for (int i = 1; i <= 3; ++i)
        std::filesystem::copy_file(png, tmp.file("seq00" + std::to_string(i) + ".png"));
    // 5000 copies of one byte under an .mp4 name, so the name alone does not make it a video.
    apptest::Write(tmp.file("garbage.mp4"), std::string(5000, '\x5a'));
    struct Case {
        std::string file;
        bool accepted;
        // The end of the LabelVideoSize caption expected for an accepted file; empty for refused
        // ones.
        const char* info;
    };
    // Accepted and refused files alternate, so each refusal must also undo the previous good open.
    // The NTSC rate 30000/1001 is shown rounded as 30 fps, and missing.mp4 is never created.
    const Case cases[] = {
        {IndexClip("app-h264.mp4", "-c:v libx264 -g 12 -bf 2 -qp 10"), true, "Frame Delay: 25 fps"},
        {tmp.file("seq%03d.png"), false, ""}, // a picture sequence
        {IndexClip("app-mpeg4.avi", "-c:v mpeg4 -g 12 -q:v 2"), true, "Frame Delay: 25 fps"},
        {png, false, ""}, // one still picture: no duration
        {IndexClip("app-ffv1.mkv", "-c:v ffv1"), true, "Frame Delay: 25 fps"},
        {testsupport::CachedMedia("app-tone.mp3", "-f lavfi -i sine=d=1 -c:a libmp3lame"), false, ""},
        {IndexClip("app-h264.ts", "-c:v libx264 -g 12 -qp 10"), true, "Frame Delay: 25 fps"},
        {testsupport::CachedMedia("app-tone.wav", "-f lavfi -i sine=d=1 -c:a pcm_s16le"), false, ""},
        {IndexClip("app-ntsc.mp4", "-c:v libx264 -g 15 -qp 10", "30000/1001", 1), true,
         "Frame Delay: 30 fps"},
        {IndexClip("app-raw.h264", "-c:v libx264 -g 12 -qp 10"), false, ""}, // raw stream: no duration
        {IndexClip("app-mjpeg.mov", "-c:v mjpeg -q:v 3"), true, "Frame Delay: 25 fps"},
        {IndexClip("app-vp9.webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8"), true,
         "Frame Delay: 25 fps"},
        {IndexClip("app-h264.m4v", "-c:v libx264 -g 12 -qp 10"), true, "Frame Delay: 25 fps"},
        {tmp.file("garbage.mp4"), false, ""},
        {tmp.file("missing.mp4"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Counted here as well as inside Open, so the refused branch can require exactly one new
        // message.
        const size_t before = folder.dialogs.messages.size();
        EXPECT_EQ(Open(c.file), c.accepted);
        if (c.accepted) {
            // The last file request is the open dialog that Open just ran.
            EXPECT_TRUE(VideoFilterLists(folder.dialogs.fileRequests.back().filter, c.file))
                << "the Video files filter shows the file";
            EXPECT_EQ(form->Shell().State.VideoWidth, 64);
            EXPECT_EQ(form->Shell().State.VideoHeight, 48);
            EXPECT_TRUE(form->Ctl<TLabel>("LabelVideoSize")->Caption().endsWith(c.info))
                << form->Ctl<TLabel>("LabelVideoSize")->Caption().toStdString();
            EXPECT_EQ(Shown(), 0);
            EXPECT_EQ(form->Shell().State.CurrentPts, 0);
            EXPECT_TRUE(form->Ctl<TTrackBar>("TrackBarPlay")->isEnabled());
        } else {
            // ASSERT, so that back() below is read only when exactly one message was added.
            ASSERT_EQ(folder.dialogs.messages.size(), before + 1);
            EXPECT_EQ(folder.dialogs.messages.back().text, "Can not open the file!");
            // A width of -1 means no video is loaded. It must come back even right after an
            // accepted file.
            EXPECT_EQ(form->Shell().State.VideoWidth, -1);
            EXPECT_FALSE(form->Ctl<TTrackBar>("TrackBarPlay")->isEnabled());
            EXPECT_TRUE(form->Ctl<TBitmapButton>("BtnOpen")->isEnabled());
            EXPECT_EQ(form->Shell().Decoder().CountOfVideoStreams(), 0) << "nothing left open";
        }
    }
}

TEST_F(RealVideoWindow, StepsScrubsAndMarksLandOnExactPictures) {
    const std::string file = IndexClip("app-h264.mp4", "-c:v libx264 -g 12 -bf 2 -qp 10");
    // upper_bound and binary_search below need these key picture numbers in ascending order.
    const std::vector<int> keys = testsupport::KeyPictures(file);
    ASSERT_GE(keys.size(), 3u);
    // The first key picture strictly after picture i.
    const auto nextKey = [&](int i) { return *std::upper_bound(keys.begin(), keys.end(), i); };
    ASSERT_TRUE(Open(file));
    ASSERT_EQ(Shown(), 0);
    // Up and Down step one picture at a time, going through the B-frames that -bf 2 makes.
    Key(Qt::Key_Up);
    EXPECT_EQ(Shown(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(Shown(), 2);
    Key(Qt::Key_Down);
    EXPECT_EQ(Shown(), 1);
    // Right jumps from picture 1 to the next key picture.
    Key(Qt::Key_Right);
    const int k1 = nextKey(1);
    EXPECT_EQ(Shown(), k1);
    // Shift+Right steps a single picture, so the start mark below falls between key pictures.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Shown(), k1 + 1);
    form->Ctl<TBitmapButton>("BtnSetStart")->Click();
    // Left goes back to a key picture: first k1, then picture 0.
    Key(Qt::Key_Left);
    EXPECT_EQ(Shown(), k1);
    Key(Qt::Key_Left);
    EXPECT_EQ(Shown(), 0);
    form->Ctl<TBitmapButton>("BtnPrvKeyFrame")->Click();
    EXPECT_EQ(Shown(), 0) << "nothing before the first picture";

    // A click far along the track: exactly the picture there, between key pictures.
    form->Ctl<TTrackBar>("TrackBarPlay")->SetPosition(330);
    Settle();
    const int near = Shown();
    // 33 is not a key picture, so reaching it proves an exact seek rather than a landing on the
    // nearest key.
    EXPECT_EQ(near, 33);
    EXPECT_FALSE(std::binary_search(keys.begin(), keys.end(), near));
    // The thumb stays where it was set and is not moved to a key picture's place.
    EXPECT_EQ(form->Ctl<TTrackBar>("TrackBarPlay")->Position(), 330);
    for (int i = 0; i < 5; ++i)
        form->Ctl<TBitmapButton>("BtnNextFrame")->Click();
    const int end = near + 5;
    EXPECT_EQ(Shown(), end);
    form->Ctl<TBitmapButton>("BtnSetEnd")->Click();
    // Times are in millionths of a second: 40000 per picture at 25 a second. If k1 were 12, the
    // start would be 13 x 40000 = 520000 and the length (38 - 13) x 40000 = 1000000.
    EXPECT_EQ(form->Ctl<TLabel>("LabelStart")->Caption(),
              QString::fromStdString(FormatMediaTime((k1 + 1) * 40000)));
    EXPECT_EQ(form->Ctl<TLabel>("LabelLen")->Caption(),
              "Length: " + QString::fromStdString(FormatMediaTime((end - k1 - 1) * 40000)));

    // The go-to buttons seek accurately: exactly the marked pictures, also between key pictures.
    form->Ctl<TBitmapButton>("BtnGoToStart")->Click();
    EXPECT_EQ(Shown(), k1 + 1);
    form->Ctl<TBitmapButton>("BtnGoToEnd")->Click();
    EXPECT_EQ(Shown(), end);
    // 38 x 40000 = 1520000.
    EXPECT_EQ(form->Shell().State.CurrentPts, end * 40000);
    EXPECT_TRUE(folder.dialogs.messages.empty());
}

TEST_F(RealVideoWindow, TrackBarReachesEveryPictureWithFewKeyFrames) {
    struct Case {
        std::string file;
        size_t keys;
        int pictures;
        int rate; // pictures a second
    };
    // 3 s x 25 = 75 pictures with one key. 6 s x 30 = 180 pictures with keys at 0, 60 and 120.
    const Case cases[] = {
        // VP9 in WebM with a single key frame in 3 s.
        {IndexClip("app-vp9-onekey.webm",
                   "-c:v libvpx-vp9 -g 1000 -keyint_min 1000 -crf 10 -b:v 0 -deadline realtime -cpu-used 8",
                   "25", 3),
         1, 75, 25},
        // H.264 at 30 a second with a key frame every 2 s.
        {IndexClip("app-h264-gop60.mp4", "-c:v libx264 -g 60 -keyint_min 60 -sc_threshold 0 -qp 10", "30", 6),
         3, 180, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Without exactly these few key pictures, the test would not show seeking far from a key.
        ASSERT_EQ(testsupport::KeyPictures(c.file).size(), c.keys);
        ASSERT_TRUE(Open(c.file));
        TTrackBar* bar = form->Window().findChild<TTrackBar*>(QStringLiteral("TrackBarPlay"));
        // Dragged to the middle and let go: the first picture at or after the thumb's time.
        apptest::DragThumb(bar, 250);
        Settle();
        // A drag moves in pixels, so this is the position the thumb really lands on after the
        // round trip through x.
        const int position = bar->XToPosition(bar->PositionToX(250));
        const TMediaTime target = TimeOfTrackPosition(position, bar->Max(), form->Shell().State.Duration);
        // Rounds up to the first picture at or after the target. At 25 a second, 1010000 gives
        // (25250000 + 999999) / 1000000 = 26, while exactly 1000000 gives 25.
        const int expected = static_cast<int>((target * c.rate + 999999) / 1000000);
        EXPECT_EQ(Shown(), expected);
        EXPECT_GT(form->Shell().State.CurrentPts, 0);
        // Allows one picture's share of the track's positions, plus one.
        EXPECT_LE(std::abs(bar->Position() - position), bar->Max() / c.pictures + 1)
            << "the thumb stays where it was let go, at the picture's place";
        // End: the last picture; Home: the first; Page Down: the picture a page on, which here is less
        // than a picture, so the next one; Page Up back from the last picture: the one before it.
        Key(Qt::Key_End);
        Settle();
        EXPECT_EQ(Shown(), c.pictures - 1);
        // For example, 179 x 1000000 / 30 = 5966666.67, within 1.
        EXPECT_NEAR(form->Shell().State.CurrentPts, (c.pictures - 1) * 1000000.0 / c.rate, 1);
        Key(Qt::Key_Home);
        Settle();
        EXPECT_EQ(Shown(), 0);
        Key(Qt::Key_PageDown);
        Settle();
        const TMediaTime page =
            TimeOfTrackPosition(bar->pageStep(), bar->Max(), form->Shell().State.Duration);
        // A page must be shorter than one picture, or Page Down could skip past picture 1.
        ASSERT_LT(page * c.rate, 1000000);
        EXPECT_EQ(Shown(), 1);
        Key(Qt::Key_PageUp);
        Settle();
        EXPECT_EQ(Shown(), 0);
        Key(Qt::Key_End);
        Settle();
        Key(Qt::Key_PageUp);
        Settle();
        // For 180 pictures, Page Up from 179 lands on 178.
        EXPECT_EQ(Shown(), c.pictures - 2);
        EXPECT_TRUE(folder.dialogs.messages.empty());
    }
}

TEST_F(RealVideoWindow, ScreenshotWithAVideoAClipAndOptions) {
    // 320 x 180, 4 s at 25 a second, with a key picture every 25.
    ASSERT_TRUE(Open(testsupport::CachedMedia(
        "app-testsrc.mp4", "-f lavfi -i testsrc=s=320x180:r=25:d=4 -c:v libx264 -g 25 -pix_fmt yuv420p")));
    for (int i = 0; i < 12; ++i)
        form->Ctl<TBitmapButton>("BtnNextFrame")->Click();
    form->Ctl<TBitmapButton>("BtnSetStart")->Click();
    form->Ctl<TTrackBar>("TrackBarPlay")->SetPosition(300);
    for (int i = 0; i < 3; ++i)
        form->Ctl<TBitmapButton>("BtnNextFrame")->Click();
    form->Ctl<TBitmapButton>("BtnSetEnd")->Click();
    form->Ctl<TCheckBox>("CheckBoxCustom")->SetChecked(true);
    form->Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(false);
    form->Ctl<TSpinEdit>("SpinEditWidth")->SetValue(48);
    form->Ctl<TSpinEdit>("SpinEditHeight")->SetValue(30);
    form->Ctl<TSpinEdit>("SpinEditX")->SetValue(8);
    form->Ctl<TSpinEdit>("SpinEditY")->SetValue(4);
    form->Ctl<TSpinEdit>("SpinEditSpeed")->SetValue(150);
    form->Ctl<TComboBox>("ComboBoxFrameCount")->SetItemIndex(1);
    form->Ctl<TComboBox>("ComboBoxColor")->SetItemIndex(6);
    form->Ctl<TCheckBox>("LabelGifLoop")->SetChecked(true);
    // Shown before the screenshot so that the layout is on screen.
    form->Window().show();
    const QImage shot = apptest::Screenshot(form.Window(), "main-window-video.png");
    ASSERT_EQ(shot.size(), QSize(479, 632));
    // The picture fills the height of the video area (412 x 180 at 34,108 of the window): 320 x 180
    // in the middle, black bars either side.
    EXPECT_EQ(form->Ctl<TPanel>("PanelPlayBk")->geometry(), QRect(46, 0, 320, 180));
    // The 320-wide picture is centred in the 412-wide area, so it starts at (412 - 320) / 2 = 46.
    // x = 20 falls in the left bar.
    EXPECT_EQ(shot.pixelColor(34 + 20, 108 + 90), QColor(Qt::black));
    // 206 and 90 are the middle of the 412 x 180 area, inside the picture.
    EXPECT_NE(shot.pixelColor(34 + 206, 108 + 90), QColor(Qt::black));
    // The size and position fields keep the values that were set.
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 48);
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditX")->IntValue(), 8);
    EXPECT_TRUE(form->Ctl<TBitmapButton>("BtnGoToEnd")->isEnabled());
    // The two clip marks show as a selection on the track bar.
    EXPECT_GT(form->Ctl<TTrackBar>("TrackBarPlay")->SelEnd(),
              form->Ctl<TTrackBar>("TrackBarPlay")->SelStart());
}
