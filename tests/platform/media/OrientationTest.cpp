// Videos whose display matrix asks for a quarter turn or a mirror image come out upright: the size
// the decoder reports and every picture it delivers, checked against the ffmpeg tool's own turned
// pictures; and the eight quarter-turn matrices against where the matrix itself puts each pixel.
#include "platform/media/PictureOrientation.h"
#include "tests/platform/media/MediaTestSupport.h"

#include <cmath>
#include <string>

using namespace clipmint;

namespace {

// PSNR of two B,G,R,A pictures of the same size over the colour bytes.
double Psnr(const uint8_t* a, const uint8_t* b, size_t pixels) {
    double sum = 0;
    for (size_t i = 0; i < pixels * 4; ++i) {
        if (i % 4 == 3)
            continue;
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(pixels * 3);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct TurnCase {
    const char* name;
    int degrees;
    bool mirror;
    int width, height; // upright
};

const TurnCase kTurns[] = {
    {"quarter_turn", 90, false, 48, 64},
    {"three_quarter_turn", 270, false, 48, 64},
    {"half_turn", 180, false, 64, 48},
    {"mirrored", 0, true, 64, 48},
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class TurnedVideo : public mediatest::WithDecoder, public ::testing::WithParamInterface<TurnCase> {};

} // namespace

TEST_P(TurnedVideo, UprightSizeAndPicturesAsFfmpegShowsThem) {
    const TurnCase& c = GetParam();
    const std::string file = testsupport::TurnedVideo(c.degrees, c.mirror);
    ASSERT_TRUE(dec->OpenMediaFile(file));
    TVideoStreamInfo info;
    ASSERT_TRUE(dec->DescribeVideoStream(info));
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);

    // ffmpeg turns pictures by the display matrix on its own; its first and last ones are the oracle.
    testsupport::TempDir dir;
    const auto r = testsupport::Run("ffmpeg -nostdin -v error -i '" + file +
                                    "' -f rawvideo -pix_fmt bgra -y '" + dir.file("all.raw") + "' 2>&1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string expected = testsupport::ReadFile(dir.file("all.raw"));
    const size_t pixels = size_t(c.width) * size_t(c.height);
    ASSERT_EQ(expected.size(), 25 * pixels * 4);
    const auto* frames = reinterpret_cast<const uint8_t*>(expected.data());

    TFrameBitmap bmp;
    ASSERT_TRUE(dec->Decode());
    ASSERT_TRUE(dec->RenderFrameToBitmap(bmp));
    ASSERT_EQ(bmp.Width(), c.width);
    ASSERT_EQ(bmp.Height(), c.height);
    EXPECT_GT(Psnr(bmp.Bits(), frames, pixels), 30.0);
    // The same bitmap again for a later picture, after a step back: still upright.
    ASSERT_TRUE(dec->Seek(kSeekBackward, 20 * 40000));
    while (dec->Decode() && dec->CurrentFrameTime() < 24 * 40000) {
    }
    ASSERT_TRUE(dec->BackOneFrame());
    ASSERT_TRUE(dec->RenderFrameToBitmap(bmp));
    ASSERT_EQ(bmp.Width(), c.width);
    EXPECT_GT(Psnr(bmp.Bits(), frames + 23 * pixels * 4, pixels), 30.0);
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnedVideo, ::testing::ValuesIn(kTurns),
                         [](const auto& p) { return std::string(p.param.name); });

// Each quarter turn with and without a mirror image (entries -1, 0, 1 scaled as in the files): every
// pixel lands where the matrix maps its centre, the picture moved back to start at 0. Matrices that
// are no quarter turn leave the picture as it is.
TEST(PictureOrientation, EveryQuarterTurnMatrixPutsEachPixelWhereTheMatrixMapsIt) {
    constexpr int kOne = 1 << 16;
    const int sw = 3, sh = 2;
    TFrameBitmap source;
    source.SetSize(sw, sh);
    for (int i = 0; i < sw * sh; ++i)
        for (int b = 0; b < 4; ++b)
            source.Bits()[i * 4 + b] = uint8_t(10 * i + b);
    const int entries[][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {1, 0, 0, -1}, {-1, 0, 0, -1},
                              {0, 1, 1, 0}, {0, -1, 1, 0}, {0, 1, -1, 0}, {0, -1, -1, 0}};
    for (const auto& e : entries) {
        const int a = e[0], b = e[1], c = e[2], d = e[3];
        SCOPED_TRACE(::testing::Message() << a << " " << b << " " << c << " " << d);
        const int32_t m[9] = {a * kOne, b * kOne, 0, c * kOne, d * kOne, 0, 0, 0, 1 << 30};
        TFrameBitmap turned;
        Reorient(source, OrientationOfDisplayMatrix(m), turned);
        // Centres in half pixels: (2x + 1, 2y + 1) shows at (a X + c Y, b X + d Y).
        const int w = a != 0 ? sw : sh, h = a != 0 ? sh : sw;
        ASSERT_EQ(turned.Width(), w);
        ASSERT_EQ(turned.Height(), h);
        int minX = 1 << 20, minY = 1 << 20;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                minX = std::min(minX, a * (2 * x + 1) + c * (2 * y + 1));
                minY = std::min(minY, b * (2 * x + 1) + d * (2 * y + 1));
            }
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                const int u = (a * (2 * x + 1) + c * (2 * y + 1) - minX) / 2;
                const int v = (b * (2 * x + 1) + d * (2 * y + 1) - minY) / 2;
                EXPECT_EQ(turned.ScanLine(v)[u * 4], source.ScanLine(y)[x * 4]) << x << "," << y;
            }
    }
    const int32_t notQuarter[][9] = {
        {46341, 46341, 0, -46341, 46341, 0, 0, 0, 1 << 30}, // 45 degrees
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {kOne, 0, 0, 0, 0, 0, 0, 0, 1 << 30}, // degenerate
    };
    for (const auto& m : notQuarter)
        EXPECT_TRUE(OrientationOfDisplayMatrix(m).IsUpright());
}
