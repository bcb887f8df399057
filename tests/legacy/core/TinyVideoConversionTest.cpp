// Videos of a few pixels, decoded by FFmpeg and converted by each program's conversion (Clipmint's
// and Clipmint Legacy's): the GIF's first frame, read back by giflib, shows the picture the ffmpeg
// tool decodes.
#include "app/core/Conversion.h"
#include "legacy/core/LegacyConversion.h"
#include "platform/media/CodecLibraries.h"
#include "platform/media/FFDecoder.h"
#include "tests/app/ConversionSupport.h"
#include "tests/legacy-gifwriter/GiflibRecords.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FfmpegCpuLevel.h"
#include "tests/support/TestVideos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace clipmint;

namespace {

constexpr TMediaTime kFrame = 40000;

// The largest difference of a channel between a GIF frame's pixels (0xRRGGBB) and a B,G,R,A picture.
int WorstDifference(const std::vector<uint32_t>& rgb, const std::string& bgra) {
    int worst = 0;
    for (size_t i = 0; i < rgb.size() && i * 4 + 2 < bgra.size(); ++i)
        for (int c = 0; c < 3; ++c)
            worst =
                std::max(worst, std::abs(int((rgb[i] >> (8 * c)) & 0xFF) - int(uint8_t(bgra[i * 4 + c]))));
    return worst;
}

// The first three pictures of the video at their own size, converted by one of the programs.
bool ConvertTiny(const std::string& video, int w, int h, bool legacyWay, const std::string& out) {
    TFFDecoder dec;
    EXPECT_TRUE(dec.OpenMediaFile(video));
    convtest::RecordingHost host(dec);
    if (!legacyWay) {
        TGifOptions o;
        o.Geometry = {false, 100, w, h, 0, 0};
        return ConvertClip(dec, host, out, {0, 2 * kFrame, 40.0}, o, {});
    }
    legacy::TLegacyGifOptions o;
    o.Geometry = {false, 100, w, h, 0, 0};
    o.ColorBits = 8;
    o.Quality = 100;
    legacy::TMultiImageView store;
    return legacy::ConvertLegacyClip(dec, host, out, {0, 2 * kFrame, 0.04}, o, {}, store);
}

// Every format the table of tiny pictures covers, at narrow and short sizes, through both conversions.
TEST(TinyVideoConversion, BothProgramsWriteTheDecodedPicture) {
    ASSERT_TRUE(LoadCodecLibraries("")); // kept loaded: unloading leaves FFmpeg's own allocations behind
    testsupport::TempDir dir;
    const std::string out = dir.file("tiny.gif");
    for (const char* format : {"yuv420p", "yuv422p", "yuva420p", "yuv444p", "gray", "yuv420p10le"})
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{2, 3}, std::pair{20, 2},
                                   std::pair{31, 4}, std::pair{33, 5}}) {
            const std::string video = testsupport::TinyVideo(w, h, format);
            const std::string expected = testsupport::FfmpegFirstPicture(video);
            for (const bool legacyWay : {false, true}) {
                SCOPED_TRACE(std::string(format) + " " + std::to_string(w) + "x" + std::to_string(h) +
                             (legacyWay ? " Legacy" : " Clipmint"));
                std::filesystem::remove(out);
                ASSERT_TRUE(ConvertTiny(video, w, h, legacyWay, out));
                const std::string bytes = testsupport::ReadFile(out);
                const std::vector<uint8_t> file(bytes.begin(), bytes.end());
                const auto gif =
                    legacyWay ? legacytest::ReadGifRecords(file) : giflibtest::SlurpWithGiflib(file);
                ASSERT_EQ(gif.error, "");
                EXPECT_EQ(gif.screenWidth, w);
                EXPECT_EQ(gif.screenHeight, h);
                ASSERT_FALSE(gif.frames.empty());
                ASSERT_EQ(gif.frames[0].rgb.size(), size_t(w) * h) << "the first frame covers the screen";
                EXPECT_LE(WorstDifference(gif.frames[0].rgb, expected), 16);
            }
        }
}

// A phone's portrait video (H.264, 4:2:0, 1080 x 1920: rows that are not a whole number of 16 pixels)
// converts through both programs with FFmpeg's code chosen for processors without AVX-512 and without
// AVX, as on most users' machines, into the pictures it gives with the machine's own code. Each
// conversion is a child's, so a crash is seen as a missing report.
TEST(TinyVideoConversion, APortraitPhoneVideoConvertsOnSmallerProcessors) {
    ASSERT_TRUE(LoadCodecLibraries(""));
    constexpr int kWidth = 1080, kHeight = 1920;
    testsupport::TempDir dir;
    const std::string video = testsupport::TinyVideo(kWidth, kHeight, "yuv420p", "libx264", "mp4");
    for (const bool legacyWay : {false, true}) {
        decltype(giflibtest::SlurpedFile::frames) nativeFrames;
        for (const char* levelName : {"native", "avx2", "sse4"}) {
            const testsupport::FfmpegCpuLevel& level = testsupport::FfmpegCpuLevelNamed(levelName);
            SCOPED_TRACE(std::string(level.name) + (legacyWay ? " Legacy" : " Clipmint"));
            const std::string out = dir.file(std::string(level.name) + (legacyWay ? "-legacy.gif" : ".gif"));
            const bool converted = testsupport::RunInChild<bool>([&] {
                return testsupport::ForceFfmpegCpuLevel(level) &&
                       ConvertTiny(video, kWidth, kHeight, legacyWay, out);
            });
            ASSERT_TRUE(converted) << "the conversion crashed or failed";
            const std::string bytes = testsupport::ReadFile(out);
            const std::vector<uint8_t> file(bytes.begin(), bytes.end());
            const auto gif = legacyWay ? legacytest::ReadGifRecords(file) : giflibtest::SlurpWithGiflib(file);
            ASSERT_EQ(gif.error, "");
            ASSERT_EQ(gif.screenWidth, kWidth);
            ASSERT_EQ(gif.screenHeight, kHeight);
            ASSERT_EQ(gif.frames.size(), 3u);
            if (nativeFrames.empty()) {
                nativeFrames = gif.frames;
                continue;
            }
            for (size_t i = 0; i < gif.frames.size(); ++i)
                EXPECT_TRUE(gif.frames[i].rgb == nativeFrames[i].rgb) << "frame " << i;
        }
    }
}

} // namespace
