// Drawing an image: static frames, the pinned frame, tiles, animated drawing that does not restart,
// and what stopping the painters leaves.
#include <gtest/gtest.h>

#include "gifcodec/GifImage.h"
#include "gifcodec/qt/GifCanvas.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/qt/GifQtTestSupport.h"

using namespace clipmint;
using gifqttest::ServeUntil;

namespace {

// Opaque QRgb of colour number i, which the tests expect wherever index i was painted.
QRgb ColorOfFrame(int i) {
    return ToQColor(giftest::ColorNo(i)).rgb();
}

// `count` solid frames of the given size, frame i in colour i, with a long delay.
void FillImage(TGIFImage& image, int count, int width = 4, int height = 3) {
    // Every pixel of frame i holds index i, so a single pixel shows which frame is on the canvas.
    for (int i = 0; i < count; ++i) {
        TGIFSubImage& frame = giftest::AddRawFrame(
            image, width, height,
            giftest::Bytes(static_cast<size_t>(width * height), static_cast<uint8_t>(i)), count);
        auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
        gce->SetFrameDelay(500);
        frame.Extensions().AppendItem(std::move(gce));
    }
}

// A white canvas, shared as the drawing wants it.
std::shared_ptr<QImage> Canvas(int width, int height) {
    // White background, so pixels the drawing never touched stay distinguishable.
    auto canvas = std::make_shared<QImage>(width, height, QImage::Format_ARGB32);
    canvas->fill(Qt::white);
    return canvas;
}

} // namespace

// A fresh white canvas is the reference, so any pixel written by Draw fails the comparison.
TEST(Drawing, ImageWithoutFramesDrawsNothing) {
    TGIFImage image;
    const auto canvas = Canvas(4, 3);
    Draw(image, canvas, {0, 0, 4, 3});
    EXPECT_EQ(*canvas, *Canvas(4, 3));
    EXPECT_EQ(CurrentBitmap(image), nullptr);
}

// A single frame is drawn once even with the animation flags, and no painter is kept: StartPainter
// returns an expired reference yet still paints the frame.
TEST(Drawing, OneFrameIsAlwaysStatic) {
    TGIFImage image;
    FillImage(image, 1);
    image.DrawFlags = dfThreaded | dfAnimate | dfRepeat;
    const auto canvas = Canvas(8, 6);
    Draw(image, canvas, {0, 0, 8, 6}); // scaled to twice the size
    // The bottom-right pixel of the 8 x 6 rectangle comes from the 4 x 3 frame, proving the frame
    // covers the whole rectangle.
    EXPECT_EQ(canvas->pixel(7, 5), ColorOfFrame(0));
    EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
    EXPECT_TRUE(DrawingStateOf(image).ActivePainter.expired());
    const auto other = Canvas(4, 3);
    EXPECT_TRUE(StartPainter(image, other, dfThreaded | dfAnimate, {0, 0, 4, 3}).expired());
    EXPECT_EQ(other->pixel(0, 0), ColorOfFrame(0));
}

TEST(Drawing, PinnedFrameOfAStaticDrawing) {
    TGIFImage image;
    FillImage(image, 3);
    image.DrawFlags = dfTransparent;
    // Pinned values -1, 3 and 7 lie outside frames 0 to 2 and fall back to frame 0; 1 and 2 show
    // that frame.
    for (auto [pinned, shown] : {std::pair{-1, 0}, {3, 0}, {7, 0}, {2, 2}, {1, 1}}) {
        image.PinnedFrame = pinned;
        const auto canvas = Canvas(4, 3);
        Draw(image, canvas, {0, 0, 4, 3});
        EXPECT_EQ(canvas->pixel(1, 1), ColorOfFrame(shown)) << pinned;
    }
}

TEST(Drawing, DrawTiledRepeatsTheBitmapOverTheRectangle) {
    TGIFImage image;
    FillImage(image, 2, 10, 10);
    image.DrawFlags = dfTile | dfAnimate;
    QImage bitmap(10, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            bitmap.setPixel(x, y, qRgb(x * 20, y * 20, 7));
    QImage canvas = *Canvas(30, 20);
    // The rectangle is 25 x 15, yet the checks below cover the whole 30 x 20 canvas, so the last
    // tiles are drawn whole past its edge.
    DrawTiled(image, canvas, {0, 0, 25, 15}, bitmap);
    // Six tiles, at x = 0, 10, 20 and y = 0, 10, drawn whole.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(canvas.pixel(x, y), bitmap.pixel(x % 10, y % 10)) << x << "," << y;
    // Without dfTile the bitmap is stretched.
    image.DrawFlags = dfAnimate;
    QImage stretched = *Canvas(20, 20);
    DrawTiled(image, stretched, {0, 0, 20, 20}, bitmap);
    // Stretched from 10 to 20 pixels, the bottom-right canvas pixel maps to the bitmap's
    // bottom-right pixel.
    EXPECT_EQ(stretched.pixel(19, 19), bitmap.pixel(9, 9));
}

TEST(Drawing, DrawingAgainDoesNotRestartThePainter) {
    // Run both for a painter that paints straight onto the canvas (dfDirect) and one that paints
    // onto the image's bitmap.
    for (uint16_t direct : {uint16_t{0}, uint16_t{dfDirect}}) {
        TGIFImage image;
        FillImage(image, 3);
        image.DrawFlags = static_cast<uint16_t>(dfThreaded | dfAnimate | dfRepeat | direct);
        int starts = 0, painted = 0;
        image.PaintStartHandler = [&](TGIFPainter&) { ++starts; };
        image.AfterFrameHandler = [&](TGIFPainter&) { ++painted; };
        const auto canvas = Canvas(4, 3);
        Draw(image, canvas, {0, 0, 4, 3});
        // The painter runs from the event loop, so the loop is served until it has painted once.
        ASSERT_TRUE(ServeUntil([&] { return painted > 0; }));
        // Kept only to compare identity after the second Draw.
        const TGIFPainter* first = DrawingStateOf(image).ActivePainter.lock().get();
        ASSERT_NE(first, nullptr);
        Draw(image, canvas, {0, 0, 4, 3});
        EXPECT_EQ(DrawingStateOf(image).ActivePainter.lock().get(), first);
        EXPECT_EQ(starts, 1);
        // A delay of 500 units keeps the painter on frame 0 for the whole test.
        EXPECT_EQ(canvas->pixel(0, 0), ColorOfFrame(0));
        // Stopping ends the painter and also drops the image bitmap.
        image.StopPainters();
        EXPECT_TRUE(DrawingStateOf(image).ActivePainter.expired());
        EXPECT_FALSE(DrawingStateOf(image).HasImageBitmap());
    }
}

TEST(Drawing, StopPaintersWithoutPaintersOnlyDropsTheBitmap) {
    TGIFImage image;
    FillImage(image, 2);
    // CurrentBitmap builds the image bitmap even though no painter exists.
    const QImage* bitmap = CurrentBitmap(image);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixel(0, 0), ColorOfFrame(0));
    EXPECT_TRUE(DrawingStateOf(image).HasImageBitmap());
    image.StopPainters();
    EXPECT_FALSE(DrawingStateOf(image).HasImageBitmap());
    EXPECT_EQ(image.FrameCount(), 2);
}

TEST(Drawing, CurrentBitmapOfASmallFirstFrame) {
    TGIFImage image;
    // A 2 x 2 frame of index 1 placed at 1, 1; the screen size is set only afterwards.
    giftest::AddRawFrame(image, 2, 2, {1, 1, 1, 1}, 2, 1, 1);
    image.SetWidth(4);
    image.SetHeight(3);
    const QImage* bitmap = CurrentBitmap(image);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->size(), QSize(4, 3));
    EXPECT_EQ(bitmap->pixel(1, 1), ColorOfFrame(1));
    EXPECT_EQ(bitmap->pixel(0, 0), qRgb(0, 0, 0)); // the rest stays as a new bitmap is
}

TEST(Drawing, NestedDrawFromAPaintEventDrawsNothing) {
    TGIFImage image;
    FillImage(image, 2);
    image.DrawFlags = dfAnimate | dfDirect;
    // The huge speed makes every wait close to zero, so playback finishes inside Draw.
    image.PlaybackSpeed = 1000000;
    const auto canvas = Canvas(4, 3), nested = Canvas(4, 3);
    int painted = 0;
    image.AfterFrameHandler = [&](TGIFPainter&) {
        ++painted;
        Draw(image, nested, {0, 0, 4, 3});
    };
    // A Draw made from the handler while this one plays must leave `nested` untouched.
    Draw(image, canvas, {0, 0, 4, 3}); // synchronous: plays to its end here
    // Two frames and no dfRepeat: the handler runs once per frame.
    EXPECT_EQ(painted, 2);
    EXPECT_EQ(canvas->pixel(0, 0), ColorOfFrame(1));
    EXPECT_EQ(*nested, *Canvas(4, 3));
}

TEST(Drawing, SynchronousAnimationLeavesItsLastPictureOnTheCanvas) {
    TGIFImage image;
    FillImage(image, 3);
    image.DrawFlags = dfAnimate;
    image.PlaybackSpeed = 1000000;
    const auto canvas = Canvas(8, 6);
    Draw(image, canvas, {0, 0, 8, 6});
    EXPECT_EQ(canvas->pixel(7, 5), ColorOfFrame(2));
    // A synchronous painter is gone by the time Draw returns.
    EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
}

TEST(Drawing, PaintersOnTheImageBitmapNotifyEachFrame) {
    for (uint16_t direct : {uint16_t{0}, uint16_t{dfDirect}}) {
        TGIFImage image;
        FillImage(image, 3);
        image.DrawFlags = static_cast<uint16_t>(dfThreaded | dfAnimate | direct);
        // Near-zero waits let the threaded painter reach its end quickly while the loop is served.
        image.PlaybackSpeed = 1000000;
        int painted = 0, changes = 0;
        bool ended = false;
        image.AfterFrameHandler = [&](TGIFPainter&) { ++painted; };
        image.PaintEndHandler = [&](TGIFPainter&) { ended = true; };
        image.OnChange = [&](const void*) { ++changes; };
        const auto canvas = Canvas(4, 3);
        Draw(image, canvas, {0, 0, 4, 3});
        ASSERT_TRUE(ServeUntil([&] { return ended; }));
        EXPECT_EQ(painted, 3);
        // A view of the image repaints from its bitmap; a painter on the caller's own canvas does
        // not change the image.
        EXPECT_EQ(changes, direct ? 0 : 3) << direct;
    }
}
