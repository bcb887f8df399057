// The picture a painter composes after each frame, against ImageMagick's -coalesce frames, for
// animations with every disposal method, transparency, small frames and offsets, written by our
// codec, by ImageMagick and by gifsicle.
#include <gtest/gtest.h>

#include "gifcodec/GifImage.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/qt/GifQtTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;

namespace {

// Placement, size, disposal method (0 to 3 in the animations below) and transparent palette index
// of one frame; one aggregate per frame, listed in brace order.
struct FrameSpec {
    int left, top, width, height;
    int disposal;
    int transparent; // index, -1 for none
};

// An animation of the frames, each with a local table of 6 colours and a pattern that uses them all.
void WriteOurGif(const std::string& path, int width, int height, const std::vector<FrameSpec>& specs) {
    TGIFImage image;
    image.SetWidth(width);
    image.SetHeight(height);
    for (size_t n = 0; n < specs.size(); ++n) {
        const FrameSpec& s = specs[n];
        // Row-major indices, one byte per pixel; the value (x + 2y + n) % 6 walks through all six
        // indices along every row, so a transparent index always has pixels to hide, e.g. frame 1
        // at x = 2, y = 1 gets (2 + 2 + 1) % 6 = 5.
        giftest::Bytes pixels(static_cast<size_t>(s.width * s.height));
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                pixels[static_cast<size_t>(y * s.width + x)] = static_cast<uint8_t>((x + 2 * y + n) % 6);
        TGIFSubImage& frame = giftest::AddRawFrame(image, s.width, s.height, pixels, 0, s.left, s.top);
        // Index i of frame n gets colour number 40i + 10n, so frames differ in colour as well as
        // pattern: index 3 of frame 2 is colour 140.
        for (int i = 0; i < 6; ++i)
            frame.LocalColorMap().AppendColor(giftest::ColorNo(static_cast<int>(40 * i + 10 * n)));
        auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
        gce->SetDisposalMethod(static_cast<uint8_t>(s.disposal));
        gce->SetFrameDelay(5);
        // With -1 no transparency flag is written, so every pixel of the frame is opaque.
        if (s.transparent >= 0) {
            gce->SetTransparentFlag(true);
            gce->SetTransparentIndex(static_cast<uint8_t>(s.transparent));
        }
        frame.Extensions().AppendItem(std::move(gce));
    }
    image.SaveToFile(path);
}

// ImageMagick's coalesced frames, 8-bit RGBA each.
std::vector<QImage> Coalesced(const std::string& gif, const std::string& raw, int width, int height) {
    // -coalesce turns each frame into the full composed screen, and rgba: writes them back to back
    // as raw bytes; stderr goes into the output so a failure shows the tool's message.
    const auto r = testsupport::Run("convert '" + gif + "' -coalesce -depth 8 rgba:'" + raw + "' 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string bytes = testsupport::ReadFile(raw);
    // Bytes per composed frame: a 24 x 16 screen gives 24 * 16 * 4 = 1536.
    const size_t frameBytes = static_cast<size_t>(width * height * 4);
    std::vector<QImage> frames;
    // Only whole frames are taken; a trailing partial frame is dropped, and an empty or missing
    // file gives no frames, which the caller's frame count check then rejects.
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        // This QImage only wraps the string's bytes, so the converted copy is what may outlive
        // `bytes`.
        QImage f(reinterpret_cast<const uchar*>(bytes.data() + at), width, height, width * 4,
                 QImage::Format_RGBA8888);
        // ARGB32 is the format of the canvas the painters compose on, so pixel() values of both
        // sides compare directly.
        frames.push_back(f.convertToFormat(QImage::Format_ARGB32));
    }
    return frames;
}

// Equal pixel for pixel; pixels transparent in both count as equal whatever their colour.
void ExpectSamePicture(const QImage& ours, const QImage& oracle, const std::string& what) {
    ASSERT_EQ(ours.size(), oracle.size()) << what;
    int wrong = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y), b = oracle.pixel(x, y);
            if (qAlpha(a) == 0 && qAlpha(b) == 0)
                continue;
            // Every mismatch is counted, but only the first three are reported, to keep the output
            // short.
            if (a != b && wrong++ < 3)
                ADD_FAILURE() << what << " at " << x << "," << y << ": ours " << std::hex << a << ", oracle "
                              << b;
        }
    EXPECT_EQ(wrong, 0) << what;
}

void ExpectPaintersMatchImageMagick(const std::string& gif, const std::string& raw) {
    TGIFImage image;
    image.LoadFromFile(gif);
    const std::vector<QImage> oracle = Coalesced(gif, raw, image.Width(), image.Height());
    // Shots and oracle frames are paired by index, so a differing count would make every later
    // comparison meaningless.
    ASSERT_EQ(static_cast<int>(oracle.size()), image.FrameCount()) << gif;
    for (bool threaded : {false, true}) {
        // Without dfRepeat the image plays once, giving one canvas copy per frame in order.
        const std::vector<QImage> shots = gifqttest::PlayFrames(image, dfTransparent | dfAnimate, threaded);
        ASSERT_EQ(shots.size(), oracle.size()) << gif;
        for (size_t i = 0; i < shots.size(); ++i)
            ExpectSamePicture(shots[i], oracle[i],
                              gif + (threaded ? " threaded" : " synchronous") + " frame " +
                                  std::to_string(i));
    }
}

} // namespace

TEST(CompositionOracle, OurGifsWithEveryDisposal) {
    testsupport::TempDir dir;
    // Each frame is {left, top, width, height, disposal, transparent index}; all frames lie within
    // their screen, e.g. {10, 8, 10, 5} ends at x 20, y 13 on 24 x 16.
    const std::vector<std::vector<FrameSpec>> animations = {
        // Every disposal method after every other, transparency and offsets.
        {{0, 0, 24, 16, 1, -1},
         {3, 2, 8, 6, 2, 1},
         {10, 8, 10, 5, 3, 4},
         {1, 9, 6, 6, 0, 0},
         {4, 4, 12, 8, 3, -1},
         {0, 0, 24, 16, 2, 5},
         {5, 1, 9, 9, 1, 2},
         {2, 3, 7, 4, 3, 3}},
        // A first frame smaller than the screen, restore to previous after restore to background.
        {{6, 4, 10, 6, 2, 2}, {0, 0, 9, 9, 3, 0}, {12, 7, 12, 9, 3, -1}, {8, 2, 5, 5, 1, 1}},
        // Frames that are never restored: painted straight onto the canvas.
        {{0, 0, 16, 12, 1, -1}, {2, 3, 5, 4, 0, 2}, {9, 6, 7, 6, 1, 0}},
    };
    for (size_t n = 0; n < animations.size(); ++n) {
        const std::string gif = dir.file("ours" + std::to_string(n) + ".gif");
        // The third animation's frames reach exactly to 16 x 12 ({9, 6, 7, 6} ends at 16, 12); the
        // others use 24 x 16.
        const int width = n == 2 ? 16 : 24, height = n == 2 ? 12 : 16;
        WriteOurGif(gif, width, height, animations[n]);
        ExpectPaintersMatchImageMagick(gif, dir.file("ours" + std::to_string(n) + ".rgba"));
    }
}

TEST(CompositionOracle, ImageMagickAndGifsicleGifs) {
    testsupport::TempDir dir;
    auto run = [&](const std::string& command) {
        // Commands run inside the temporary directory, so the bare file names below are created
        // and found there.
        const auto r = testsupport::Run("cd '" + dir.path().string() + "' && " + command + " 2>&1");
        // An ASSERT inside the lambda only leaves the lambda; later commands still run.
        ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.output;
    };
    // The gradient is cut to 16 colours so it fits a GIF palette.
    run("convert -size 20x12 gradient:red-yellow -colors 16 bg.gif");
    run("convert -size 7x5 xc:blue -fill white -draw 'point 1,1 point 5,3' -transparent white t1.gif");
    run("convert -size 6x6 xc:green -fill black -draw 'rectangle 2,2 3,3' -transparent black t2.gif");
    run("convert -size 9x4 xc:magenta m.gif");
    // Each -dispose and -page applies to the files after it, so every frame gets its own disposal
    // and offset.
    run("convert -dispose None -delay 5 bg.gif -dispose Background -page +3+2 t1.gif -dispose Previous "
        "-page +10+5 t2.gif -dispose None -page +1+7 m.gif -dispose Previous -page +12+1 t1.gif -loop 0 "
        "im.gif");
    // As with convert, each --disposal and -p option applies to the input files that follow it.
    run("gifsicle --no-warnings -d 5 --disposal=none bg.gif --disposal=background -p 4,3 t1.gif "
        "--disposal=previous -p 11,6 t2.gif --disposal=previous -p 2,1 m.gif --disposal=none -p 13,4 t2.gif "
        "-o gs.gif");
    // A first frame that covers only part of the screen.
    run("gifsicle --no-warnings -d 5 --logical-screen 20x12 --disposal=background -p 5,5 t1.gif "
        "--disposal=none -p 0,0 t2.gif -p 14,6 m.gif -o gs-small.gif");
    for (const char* name : {"im", "gs", "gs-small"})
        ExpectPaintersMatchImageMagick(dir.file(std::string(name) + ".gif"),
                                       dir.file(std::string(name) + ".rgba"));
}
