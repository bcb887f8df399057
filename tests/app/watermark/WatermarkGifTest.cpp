// End to end: a watermark made in the dialogs (a designed text, a loaded PNG with alpha) goes
// through the conversion into a GIF; giflib and ImageMagick both show its pixels at its position and
// the video everywhere else.
#include "app/core/Conversion.h"
#include "tests/app/ConversionSupport.h"
#include "tests/app/watermark/WatermarkTestSupport.h"

using namespace clipmint;
using wmtest::AddText;
using wmtest::Fixture;

namespace {

constexpr uint32_t kVideo = 0x2060A0; // the video's one colour, 0xRRGGBB

TFrameBitmap SolidFrame(int w, int h) {
    TFrameBitmap f;
    f.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = f.ScanLine(y) + 4 * x;
            p[0] = kVideo & 0xFF;
            p[1] = (kVideo >> 8) & 0xFF;
            p[2] = kVideo >> 16;
            p[3] = 255;
        }
    return f;
}

// Frame 0 as ImageMagick reads it, 0xRRGGBB per pixel.
std::vector<uint32_t> MagickFrame0(const std::string& gif, int w, int h) {
    const auto r = testsupport::Run("convert '" + gif + "[0]' -depth 8 rgb:-");
    EXPECT_EQ(r.exitCode, 0);
    std::vector<uint32_t> px;
    if (r.output.size() != size_t(w) * h * 3)
        return px;
    for (size_t i = 0; i < r.output.size(); i += 3)
        px.push_back((uint32_t(uint8_t(r.output[i])) << 16) | (uint32_t(uint8_t(r.output[i + 1])) << 8) |
                     uint8_t(r.output[i + 2]));
    return px;
}

// What blending the watermark pixel onto the video colour gives: t += a x (s - t) shr 8 per channel.
uint32_t Blended(const TImageBitmap& wm, int x, int y) {
    const TBGR s = wm.Pixel(x, y);
    // A picture whose alpha is not all 255 blends every pixel, 255 included (255/256 of the way).
    const bool opaque = wm.AlphaAllOpaque();
    const int a = opaque ? 255 : wm.Alpha(x, y);
    auto mix = [a, opaque](int t, int sv) { return uint32_t(opaque ? sv : t + ((a * (sv - t)) >> 8)); };
    return (mix(kVideo >> 16, s.r) << 16) | (mix((kVideo >> 8) & 0xFF, s.g) << 8) | mix(kVideo & 0xFF, s.b);
}

// Converts one picture with the watermark at (wx, wy) and checks both decoders' frame 0.
void ExpectWatermarkInGif(const TImageBitmap& wm, int wx, int wy) {
    constexpr int kW = 160, kH = 90;
    testsupport::PictureDecoder decoder(SolidFrame(kW, kH));
    convtest::RecordingHost host(decoder);
    testsupport::TempDir out;
    TGifOptions o;
    o.Geometry = {true, 100, kW, kH, 0, 0};
    ASSERT_TRUE(ConvertClip(decoder, host, out.file("wm.gif"), {0, 40000, 40.0}, o, {&wm, wx, wy}));
    const convtest::Played played = convtest::PlayGif(out.file("wm.gif"));
    ASSERT_EQ(played.file.error, "");
    const std::vector<uint32_t> magick = MagickFrame0(out.file("wm.gif"), kW, kH);
    ASSERT_EQ(magick.size(), size_t(kW) * kH);
    int inside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool in = x >= wx && y >= wy && x < wx + wm.Width() && y < wy + wm.Height();
            const uint32_t want = in ? Blended(wm, x - wx, y - wy) : kVideo;
            inside += in;
            ASSERT_EQ(played.screens[0][size_t(y) * kW + x], want) << "giflib " << x << "," << y;
            ASSERT_EQ(magick[size_t(y) * kW + x], want) << "ImageMagick " << x << "," << y;
        }
    EXPECT_GT(inside, 0);
}

// Few colours, so that the GIF keeps every blended colour exactly: two colours in rows, the alpha
// stepping from 0 to 255 across.
TImageBitmap SteppedAlpha(int w, int h) {
    TImageBitmap b;
    b.Allocate(w, h, TIEPixelFormat::ie24RGB);
    b.EnsureAlphaChannel();
    const uint8_t steps[] = {0, 64, 128, 200, 255};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            b.SetPixel(x, y, y % 2 ? TBGR{10, 220, 240} : TBGR{200, 30, 90});
            b.SetAlpha(x, y, steps[(x * 5) / w]);
        }
    return b;
}

} // namespace

TEST_F(Fixture, PngWatermarkWithAlphaReachesTheGif) {
    dialogs.files.push_back(QString::fromStdString(Png("w.png", SteppedAlpha(40, 24))));
    TImageBitmap wm;
    int x = 0, y = 0;
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnLoadImage->Click();
        d.SpinWMx->SetValue(100);
        d.SpinWMy->SetValue(50);
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y, {true, 100, 160, 90, 0, 0}));
    ASSERT_EQ(wm.Width(), 40);
    ExpectWatermarkInGif(wm, x, y);
}

TEST_F(Fixture, TextWatermarkReachesTheGif) {
    driveEditor = [&](wmtest::Editor& e) {
        e.SpinEditWidth->SetValue(60);
        e.SpinEditHeight->SetValue(30);
        e.SpinEditFontSize->SetValue(16);
        AddText(e, {4, 2}, QStringLiteral("GIF"));
        e.BtnOk->Click();
    };
    TImageBitmap wm;
    int x = 0, y = 0;
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnText->Click();
        d.SpinWMx->SetValue(20);
        d.SpinWMy->SetValue(10);
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y, {true, 100, 160, 90, 0, 0}));
    ASSERT_EQ(wm.Width(), 60);
    ASSERT_TRUE(wm.HasAlphaChannel());
    int text = 0;
    for (int yy = 0; yy < wm.Height(); ++yy)
        for (int xx = 0; xx < wm.Width(); ++xx)
            text += wm.Alpha(xx, yy) == 255;
    EXPECT_GT(text, 20) << "opaque text pixels";
    ExpectWatermarkInGif(wm, x, y);
}
