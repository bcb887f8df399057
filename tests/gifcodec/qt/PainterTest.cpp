// The painter's timing and control: computed waits, loops, speed, stopping, handlers, kept errors,
// and what the painters do when what they use goes away. No test asserts how long anything took.
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>

#include "gifcodec/GifImage.h"
#include "gifcodec/qt/GifCanvas.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Numeric.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/qt/GifQtTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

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

std::shared_ptr<QImage> Canvas() {
    auto canvas = std::make_shared<QImage>(4, 3, QImage::Format_ARGB32);
    canvas->fill(Qt::white);
    return canvas;
}

// Runs the event loop for a little while, so that whatever a painter left scheduled runs.
void ServeAWhile(int ms = 50) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    ServeUntil([&] { return std::chrono::steady_clock::now() > until; });
}

// Runs the painter child program (child/PainterChild.cpp) in the mode; its exit code and output.
testsupport::CommandResult RunPainterChild(const std::string& mode) {
    const std::string program =
        std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/gifcodec_painter_child";
    return testsupport::Run(program + " " + mode + " 2>&1");
}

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
        // A frame that came a second late at 25 %: no wait, and no wait counted for the next frame.
        {10, 25, 1480, 480, true, 0, 0},
        {10, 25, 1480, 480, false, 1, 1}, // a synchronous painter waits at least 1 ms
        {10, 0, 0, 7, true, -1, 7},       // speed 0: a threaded painter holds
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

TEST(PainterTiming, ALateFrameOnlyDelaysItself) {
    // Frames that come exactly when their waits end, one of them a second late: after it, the waits
    // are the same as before at every speed.
    for (int speed : {10, 25, 50, 100, 200, 1000})
        for (bool threaded : {true, false}) {
            int64_t lag = 0;
            const int64_t pace = PainterWaitMs(10, speed, 0, lag, threaded);
            EXPECT_EQ(pace, MulDiv(120, 100, speed)) << speed;
            int64_t made = PainterWaitMs(10, speed, pace + 1000, lag, threaded);
            EXPECT_EQ(made, threaded ? 0 : 1) << speed;
            std::vector<int64_t> waits;
            for (int frame = 0; frame < 20; ++frame)
                waits.push_back(made = PainterWaitMs(10, speed, std::max<int64_t>(made, 0), lag, threaded));
            EXPECT_EQ(waits, std::vector<int64_t>(20, pace)) << speed << " " << threaded;
        }
}

TEST(PainterControl, LoopCountPlaysThatManyPasses) {
    TGIFImage image;
    FillImage(image, 2, 1);
    AddLoop(image, 3);
    image.PlaybackSpeed = 1000000;
    PlayLog log;
    log.Attach(image);
    const auto canvas = Canvas();
    EXPECT_TRUE(StartPainter(image, canvas, dfAnimate | dfRepeat, {0, 0, 4, 3}).expired());
    EXPECT_EQ(log.frames, (std::vector<int>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(log.loops, 2);
    EXPECT_TRUE(log.ended);

    // Without dfRepeat the frames play once whatever the count.
    PlayLog once;
    once.Attach(image);
    StartPainter(image, canvas, dfAnimate, {0, 0, 4, 3});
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
        const auto canvas = Canvas();
        if (const auto painter =
                StartPainter(image, canvas, static_cast<uint16_t>(dfAnimate | (threaded ? dfThreaded : 0)),
                             {0, 0, 4, 3})
                    .lock()) {
            painter->StartPlayback();
            ASSERT_TRUE(ServeUntil([&] { return log.ended; }));
        }
        EXPECT_EQ(log.frames, (std::vector<int>{0, 2, 3})) << threaded;
        // The last frame painted stays on the canvas.
        EXPECT_EQ(canvas->pixel(0, 0), QColor(ToQColor(giftest::ColorNo(3))).rgb());
    }
}

TEST(PainterControl, ALateFrameOnlyDelaysItself) {
    // At 25 % each frame waits 240 ms; once, the event loop is blocked for a second. The frame after
    // it comes at once, and the frames after that at their pace again. Only frames that come too
    // early fail the test; a slow machine makes frames late, not early.
    TGIFImage image;
    FillImage(image, 2, 5);
    image.PlaybackSpeed = 25;
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> painted;
    image.AfterFrameHandler = [&](TGIFPainter&) {
        painted.push_back(Clock::now());
        if (painted.size() == 3)
            QTimer::singleShot(0, qApp, [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    };
    const auto canvas = Canvas();
    const auto painter =
        StartPainter(image, canvas, dfThreaded | dfAnimate | dfRepeat | dfRepeatForever, {0, 0, 4, 3}).lock();
    ASSERT_NE(painter, nullptr);
    painter->StartPlayback();
    ASSERT_TRUE(ServeUntil([&] { return painted.size() >= 10; }));
    painter->StopPlayback();
    std::vector<int64_t> gaps;
    std::string shown;
    for (size_t i = 1; i < painted.size(); ++i) {
        gaps.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(painted[i] - painted[i - 1]).count());
        shown += std::to_string(gaps.back()) + " ";
    }
    ASSERT_GE(gaps[2], 1000) << shown; // the blocked loop
    EXPECT_LE(std::count_if(gaps.begin() + 3, gaps.end(), [](int64_t gap) { return gap < 120; }), 1)
        << "frame gaps in ms: " << shown;
}

TEST(PainterControl, SpeedZeroOrBelowHoldsAThreadedPainterUntilStopped) {
    for (int speed : {0, -5}) {
        TGIFImage image;
        FillImage(image, 3, 1);
        image.PlaybackSpeed = speed;
        PlayLog log;
        log.Attach(image);
        const auto canvas = Canvas();
        const auto painter =
            StartPainter(image, canvas, dfThreaded | dfAnimate | dfRepeat | dfRepeatForever, {0, 0, 4, 3})
                .lock();
        ASSERT_NE(painter, nullptr);
        painter->StartPlayback();
        ASSERT_TRUE(ServeUntil([&] { return !log.frames.empty(); }));
        // Served for a while longer, the painter stays on its second frame.
        ServeAWhile(300);
        EXPECT_EQ(log.frames, std::vector<int>{0}) << speed;
        image.StopPainters();
        EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
        EXPECT_FALSE(log.ended); // no handler runs once the stop request is set
    }
}

TEST(PainterControl, EmptyFramesAreSkippedAndNeverSpinALoop) {
    // An empty frame (a zero side) first, or every frame empty, under an endless repeat. The painter
    // runs in a child that an alarm ends, so a painter that spins fails the test instead of hanging it.
    struct Result {
        bool ran = false, ended = false;
        int frames[4] = {-1, -1, -1, -1};
    };
    for (bool threaded : {false, true}) {
        for (int normal : {2, 0}) {
            const Result r = testsupport::RunInChild<Result>([&] {
                ::alarm(10);
                TGIFImage image;
                giftest::AddRawFrame(image, 0, 0, {}, 2);
                if (normal == 0)
                    giftest::AddRawFrame(image, 0, 0, {}, 2);
                FillImage(image, normal, 1);
                image.PlaybackSpeed = 1000000;
                image.DrawFlags = static_cast<uint16_t>(dfDirect | dfAnimate | dfRepeat | dfRepeatForever |
                                                        (threaded ? dfThreaded : 0));
                Result out;
                int painted = 0;
                image.AfterFrameHandler = [&](TGIFPainter& p) {
                    out.frames[painted] = p.ActiveFrame();
                    if (++painted == 4)
                        p.StopPlayback();
                };
                image.PaintEndHandler = [&](TGIFPainter&) { out.ended = true; };
                const auto canvas = Canvas();
                Draw(image, canvas, {0, 0, 4, 3});
                ServeUntil([&] { return DrawingStateOf(image).Painters.empty(); });
                out.ran = DrawingStateOf(image).Painters.empty();
                return out;
            });
            ASSERT_TRUE(r.ran) << threaded << " " << normal;
            if (normal > 0) {
                EXPECT_EQ(std::vector<int>(r.frames, r.frames + 4), (std::vector<int>{1, 2, 1, 2}))
                    << threaded;
            } else {
                EXPECT_EQ(r.frames[0], -1) << threaded; // nothing painted, and the painter ended
                EXPECT_TRUE(r.ended) << threaded;
            }
        }
    }
}

TEST(PainterControl, StopPlaybackEndsALongWait) {
    TGIFImage image;
    FillImage(image, 2, 5000); // 60 s between the frames
    PlayLog log;
    log.Attach(image);
    const auto canvas = Canvas();
    const std::weak_ptr<TGIFPainter> active =
        StartPainter(image, canvas, dfThreaded | dfAnimate, {0, 0, 4, 3});
    ASSERT_FALSE(active.expired());
    active.lock()->StartPlayback();
    ASSERT_TRUE(ServeUntil([&] { return !log.frames.empty(); }));
    active.lock()->StopPlayback();
    EXPECT_TRUE(active.expired()); // the caller's reference is empty once the painter ended
    EXPECT_EQ(log.frames, std::vector<int>{0});
    EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
}

TEST(PainterControl, PainterBuffersOnlyForRestoringFrames) {
    const auto canvas = Canvas();
    for (int disposal : {0, 1, 2, 3}) {
        TGIFImage image;
        FillImage(image, 2, 1, disposal);
        const auto painter = TGIFPainter::Create(image, canvas, TRect{0, 0, 4, 3}, dfAnimate);
        EXPECT_EQ(painter->HasBuffers(), disposal >= 2) << disposal;
        EXPECT_EQ(DrawingStateOf(image).Painters.size(), 1u);
        painter->StopPlayback();
        EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
        EXPECT_FALSE(painter->HasBuffers());
    }
    TGIFImage image;
    FillImage(image, 2, 1, 1);
    EXPECT_TRUE(
        TGIFPainter::Create(image, canvas, TRect{0, 0, 4, 3}, dfAnimate | dfClearOnRepeat)->HasBuffers());
}

TEST(PainterControl, BufferThatCannotBeHadRaisesOutOfMemory) {
    // Wider than any picture can be: the compose buffer gets no pixels.
    TGIFImage image;
    FillImage(image, 2, 1, 2);
    const auto canvas = Canvas();
    EXPECT_THROW(StartPainter(image, canvas, dfAnimate, {0, 0, 80000000, 3}), EOutOfMemory);
    EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
}

TEST(PainterControl, ErrorOfAPainterReachesTheCaller) {
    struct NotAStdException {};
    const std::function<void()> throws[] = {[] { throw std::runtime_error("handler failed"); },
                                            [] { throw NotAStdException{}; }};
    for (const auto& raise : throws) {
        TGIFImage image;
        FillImage(image, 2, 1);
        image.PlaybackSpeed = 1000000;
        image.FramePaintHandler = [&](TGIFPainter&) { raise(); };
        const auto canvas = Canvas();
        // A synchronous painter's error passes straight to its creator.
        EXPECT_ANY_THROW(StartPainter(image, canvas, dfAnimate, {0, 0, 4, 3}));
        EXPECT_TRUE(DrawingStateOf(image).Painters.empty());

        // A threaded painter's error is raised by the next drawing, once.
        const auto painter = StartPainter(image, canvas, dfThreaded | dfAnimate, {0, 0, 4, 3}).lock();
        ASSERT_NE(painter, nullptr);
        painter->StartPlayback();
        ASSERT_TRUE(ServeUntil([&] { return DrawingStateOf(image).Painters.empty(); }));
        image.FramePaintHandler = nullptr;
        image.DrawFlags = dfTransparent;
        EXPECT_ANY_THROW(Draw(image, canvas, {0, 0, 4, 3}));
        EXPECT_NO_THROW(Draw(image, canvas, {0, 0, 4, 3}));
    }
}

TEST(PainterControl, QuitRequestEndsASynchronousPainter) {
    TGIFImage image;
    FillImage(image, 2, 3);
    image.DrawFlags = dfAnimate | dfRepeat | dfRepeatForever;
    int painted = 0;
    image.AfterFrameHandler = [&](TGIFPainter&) {
        if (++painted == 3)
            QCoreApplication::quit();
    };
    const auto canvas = Canvas();
    bool returned = false;
    QTimer::singleShot(0, qApp, [&] {
        Draw(image, canvas, {0, 0, 4, 3});
        returned = true;
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(returned);
    EXPECT_EQ(painted, 3);
    EXPECT_TRUE(DrawingStateOf(image).Painters.empty());
}

// The image, the canvas or the caller's reference to the painter goes away at each point of a
// playback, for each way of playing. Run under AddressSanitizer, any use of what went away fails.
TEST(PainterLifetime, WhatAPainterUsesMayGoAtAnyPoint) {
    enum class Way { ThreadedDirect, ThreadedOnBitmap, SyncDirect, SyncOnBitmap, Started };
    enum class Gone { Image, Canvas, Reference };
    enum class When { NeverStarted, PaintStart, FramePaint, AfterFrame, Wait, Loop, PaintEnd };
    const char* wayNames[] = {"threaded direct", "threaded on bitmap", "sync direct", "sync on bitmap",
                              "started by the caller"};
    const char* goneNames[] = {"image", "canvas", "reference"};
    const char* whenNames[] = {"never started", "paint start", "frame paint", "after frame",
                               "wait",          "loop",        "paint end"};
    for (Way way :
         {Way::ThreadedDirect, Way::ThreadedOnBitmap, Way::SyncDirect, Way::SyncOnBitmap, Way::Started})
        for (Gone gone : {Gone::Image, Gone::Canvas, Gone::Reference})
            for (When when : {When::NeverStarted, When::PaintStart, When::FramePaint, When::AfterFrame,
                              When::Wait, When::Loop, When::PaintEnd}) {
                // Only a painter the caller started has a reference of the caller, and only the
                // caller can leave a painter unstarted.
                if ((gone == Gone::Reference || when == When::NeverStarted) && way != Way::Started)
                    continue;
                SCOPED_TRACE(std::string(wayNames[static_cast<int>(way)]) + ", " +
                             goneNames[static_cast<int>(gone)] + " gone at " +
                             whenNames[static_cast<int>(when)]);
                auto image = std::make_unique<TGIFImage>();
                FillImage(*image, 3, 1, dpRestoreBackground); // buffered painting
                AddLoop(*image, 2);
                image->PlaybackSpeed = 1000;
                auto canvas = Canvas();
                auto reference = std::make_unique<std::weak_ptr<TGIFPainter>>();
                bool away = false, ended = false;
                int calledAfter = 0;
                auto goAway = [&] {
                    if (gone == Gone::Image)
                        image.reset();
                    else if (gone == Gone::Canvas)
                        canvas.reset();
                    else
                        reference.reset();
                    away = true;
                };
                auto at = [&](When point) {
                    return [&, point](TGIFPainter&) {
                        if (away)
                            ++calledAfter;
                        else if (point == when)
                            goAway();
                        else if (point == When::AfterFrame && when == When::Wait)
                            QTimer::singleShot(0, qApp, [&] {
                                if (!away)
                                    goAway();
                            });
                    };
                };
                image->PaintStartHandler = at(When::PaintStart);
                image->FramePaintHandler = at(When::FramePaint);
                image->AfterFrameHandler = at(When::AfterFrame);
                image->LoopHandler = at(When::Loop);
                image->PaintEndHandler = [&, end = at(When::PaintEnd)](TGIFPainter& p) {
                    end(p);
                    ended = true;
                };
                const bool threaded =
                    way == Way::ThreadedDirect || way == Way::ThreadedOnBitmap || way == Way::Started;
                const bool direct =
                    way == Way::ThreadedDirect || way == Way::SyncDirect || way == Way::Started;
                image->DrawFlags = static_cast<uint16_t>(dfAnimate | dfRepeat | (threaded ? dfThreaded : 0) |
                                                         (direct ? dfDirect : 0));
                if (way == Way::Started) {
                    *reference = StartPainter(*image, canvas, image->DrawFlags, {0, 0, 4, 3});
                    ASSERT_FALSE(reference->expired());
                    if (when == When::NeverStarted)
                        goAway();
                    else
                        reference->lock()->StartPlayback();
                } else {
                    Draw(*image, canvas, {0, 0, 4, 3});
                }
                ASSERT_TRUE(ServeUntil([&] {
                    return (away || when == When::NeverStarted) &&
                           (!image || DrawingStateOf(*image).Painters.empty() || when == When::NeverStarted);
                }));
                // A painter stops when its image goes, or the canvas it paints straight onto; the
                // caller's reference and a canvas the painter does not paint on do not matter to it.
                const bool stops = gone == Gone::Image || (gone == Gone::Canvas && direct);
                if (when != When::NeverStarted) {
                    if (stops)
                        EXPECT_EQ(calledAfter, 0);
                    else
                        EXPECT_TRUE(ended);
                }
                image.reset(); // returns also with a painter never started
                canvas.reset();
                ServeAWhile(20);
                EXPECT_FALSE(when == When::NeverStarted && (ended || calledAfter > 0));
            }
}

// The application object's own life, in a child program: the test program has one for all tests.
TEST(PainterLifetime, ImagePlayingWhenTheProgramEnds) {
    for (const char* mode : {"exit", "exit-leaked"}) {
        const auto [status, output] = RunPainterChild(mode);
        EXPECT_EQ(status, 0) << mode << "\n" << output;
    }
}

TEST(PainterControl, ThreadedDrawingWithoutAnApplicationObject) {
    for (const char* mode : {"no-application", "application-goes"}) {
        const auto [status, output] = RunPainterChild(mode);
        EXPECT_EQ(status, 0) << mode << "\n" << output;
    }
}

TEST(PainterControl, ThreadedDrawingFromAnotherThreadIsRefusedAndLeavesTheMainThreadPlaying) {
    const auto [status, output] = RunPainterChild("worker-thread");
    EXPECT_EQ(status, 0) << output;
}

TEST(PainterControl, ImageGoingAwayStopsItsPainters) {
    const auto canvas = Canvas();
    auto image = std::make_unique<TGIFImage>();
    FillImage(*image, 3, 2);
    int painted = 0;
    image->AfterFrameHandler = [&](TGIFPainter&) { ++painted; };
    std::weak_ptr<TGIFPainter> painter =
        StartPainter(*image, canvas, dfThreaded | dfAnimate | dfRepeat | dfRepeatForever, {0, 0, 4, 3});
    ASSERT_FALSE(painter.expired());
    painter.lock()->StartPlayback();
    ASSERT_TRUE(ServeUntil([&] { return painted > 0; }));
    image->ResetImage(); // stops the painter before the frames go
    EXPECT_TRUE(DrawingStateOf(*image).Painters.empty());
    EXPECT_TRUE(painter.expired());
    FillImage(*image, 3, 2);
    painter = StartPainter(*image, canvas, dfThreaded | dfAnimate | dfRepeat | dfRepeatForever, {0, 0, 4, 3});
    ASSERT_FALSE(painter.expired());
    painter.lock()->StartPlayback();
    ASSERT_TRUE(ServeUntil([&] { return painted > 1; }));
    image.reset();
    EXPECT_TRUE(painter.expired());
    const int before = painted;
    const QImage shown = *canvas;
    ServeAWhile();
    EXPECT_EQ(painted, before);
    EXPECT_EQ(*canvas, shown);
}
