// Clipmint Legacy end to end on a video made by the ffmpeg tool and decoded by FFmpeg: the GIF it
// writes read by giflib, ffmpeg and ImageMagick, and a screenshot of the window with the video open.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/legacy-gifwriter/GiflibRecords.h"
#include "tests/legacy/main/LegacyWindowSupport.h"
#include "tests/support/TestVideos.h"

using namespace clipmint;

namespace {

// The size the video is made at and the GIF is saved at. IndexOf and the raw frame byte counts
// below are computed from it, so changing it changes both.
constexpr int kW = 64, kH = 48;

// Each test starts with the real video open and pictures 5 to 15 marked. Step(5) lands on 5, then
// Step(10) lands on 15, which gives the 11 frames the tests expect. The GIF options are set to the
// video's own size, stretched, at quality 100 and looping.
class LegacyRealVideo : public ::testing::Test {
  protected:
    void SetUp() override {
        form = folder.Open();
        // Passed to ffmpeg, so a key picture comes every 12 pictures, with two B-frames. Neither
        // mark (5 or 15) is a key picture, so reaching them means decoding past key pictures and
        // reordered pictures.
        video = testsupport::IndexVideo("legacy-h264.mp4", "-c:v libx264 -g 12 -bf 2 -qp 10", kW, kH);
        // The scripted file dialog hands back the queued name, so it must be queued before Open is
        // clicked.
        folder.dialogs.files.push_back(QString::fromStdString(video));
        form->Ctl<TBitmapButton>("BtnOpen")->Click();
        // Any message here means the video was not opened. The fatal assertion stops the test body
        // from running on an empty window.
        ASSERT_TRUE(folder.dialogs.messages.empty());
        // The clip: pictures 5 to 15, reached one picture at a time.
        Step(5);
        form->Ctl<TBitmapButton>("BtnSetStart")->Click();
        Step(10);
        form->Ctl<TBitmapButton>("BtnSetEnd")->Click();
        // Stretched to exactly 64 x 48, each GIF pixel lies on its source pixel, which the
        // per-byte comparison with ffmpeg's decode relies on.
        form->Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(true);
        form->Ctl<TSpinEdit>("SpinEditWidth")->SetValue(kW);
        form->Ctl<TSpinEdit>("SpinEditHeight")->SetValue(kH);
        form->Ctl<TComboBox>("ComboBoxFrameCount")->SetItemIndex(0);
        form->Ctl<TSpinEdit>("SpinEditQuality")->SetValue(100);
        form->Ctl<TCheckBox>("LabelGifLoop")->SetChecked(true);
    }
    // Each Up key moves the track bar one position, which is one picture. The event goes straight
    // to the bar, so focus does not matter.
    void Step(int n) {
        for (int i = 0; i < n; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            QApplication::sendEvent(form->Ctl<TTrackBar>("TrackBarPlay"), &press);
        }
    }
    // The colour choice is set before Save so the save uses it. The target is queued for the save
    // dialog, and any message after the click counts as a failed save.
    std::string Save(int colorIndex, const std::string& name) {
        form->Ctl<TComboBox>("ComboBoxColor")->SetItemIndex(colorIndex);
        const std::string target = folder.Path() + name;
        folder.dialogs.files.push_back(QString::fromStdString(target));
        form->Ctl<TBitmapButton>("BtnSave")->Click();
        EXPECT_TRUE(folder.dialogs.messages.empty());
        return target;
    }
    // ReadGifRecords takes bytes, so the file's string is copied into a vector.
    static giflibtest::SlurpedFile Read(const std::string& file) {
        const std::string bytes = testsupport::ReadFile(file);
        return legacytest::ReadGifRecords(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    legacytest::LegacyWindowFolder folder;
    TMainWindowPtr<legacy::TFrmClipmintTestAccess> form;
    std::string video;
};

// The index of an RGB picture's bars (dark or light), or -1.
int IndexOf(const uint8_t* rgb, int stride) {
    // The middle row: with stride 3 its offset is 24 * 64 * 3 = 4608 bytes.
    const uint8_t* row = rgb + (kH / 2) * kW * stride;
    int index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Bar b is sampled at its centre, x = (2b + 1) * 64 / 16: x 4 for bit 0, x 60 for bit 7.
        // The +1 reads the green byte.
        const int g = row[((2 * bit + 1) * kW / 16) * stride + 1];
        // A green value strictly between 80 and 175 is neither dark nor light, so the picture is
        // not read as an index.
        if (g > 80 && g < 175)
            return -1;
        // Light bars are 1 bits. For example, picture 5 has bars 0 and 2 light and the rest dark.
        if (g >= 175)
            index |= 1 << bit;
    }
    return index;
}

TEST_F(LegacyRealVideo, GifMatchesTheClipForEveryDecoder) {
    const std::string gif = Save(6, "clip.gif");
    const auto file = Read(gif);
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.frames.size(), 11u);
    EXPECT_EQ(file.loopCount, 0);
    for (size_t i = 0; i < file.frames.size(); ++i) {
        // GIF delays count hundredths of a second, so 4 is the video's 40 ms per picture.
        EXPECT_EQ(file.frames[i].delay, 4) << i;
        EXPECT_EQ(file.frames[i].disposal, 1) << i;
        // Only the first frame is opaque. Later frames keep the previous one (disposal 1) and use
        // a transparent index for unchanged pixels.
        EXPECT_EQ(file.frames[i].transparent >= 0, i > 0) << i;
    }

    // -count_frames makes ffprobe decode every frame rather than trust a header count.
    const auto probe = testsupport::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                        "stream=nb_read_frames -of csv=p=0 '" +
                                        gif + "'");
    ASSERT_EQ(probe.exitCode, 0);
    // atoi stops at the trailing newline of the csv output.
    EXPECT_EQ(std::atoi(probe.output.c_str()), 11);

    // Composed by ImageMagick, every frame is its source picture: black lifted to 10 at most.
    const auto composed = testsupport::Run("convert '" + gif + "' -coalesce -depth 8 rgb:- 2>/dev/null");
    // Pictures 0 to 15 are decoded as rgb24, so GIF frame k is compared with source picture 5 + k.
    const auto source = testsupport::Run("ffmpeg -v error -i '" + video +
                                         "' -frames:v 16 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    const size_t frameBytes = size_t(kW) * kH * 3;
    // Each frame is 64 * 48 * 3 = 9216 bytes.
    ASSERT_EQ(composed.output.size(), 11 * frameBytes);
    ASSERT_EQ(source.output.size(), 16 * frameBytes);
    for (int k = 0; k < 11; ++k) {
        const auto* got = reinterpret_cast<const uint8_t*>(composed.output.data()) + k * frameBytes;
        const auto* want = reinterpret_cast<const uint8_t*>(source.output.data()) + (5 + k) * frameBytes;
        // The bars prove the frame order as well as the content: frame 0 must read 5, and frame 10
        // must read 15.
        EXPECT_EQ(IndexOf(got, 3), 5 + k);
        double diff = 0;
        for (size_t i = 0; i < frameBytes; ++i)
            diff += std::abs(int(got[i]) - int(std::max<uint8_t>(want[i], 10)));
        // The mean absolute difference per byte must stay under 4 for each frame.
        EXPECT_LT(diff / frameBytes, 4.0) << k;
    }
}

// Colour choice 0 yields frames with no transparent index that are restored to the background
// (disposal 2) before the next one. The gifsicle run checks that a third reader accepts the file,
// with its complaints shown on failure.
TEST_F(LegacyRealVideo, FourColourFramesAreOpaqueAndReplaced) {
    const auto file = Read(Save(0, "four.gif"));
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.frames.size(), 11u);
    for (const auto& f : file.frames) {
        EXPECT_EQ(f.transparent, -1);
        EXPECT_EQ(f.disposal, 2);
    }
    const auto probe = testsupport::Run("gifsicle --info '" + folder.Path() + "four.gif' 2>&1");
    EXPECT_EQ(probe.exitCode, 0) << probe.output;
}

// The marks in SetUp leave picture 15 on screen, and 15 pictures at 40 ms each give the 600 ms
// time shown.
TEST_F(LegacyRealVideo, ScreenshotWithTheVideoOpen) {
    form->Window().show();
    const QImage shot = apptest::Screenshot(form.Window(), "legacy-window-video.png");
    ASSERT_EQ(shot.size(), QSize(479, 632));
    EXPECT_EQ(form->Ctl<TLabel>("LabelVideoSize")->Caption(),
              "Frame Width: 64      Frame Height: 48      Frame Delay: 40ms");
    EXPECT_EQ(form->FrameCountEstimate, 50);
    EXPECT_EQ(form->Ctl<TLabel>("LabelPTS")->Caption(), "00:00:00.600");
}

} // namespace
