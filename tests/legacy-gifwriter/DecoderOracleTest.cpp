// Files the legacy writer saves, read by decoders nobody here wrote: giflib, ffmpeg, ImageMagick and
// gifsicle see the same frames, pixels, delays, disposal, transparency and loop count as written.
#include "tests/legacy-gifwriter/LegacyTestSupport.h"

#include "tests/legacy-gifwriter/GiflibRecords.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace clipmint;
using namespace clipmint::legacy;
using namespace legacytest;

namespace {

// Every frame is kW by kH; the tests use these sizes to index decoded output buffers.
constexpr int kW = 32, kH = 24;

// Frame i in at most 2^bits - 1 colours (so the exact palette holds them, with room for the
// transparent entry), a pattern that moves, and with alpha a sprinkling of transparent pixels.
TImageBitmap OracleFrame(int i, int bits, bool alpha) {
    // Limiting the colours to 2^bits - 1 leaves one palette entry free for the transparent index;
    // with 2 bits that is 3 colours.
    const int colors = (1 << bits) - 1;
    TImageBitmap b;
    b.Allocate(kW, kH, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Adding i shifts the pattern on every frame, so a decoder that repeats or reorders
            // frames fails the comparison.
            const int k = (x / 2 + y * 3 + i) % colors;
            b.SetPixel(x, y,
                       TBGR{static_cast<uint8_t>(20 + k * 7 % 230), static_cast<uint8_t>(255 - k),
                            static_cast<uint8_t>(k * 53 % 256)});
        }
    // Transparent pixels are those where (x * 3 + y + i) % 5 is 0, roughly one in five, and their
    // position also moves with i.
    if (alpha) {
        b.EnsureAlphaChannel();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if ((x * 3 + y + i) % 5 == 0)
                    b.SetAlpha(x, y, 0);
    }
    return b;
}

int DelayOf(int i, int n) {
    // The last frame gets a delay of -1, which the tests expect stored as its low 16 bits, 65535.
    // The other frames cycle through 2 to 5.
    return i == n - 1 ? -1 : 2 + i % 4;
}
int DisposalOf(int i) {
    // Frames with i % 3 == 1 use disposal 1, which leaves the canvas as it is; all others use
    // disposal 2, which clears it to the background.
    return i % 3 == 1 ? 1 : 2;
}

uint32_t Rgb(TBGR c) {
    // Packs the colour as 0xRRGGBB, the layout used by the giflib records and the composed canvas.
    return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

// What a viewer shows after each frame: RGBA, transparent where no frame has put a pixel.
std::vector<std::vector<uint32_t>> Composed(const std::vector<TImageBitmap>& frames) {
    // The canvas starts fully transparent; a value with a zero top byte marks a spot no frame has
    // drawn.
    std::vector<uint32_t> canvas(kW * kH, 0);
    std::vector<std::vector<uint32_t>> shown;
    for (size_t i = 0; i < frames.size(); ++i) {
        const TImageBitmap& f = frames[i];
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (!f.HasAlphaChannel() || f.Alpha(x, y) == 255)
                    canvas[static_cast<size_t>(y * kW + x)] = 0xFF000000u | Rgb(f.Pixel(x, y));
        shown.push_back(canvas);
        // The clear happens after the frame is recorded, so disposal 2 affects only what the next
        // frame is drawn over.
        if (DisposalOf(static_cast<int>(i)) == 2)
            std::fill(canvas.begin(), canvas.end(), 0);
    }
    return shown;
}

struct Saved {
    // The Saved object owns the TempDir, so the directory stays alive as long as the caller holds
    // the returned pointer and reads the file.
    testsupport::TempDir dir;
    std::string name;
    std::vector<TImageBitmap> frames;
};

std::unique_ptr<Saved> Save(int n, int bits, bool alpha) {
    auto s = std::make_unique<Saved>();
    s->name = s->dir.file("clip.gif");
    TMultiImageView list;
    for (int i = 0; i < n; ++i) {
        // Only even frames get alpha, so files mix frames with and without a transparent index.
        s->frames.push_back(OracleFrame(i, bits, alpha && i % 2 == 0));
        // The lambda captures i by reference, so it must run during this Append call, before i
        // changes.
        Append(list, s->frames.back(), [&](TIOParams& p) {
            p.BitsPerSample = bits;
            p.GifDelay = DelayOf(i, n);
            p.GifDisposal = static_cast<uint8_t>(DisposalOf(i));
        });
    }
    list.MultiIO().SaveFramesToGIFFile(s->name);
    return s;
}

struct Shape {
    int frames, bits;
    bool alpha;
};
std::string Name(const Shape& c) {
    return std::to_string(c.frames) + " frames at " + std::to_string(c.bits) + " bits" +
           (c.alpha ? " with alpha" : "");
}
std::vector<Shape> Shapes() {
    // Builds eighteen shapes: 1, 2 or 50 frames, times 2, 4 or 8 bits, times with or without
    // alpha.
    std::vector<Shape> v;
    for (int frames : {1, 2, 50})
        for (int bits : {2, 4, 8})
            for (bool alpha : {false, true})
                v.push_back({frames, bits, alpha});
    return v;
}

TEST(LegacyDecoderOracle, GiflibReadsFramesPixelsDelaysDisposalAndLoop) {
    for (const Shape& c : Shapes()) {
        const auto s = Save(c.frames, c.bits, c.alpha);
        const auto file = ReadGifRecords(ToBytes(testsupport::ReadFile(s->name)));
        ASSERT_EQ(file.error, "") << Name(c);
        EXPECT_EQ(file.version, "89a");
        // A loop count of 0 means loop forever, which the gifsicle test checks as "loop forever".
        EXPECT_EQ(file.loopCount, 0) << Name(c);
        EXPECT_EQ(file.screenWidth, kW);
        ASSERT_EQ(file.frames.size(), static_cast<size_t>(c.frames)) << Name(c);
        for (int i = 0; i < c.frames; ++i) {
            const auto& f = file.frames[static_cast<size_t>(i)];
            const TImageBitmap& src = s->frames[static_cast<size_t>(i)];
            EXPECT_EQ(f.delay, DelayOf(i, c.frames) & 0xFFFF) << Name(c) << ", frame " << i;
            EXPECT_EQ(f.disposal, DisposalOf(i)) << Name(c) << ", frame " << i;
            // The first frame has no local colour table and relies on the global one, while every
            // later frame carries a local table of 2^bits entries.
            EXPECT_EQ(f.localColors, i == 0 ? 0 : 1 << c.bits) << Name(c) << ", frame " << i;
            EXPECT_EQ(f.transparent >= 0, src.HasAlphaChannel()) << Name(c) << ", frame " << i;
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const size_t p = static_cast<size_t>(y * kW + x);
                    // Any pixel that is not fully opaque must decode to the transparent index.
                    // Opaque pixels must keep their exact colour and must not land on the
                    // transparent index.
                    if (src.HasAlphaChannel() && src.Alpha(x, y) < 255)
                        wrong += f.indexes[p] == f.transparent ? 0 : 1;
                    else
                        wrong += f.rgb[p] == Rgb(src.Pixel(x, y)) && f.indexes[p] != f.transparent ? 0 : 1;
                }
            EXPECT_EQ(wrong, 0) << Name(c) << ", frame " << i;
        }
    }
}

TEST(LegacyDecoderOracle, ImageMagickComposesWhatTheFramesShow) {
    for (const Shape& c : Shapes()) {
        const auto s = Save(c.frames, c.bits, c.alpha);
        // With -coalesce, ImageMagick gives each frame as it looks after composition, written as
        // raw 8-bit RGBA bytes on standard output.
        const auto r = testsupport::Run("convert '" + s->name + "' -coalesce -depth 8 rgba:- 2>/dev/null");
        ASSERT_EQ(r.exitCode, 0) << Name(c);
        const auto expected = Composed(s->frames);
        // The output must hold exactly one kW by kH RGBA image per frame, four bytes per pixel.
        ASSERT_EQ(r.output.size(), expected.size() * kW * kH * 4) << Name(c);
        for (size_t i = 0; i < expected.size(); ++i) {
            int wrong = 0;
            for (size_t p = 0; p < static_cast<size_t>(kW * kH); ++p) {
                const auto* px = reinterpret_cast<const uint8_t*>(r.output.data()) + (i * kW * kH + p) * 4;
                const uint32_t want = expected[i][p];
                // Where nothing has been drawn the decoded alpha must be 0; elsewhere it must be
                // 255 with the expected RGB.
                if ((want >> 24) == 0)
                    wrong += px[3] == 0 ? 0 : 1;
                else
                    wrong += px[3] == 255 && ((uint32_t{px[0]} << 16) | (uint32_t{px[1]} << 8) | px[2]) ==
                                                 (want & 0xFFFFFF)
                                 ? 0
                                 : 1;
            }
            EXPECT_EQ(wrong, 0) << Name(c) << ", frame " << i;
        }
    }
}

TEST(LegacyDecoderOracle, FfmpegDecodesEveryFrame) {
    for (const Shape& c : Shapes()) {
        const auto s = Save(c.frames, c.bits, c.alpha);
        // With passthrough, ffmpeg emits one image per GIF frame, without dropping or duplicating
        // frames to fit a frame rate, so the output size can be checked exactly.
        const auto r = testsupport::Run("ffmpeg -v error -i '" + s->name +
                                        "' -fps_mode passthrough -f rawvideo -pix_fmt rgba - 2>/dev/null");
        ASSERT_EQ(r.exitCode, 0) << Name(c);
        ASSERT_EQ(r.output.size(), static_cast<size_t>(c.frames) * kW * kH * 4) << Name(c);
        for (int i = 0; i < c.frames; ++i) {
            const TImageBitmap& src = s->frames[static_cast<size_t>(i)];
            int wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    if (src.HasAlphaChannel() && src.Alpha(x, y) < 255)
                        continue; // what shows through depends on the decoder's background
                    const auto* px = reinterpret_cast<const uint8_t*>(r.output.data()) +
                                     ((static_cast<size_t>(i) * kH + static_cast<size_t>(y)) * kW +
                                      static_cast<size_t>(x)) *
                                         4;
                    const TBGR want = src.Pixel(x, y);
                    // Opaque pixels must match the source frame directly; earlier frames cannot
                    // show through them.
                    wrong += px[0] == want.r && px[1] == want.g && px[2] == want.b && px[3] == 255 ? 0 : 1;
                }
            EXPECT_EQ(wrong, 0) << Name(c) << ", frame " << i;
        }
    }
}

TEST(LegacyDecoderOracle, GifsicleInfoListsFramesDelaysDisposalAndLoop) {
    for (const Shape& c : Shapes()) {
        const auto s = Save(c.frames, c.bits, c.alpha);
        const auto r = testsupport::Run("gifsicle --info '" + s->name + "' 2>&1");
        ASSERT_EQ(r.exitCode, 0) << Name(c) << r.output;
        const std::string& info = r.output;
        // gifsicle writes "1 image" in the singular and "N images" otherwise.
        EXPECT_NE(info.find(std::to_string(c.frames) + (c.frames == 1 ? " image" : " images")),
                  std::string::npos)
            << Name(c) << info;
        EXPECT_NE(info.find("loop forever"), std::string::npos) << Name(c);
        // Any warning from gifsicle counts as a failure, not just a non-zero exit code.
        EXPECT_EQ(info.find("warning"), std::string::npos) << Name(c) << info;
        std::istringstream lines(info);
        std::string line;
        int frame = -1;
        std::vector<std::string> delays, disposals;
        while (std::getline(lines, line)) {
            // Each "+ image #" line starts a new frame, so frame ends as the count minus one.
            if (line.find("+ image #") != std::string::npos)
                ++frame;
            const size_t d = line.find("delay ");
            if (d != std::string::npos)
                delays.push_back(line.substr(d + 6));
            const size_t disp = line.find("disposal ");
            if (disp != std::string::npos)
                disposals.push_back(line.substr(disp + 9, line.find(' ', disp + 9) - disp - 9));
        }
        EXPECT_EQ(frame + 1, c.frames) << Name(c);
        ASSERT_EQ(delays.size(), static_cast<size_t>(c.frames)) << Name(c) << info;
        for (int i = 0; i < c.frames; ++i) {
            const int d = DelayOf(i, c.frames) & 0xFFFF;
            char want[32];
            // Delays are in hundredths of a second and shown as seconds: 3 becomes "0.03s", and
            // the final 65535 becomes "655.35s".
            std::snprintf(want, sizeof want, "%d.%02ds", d / 100, d % 100);
            EXPECT_EQ(delays[static_cast<size_t>(i)], want) << Name(c) << ", frame " << i;
            EXPECT_EQ(disposals[static_cast<size_t>(i)], DisposalOf(i) == 1 ? "asis" : "background")
                << Name(c) << ", frame " << i;
        }
    }
}

} // namespace
