// The painter's timing and control: computed waits, loops, speed, stopping, handlers, kept errors.
// No test asserts how long anything took.
#include <gtest/gtest.h>
#include <stdexcept>

#include "gifcodec/GifImage.h"
#include "gifcodec/qt/GifCanvas.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/qt/GifQtTestSupport.h"

using namespace clipmint;
using gifqttest::ServeUntil;

namespace {

// An image of `count` solid 4 x 3 frames, frame i in colour i, each with the delay and disposal.
void FillImage(TGIFImage& image, int count, int delay, int disposal = 1) {
    for (int i = 0; i < count; ++i) {
        TGIFSubImage& frame =
            giftest::AddRawFrame(image, 4, 3, giftest::Bytes(12, static_cast<uint8_t>(i)), count);
        auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
        gce->SetFrameDelay(static_cast<uint16_t>(delay));
        gce->SetDisposalMethod(static_cast<uint8_t>(disposal));
        frame.Extensions().AppendItem(std::move(gce));
    }
}

void AddLoop(TGIFImage& image, uint16_t count) {
    auto loop = std::make_unique<TGIFAppExtNSLoop>(image.FrameAt(0));
    loop->LoopCount = count;
    image.FrameAt(0).Extensions().InsertItem(0, std::move(loop));
}

// The frames a painter painted, in order, and how often it started over.
struct PlayLog {
    std::vector<int> frames;
    int loops = 0;
    int starts = 0;
    bool ended = false;
    void Attach(TGIFImage& image) {
        image.PaintStartHandler = [this](TGIFPainter&) { ++starts; };
        image.AfterFrameHandler = [this](TGIFPainter& p) { frames.push_back(p.ActiveFrame()); };
        image.LoopHandler = [this](TGIFPainter&) { ++loops; };
        image.PaintEndHandler = [this](TGIFPainter&) { ended = true; };
    }
};

} // namespace

TEST(PainterTiming, FrameDelaysInUnits) {
    TGIFImage image;
    giftest::AddRawFrame(image, 1, 1, {0}, 2); // no graphic control extension
    EXPECT_EQ(FrameDelayUnits(image.FrameAt(0), true), 10);
    struct Case {
        int delay, threaded, synchronous;
    };
    for (const Case& c :
         {Case{0, 10, 10}, Case{1, 3, 3}, Case{2, 3, 3}, Case{3, 3, 3}, Case{5000, 5000, 1000}}) {
        TGIFImage timed;
        FillImage(timed, 1, c.delay);
        EXPECT_EQ(FrameDelayUnits(timed.FrameAt(0), true), c.threaded) << c.delay;
        EXPECT_EQ(FrameDelayUnits(timed.FrameAt(0), false), c.synchronous) << c.delay;
    }
}

TEST(PainterTiming, WaitsFromDelaySpeedAndLag) {
    struct Case {
        int delay, speed;
        int64_t sinceLast, lag;
        bool threaded;
        int64_t wait, lagAfter;
    };
    const Case cases[] = {
        {10, 100, 0, 0, true, 120, 120},        // a frame without a delay: 120 ms
        {3, 100, 0, 0, true, 36, 36},           // delays 1 and 2 became 3 units
        {5000, 100, 0, 0, true, 60000, 60000},  // threaded painters keep long delays
        {1000, 100, 0, 0, false, 12000, 12000}, // synchronous ones were cut to 1000 units
        {10, 200, 0, 0, true, 60, 60},          // twice the speed, half the wait
        {10, 50, 0, 0, true, 240, 240},
        {10, 100, 150, 120, true, 105, 105}, // half of the 30 ms overrun comes off
        {10, 100, 20, 120, true, 170, 170},  // a frame that came early waits longer
        {10, 0, 0, 7, true, -1, 7},          // speed 0: a threaded painter holds
        {10, 0, 0, 7, false, 12000, 7},
        {10, -5, 0, 7, true, -1, 7},
    };
    for (const Case& c : cases) {
        int64_t lag = c.lag;
        EXPECT_EQ(PainterWaitMs(c.delay, c.speed, c.sinceLast, lag, c.threaded), c.wait)
            << c.delay << " " << c.speed;
        EXPECT_EQ(lag, c.lagAfter);
    }
}

TEST(PainterControl, LoopCountPlaysThatManyPasses) {
    TGIFImage image;
    FillImage(image, 2, 1);
    AddLoop(image, 3);
    image.PlaybackSpeed = 1000000;
    PlayLog log;
    log.Attach(image);
    QImage canvas(4, 3, QImage::Format_ARGB32);
    EXPECT_EQ(StartPainter(image, nullptr, &canvas, dfAnimate | dfRepeat, {0, 0, 4, 3}), nullptr);
    EXPECT_EQ(log.frames, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(log.loops, 2);
    EXPECT_TRUE(log.ended);

    // Without dfRepeat the frames play once whatever the count.
    PlayLog once;
    once.Attach(image);
    StartPainter(image, nullptr, &canvas, dfAnimate, {0, 0, 4, 3});
    EXPECT_EQ(once.frames, (std::vector<int>{0, 1}));
    EXPECT_TRUE(image.Drawing() && DrawingStateOf(image).Painters.empty());
}

TEST(PainterControl, AfterFrameHandlerMovesTheActiveFrame) {
    for (bool threaded : {false, true}) {
        TGIFImage image;
        FillImage(image, 4, 1);
        image.PlaybackSpeed = 1000000;
        PlayLog log;
        log.Attach(image);
        image.AfterFrameHandler = [&](TGIFPainter& p) {
            log.frames.push_back(p.ActiveFrame());
            if (p.ActiveFrame() == 0)
                p.SetActiveFrame(2);
        };
        QImage canvas(4, 3, QImage::Format_ARGB32);
        TGIFPainter* painter =
            StartPainter(image, nullptr, &canvas,
                         static_cast<uint16_t>(dfAnimate | (threaded ? dfThreaded : 0)), {0, 0, 4, 3});
        if (painter) {
            painter->StartPlayback();
            ASSERT_TRUE(ServeUntil([&] { return log.ended; }));
        }
        EXPECT_EQ(log.frames, (std::vector<int>{0, 2, 3})) << threaded;
        // The last frame painted stays on the canvas.
        EXPECT_EQ(canvas.pixel(0, 0), QColor(ToQColor(giftest::ColorNo(3))).rgb());
    }
}

TEST(PainterControl, SpeedZeroHoldsAThreadedPainterUntilStopped) {
    TGIFImage image;
    FillImage(image, 3, 1);
    image.PlaybackSpeed = 0;
    PlayLog log;
    log.Attach(image);
    QImage canvas(4, 3, QImage::Format_ARGB32);
    TGIFPainter* painter = StartPainter(image, nullptr, &canvas,
                                        dfThreaded | dfAnimate | dfRepeat | dfRepeatForever, {0, 0, 4, 3});
    ASSERT_NE(painter, nullptr);
    painter->StartPlayback();
    ASSERT_TRUE(ServeUntil([&] { return !log.frames.empty(); }));
    // Served for a while longer, the painter stays on its second frame.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    ServeUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(log.frames, std::vector<int>{0});
    image.StopPainters();
    EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
    EXPECT_FALSE(log.ended); // no handler runs once the stop request is set
}

TEST(PainterControl, StopPlaybackEndsALongWait) {
    TGIFImage image;
    FillImage(image, 2, 5000); // 60 s between the frames
    PlayLog log;
    log.Attach(image);
    QImage canvas(4, 3, QImage::Format_ARGB32);
    TGIFPainter* active = nullptr;
    TGIFPainter* painter = StartPainter(image, &active, &canvas, dfThreaded | dfAnimate, {0, 0, 4, 3});
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(active, painter);
    painter->StartPlayback();
    ASSERT_TRUE(ServeUntil([&] { return !log.frames.empty(); }));
    {
        std::lock_guard lock(DrawingStateOf(image).PainterLock);
        ASSERT_NE(active, nullptr);
        active->StopPlayback();
    }
    EXPECT_TRUE(
        ServeUntil([&] { return active == nullptr; })); // the painter cleared the reference as it went
    EXPECT_EQ(log.frames, std::vector<int>{0});
    EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
}

TEST(PainterControl, PainterBuffersOnlyForRestoringFrames) {
    QImage canvas(4, 3, QImage::Format_ARGB32);
    for (int disposal : {0, 1, 2, 3}) {
        TGIFImage image;
        FillImage(image, 2, 1, disposal);
        auto painter = std::make_unique<TGIFPainter>(image, &canvas, TRect{0, 0, 4, 3}, dfAnimate);
        EXPECT_EQ(painter->HasBuffers(), disposal >= 2) << disposal;
        EXPECT_EQ(DrawingStateOf(image).Painters.size(), 1u);
        painter.reset();
        EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
    }
    TGIFImage image;
    FillImage(image, 2, 1, 1);
    TGIFPainter clearing(image, &canvas, TRect{0, 0, 4, 3}, dfAnimate | dfClearOnRepeat);
    EXPECT_TRUE(clearing.HasBuffers());
}

TEST(PainterControl, ErrorOfAPainterReachesTheCaller) {
    TGIFImage image;
    FillImage(image, 2, 1);
    image.PlaybackSpeed = 1000000;
    image.FramePaintHandler = [](TGIFPainter&) { throw std::runtime_error("handler failed"); };
    QImage canvas(4, 3, QImage::Format_ARGB32);
    // A synchronous painter's error passes straight to its creator.
    EXPECT_THROW(StartPainter(image, nullptr, &canvas, dfAnimate, {0, 0, 4, 3}), std::runtime_error);
    EXPECT_TRUE(DrawingStateOf(image).Painters.empty());

    // A threaded painter's error is raised by the next drawing, once.
    TGIFPainter* painter = StartPainter(image, nullptr, &canvas, dfThreaded | dfAnimate, {0, 0, 4, 3});
    ASSERT_NE(painter, nullptr);
    painter->StartPlayback();
    ASSERT_TRUE(ServeUntil([&] { return DrawingStateOf(image).Painters.empty(); }));
    image.FramePaintHandler = nullptr;
    image.DrawFlags = dfTransparent;
    EXPECT_THROW(Draw(image, canvas, {0, 0, 4, 3}), std::runtime_error);
    EXPECT_NO_THROW(Draw(image, canvas, {0, 0, 4, 3}));
}

TEST(PainterControl, ImageGoingAwayStopsItsPainters) {
    QImage canvas(4, 3, QImage::Format_ARGB32);
    auto image = std::make_unique<TGIFImage>();
    FillImage(*image, 3, 2);
    int painted = 0;
    image->AfterFrameHandler = [&](TGIFPainter&) { ++painted; };
    TGIFPainter* painter = StartPainter(*image, nullptr, &canvas,
                                        dfThreaded | dfAnimate | dfRepeat | dfRepeatForever, {0, 0, 4, 3});
    ASSERT_NE(painter, nullptr);
    painter->StartPlayback();
    ASSERT_TRUE(ServeUntil([&] { return painted > 0; }));
    image->ResetImage(); // stops the painter before the frames go
    EXPECT_TRUE(DrawingStateOf(*image).Painters.empty());
    FillImage(*image, 3, 2);
    painter = StartPainter(*image, nullptr, &canvas, dfThreaded | dfAnimate | dfRepeat | dfRepeatForever,
                           {0, 0, 4, 3});
    ASSERT_NE(painter, nullptr);
    painter->StartPlayback();
    image.reset();
}
