// A phone-style video whose display matrix asks for a quarter turn, from the Open button to the GIF:
// the window shows the upright size, and the GIF is upright, its first frame as the ffmpeg tool shows
// the first picture.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/ConversionSupport.h"
#include "tests/app/MainWindowSupport.h"
#include "tests/support/TestVideos.h"

using namespace clipmint;

TEST(MainWindowSave, QuarterTurnedVideoGivesAnUprightGif) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    const std::string video = testsupport::TurnedVideo(90);
    folder.dialogs.files.push_back(QString::fromStdString(video));
    form->BtnOpen->Click();
    ASSERT_TRUE(folder.dialogs.messages.empty());
    EXPECT_EQ(form->VideoWidth, 48);
    EXPECT_EQ(form->VideoHeight, 64);
    // A scale of 100 makes the GIF the same size as the video, which the next two checks confirm.
    form->SpinEditScale->SetValue(100);
    EXPECT_EQ(form->SpinEditWidth->IntValue(), 48);
    EXPECT_EQ(form->SpinEditHeight->IntValue(), 64);
    form->BtnSetStart->Click();
    for (int i = 0; i < 4; ++i)
        form->BtnNextFrame->Click();
    form->BtnSetEnd->Click();
    testsupport::TempDir dir;
    const std::string out = dir.file("turned.gif");
    // This queued name answers the save dialog, as the earlier one answered the open dialog.
    folder.dialogs.files.push_back(QString::fromStdString(out));
    form->BtnSave->Click();
    ASSERT_EQ(folder.dialogs.messages.size(), 1u);
    EXPECT_EQ(folder.dialogs.messages[0].text.toStdString(), form->Messages.MS_Success + "\r\n" + out);

    const auto played = convtest::PlayGif(out);
    ASSERT_EQ(played.file.error, "");
    ASSERT_EQ(played.file.screenWidth, 48);
    ASSERT_EQ(played.file.screenHeight, 64);
    // The ffmpeg tool writes its first picture as raw rgb24 bytes, three per pixel and row by row,
    // to compare against the GIF's first screen.
    const auto r =
        testsupport::Run("ffmpeg -nostdin -v error -i '" + video +
                         "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -y '" + dir.file("first.raw") + "' 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string expected = testsupport::ReadFile(dir.file("first.raw"));
    ASSERT_EQ(expected.size(), size_t(48 * 64 * 3));
    double sum = 0;
    for (size_t i = 0; i < 48 * 64; ++i) {
        // Screens hold 0xRRGGBB, so the shift 16 - 8 * ch picks red, green and blue for ch 0, 1
        // and 2, the same order as the rgb24 bytes.
        const uint32_t rgb = played.screens[0][i];
        for (int ch = 0; ch < 3; ++ch) {
            const double d = double((rgb >> (16 - 8 * ch)) & 0xFF) - double(uint8_t(expected[i * 3 + ch]));
            sum += d * d;
        }
    }
    // This is the peak signal-to-noise ratio over 9216 samples. A mean squared error of 65 gives
    // 65025 / 65 ≈ 1000, about 30 dB. Identical pictures make the sum zero and the ratio infinite,
    // which passes.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (sum / (48 * 64 * 3)));
    EXPECT_GT(psnr, 30.0);
}
