// A video of 2 x 2 pixels in each program's window, decoded by FFmpeg as a user meets it: it opens, the
// window shows its picture, and a clip of it saves as a GIF that giflib reads.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "tests/app/main/VideoWindowSupport.h"
#include "tests/legacy-gifwriter/GiflibRecords.h"
#include "tests/legacy/main/LegacyWindowSupport.h"
#include "tests/support/TestVideos.h"

using namespace clipmint;

namespace {

template <class Program> class TinyVideoWindow : public ::testing::Test {};
using Programs = ::testing::Types<apptest::ClipmintProgram, legacytest::LegacyProgram>;
TYPED_TEST_SUITE(TinyVideoWindow, Programs, apptest::ProgramNames);

int Difference(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

TYPED_TEST(TinyVideoWindow, TwoByTwoPixelsOpenShowTheirPictureAndSave) {
    const std::string video = testsupport::TinyVideo(2, 2, "yuv420p", "libx264", "mp4");
    const std::string expected = testsupport::FfmpegFirstPicture(video);
    ASSERT_EQ(expected.size(), 16u);
    apptest::ProgramWindowFolder<TypeParam> folder; // FFmpeg's decoder
    auto form = folder.Open();
    form->Window().show();
    folder.dialogs.files.push_back(QString::fromStdString(video));
    form->template Ctl<TBitmapButton>("BtnOpen")->Click();
    ASSERT_TRUE(folder.dialogs.messages.empty());

    // The picture held is the one the ffmpeg tool decodes, and the window shows it: the centre of each
    // quarter of the picture area is that pixel's colour.
    const TFrameBitmap& frame = form->Shell().FrameBitmap;
    ASSERT_EQ(frame.Width(), 2);
    ASSERT_EQ(frame.Height(), 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(frame.Bits()[i], uint8_t(expected[size_t(i)]), 3) << "byte " << i;
    QWidget* picture = form->template Ctl<QWidget>("ImagePlay");
    const QImage shot = apptest::Screenshot(*picture, std::string("tiny-video-") + TypeParam::kName + ".png");
    ASSERT_GE(shot.width(), 8);
    ASSERT_GE(shot.height(), 8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const uint8_t* p = frame.ScanLine(y) + x * 4;
            const QRgb shown = shot.pixel((2 * x + 1) * shot.width() / 4, (2 * y + 1) * shot.height() / 4);
            EXPECT_LE(Difference(shown, qRgb(p[2], p[1], p[0])), 12) << "pixel " << x << "," << y;
        }

    // A clip of three pictures saves.
    form->template Ctl<TBitmapButton>("BtnSetStart")->Click();
    for (int i = 0; i < 2; ++i)
        form->template Ctl<TBitmapButton>("BtnNextFrame")->Click();
    form->template Ctl<TBitmapButton>("BtnSetEnd")->Click();
    const std::string target = folder.Path() + "tiny.gif";
    folder.dialogs.files.push_back(QString::fromStdString(target));
    form->template Ctl<TBitmapButton>("BtnSave")->Click();
    const std::string bytes = testsupport::ReadFile(target);
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    const auto gif = std::is_same_v<TypeParam, apptest::ClipmintProgram> ? giflibtest::SlurpWithGiflib(file)
                                                                         : legacytest::ReadGifRecords(file);
    EXPECT_EQ(gif.error, "");
    EXPECT_FALSE(gif.frames.empty());
}

} // namespace
