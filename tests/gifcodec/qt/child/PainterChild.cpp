// A program the painter tests run as a child process, for what the test program cannot show with its
// one application object for all tests: painters around the application object's own life.
//   exit               an image with static storage plays when main returns
//   exit-leaked        the same, with an application object that is never destroyed
//   no-application     threaded drawing without an application object, then with one
//   application-goes   the application object goes while painters wait, and another one follows
//   worker-thread      threaded drawing from a thread of its own, then from the main thread
// Says what went wrong on stderr and exits 1; exits 0 when everything held. Built with the sanitizers
// of the build, so a use of something that went away ends it with their report.
#include <QCoreApplication>
#include <QImage>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gifcodec/GifImage.h"
#include "gifcodec/qt/GifDrawing.h"
#include "gifcodec/qt/GifPainter.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/qt/ServeUntil.h"

using namespace clipmint;
using gifqttest::ServeUntil;

namespace {

constexpr uint16_t kForever = dfThreaded | dfAnimate | dfRepeat | dfRepeatForever;

int failures = 0;

void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++failures;
    }
}

// Three solid 4 x 3 frames with the shortest delay, and a counter of painted frames.
void FillImage(TGIFImage& image, int& painted) {
    for (int i = 0; i < 3; ++i) {
        TGIFSubImage& frame =
            giftest::AddRawFrame(image, 4, 3, giftest::Bytes(12, static_cast<uint8_t>(i)), 3);
        auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
        gce->SetFrameDelay(3);
        frame.Extensions().AppendItem(std::move(gce));
    }
    image.DrawFlags = kForever;
    image.AfterFrameHandler = [&painted](TGIFPainter&) { ++painted; };
}

std::shared_ptr<QImage> Canvas() {
    auto canvas = std::make_shared<QImage>(4, 3, QImage::Format_ARGB32);
    canvas->fill(Qt::white);
    return canvas;
}

// A few more frames are painted in the current application object: True when they are.
bool Plays(const int& painted) {
    const int from = painted;
    return ServeUntil([&] { return painted >= from + 3; });
}

char appName[] = "painter-child";
char* appArgv[] = {appName, nullptr};
int appArgc = 1;

// Played when main returns; destroyed by the exit handlers, after the application object.
TGIFImage playingAtExit;
int paintedAtExit = 0;
// Reachable, so that the leak checker does not count an application object left on purpose.
QCoreApplication* leakedApplication = nullptr;

int PlayAtExit(bool leaked) {
    std::unique_ptr<QCoreApplication> app = std::make_unique<QCoreApplication>(appArgc, appArgv);
    FillImage(playingAtExit, paintedAtExit);
    const auto canvas = Canvas();
    Draw(playingAtExit, canvas, {0, 0, 4, 3}); // paints on the image's own bitmap, which stays
    Check(Plays(paintedAtExit), "the image plays");
    Check(!DrawingStateOf(playingAtExit).Painters.empty(), "the image still plays when main returns");
    if (leaked)
        leakedApplication = app.release();
    return failures == 0 ? 0 : 1;
}

int NoApplication() {
    TGIFImage image;
    int painted = 0;
    FillImage(image, painted);
    for (const uint16_t direct : {uint16_t{0}, uint16_t{dfDirect}}) {
        image.DrawFlags = kForever | direct;
        const auto canvas = Canvas();
        const std::string error = giftest::GifErrorOf([&] { Draw(image, canvas, {0, 0, 4, 3}); });
        Check(error == gifmsg::sNoApplication, "a threaded draw raises a clear error, not: '" + error + "'");
        Check(DrawingStateOf(image).Painters.empty(), "no painter is left listed");
        const std::string started = giftest::GifErrorOf([&] {
            StartPainter(image, canvas, kForever, {0, 0, 4, 3});
        });
        Check(started == gifmsg::sNoApplication, "StartPainter raises a clear error, not: '" + started + "'");
        Check(DrawingStateOf(image).Painters.empty(), "no painter is left listed by StartPainter");
    }
    // A synchronous draw needs no application object.
    image.DrawFlags = dfAnimate | dfDirect;
    const auto canvas = Canvas();
    painted = 0;
    Draw(image, canvas, {0, 0, 4, 3});
    Check(painted == 3, "a synchronous draw plays without an application object");

    // With an application object, the next threaded draw plays.
    QCoreApplication app(appArgc, appArgv);
    image.DrawFlags = kForever;
    Draw(image, canvas, {0, 0, 4, 3});
    Check(Plays(painted), "a threaded draw plays once there is an application object");
    return failures == 0 ? 0 : 1;
}

int ApplicationGoes() {
    // Painters wait under the first application object when it goes.
    auto app = std::make_unique<QCoreApplication>(appArgc, appArgv);
    constexpr int kImages = 8;
    std::vector<std::unique_ptr<TGIFImage>> images;
    std::vector<int> painted(kImages, 0);
    std::vector<std::shared_ptr<QImage>> canvases;
    for (int i = 0; i < kImages; ++i) {
        images.push_back(std::make_unique<TGIFImage>());
        FillImage(*images.back(), painted[static_cast<size_t>(i)]);
        images.back()->DrawFlags = kForever | (i % 2 == 0 ? dfDirect : 0);
        canvases.push_back(Canvas());
    }
    const int half = kImages / 2;
    for (int i = 0; i < half; ++i)
        Draw(*images[static_cast<size_t>(i)], canvases[static_cast<size_t>(i)], {0, 0, 4, 3});
    for (int i = 0; i < half; ++i)
        Check(Plays(painted[static_cast<size_t>(i)]),
              "image " + std::to_string(i) + " plays under the first application object");
    app.reset();
    for (int i = 0; i < half; ++i)
        Check(DrawingStateOf(*images[static_cast<size_t>(i)]).Painters.empty(),
              "the painter of image " + std::to_string(i) + " ended with its application object");

    // Under the next one, other painters play, and stopping painters of the first application
    // object touches none of them.
    app = std::make_unique<QCoreApplication>(appArgc, appArgv);
    for (int i = half; i < kImages; ++i)
        Draw(*images[static_cast<size_t>(i)], canvases[static_cast<size_t>(i)], {0, 0, 4, 3});
    for (int i = 0; i < half / 2; ++i)
        images[static_cast<size_t>(i)]->StopPainters();
    for (int i = half; i < kImages; ++i)
        Check(Plays(painted[static_cast<size_t>(i)]),
              "image " + std::to_string(i) + " plays under the second application object");
    // Drawn again, stopped or not, the images of the first application object play as well.
    for (int i = 0; i < half; ++i)
        Draw(*images[static_cast<size_t>(i)], canvases[static_cast<size_t>(i)], {0, 0, 4, 3});
    for (int i = 0; i < half; ++i)
        Check(Plays(painted[static_cast<size_t>(i)]),
              "image " + std::to_string(i) + " plays again when drawn under the second application object");
    images.clear();
    return failures == 0 ? 0 : 1;
}

// While the main thread animates the image on its bitmap, a worker's draw is refused before it looks
// at that bitmap, which the main thread's painter is painting, and the main thread plays on.
void WorkerDrawsWhileTheMainThreadPlays(TGIFImage& image, const int& painted) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        const auto canvas = Canvas();
        const std::string error = giftest::GifErrorOf([&] { Draw(image, canvas, {0, 0, 4, 3}); });
        Check(error == gifmsg::sNoApplication,
              "a worker's draw of a playing image raises a clear error, not: '" + error + "'");
        Check(canvas->pixel(0, 0) == qRgb(255, 255, 255) && canvas->pixel(3, 2) == qRgb(255, 255, 255),
              "a worker's draw of a playing image paints nothing");
        done = true;
    });
    Check(ServeUntil([&] { return done.load(); }), "the worker ends");
    worker.join();
    Check(Plays(painted), "the main thread plays on after a worker's draw");
}

int WorkerThread() {
    auto app = std::make_unique<QCoreApplication>(appArgc, appArgv);
    TGIFImage image;
    int painted = 0;
    FillImage(image, painted);
    const auto canvas = Canvas();
    // Threaded drawing plays from the application object's event loop, which no other thread runs:
    // a draw from a thread of its own is refused before anything is made.
    std::thread worker([&] {
        for (const uint16_t direct : {uint16_t{0}, uint16_t{dfDirect}}) {
            image.DrawFlags = kForever | direct;
            const std::string error = giftest::GifErrorOf([&] { Draw(image, canvas, {0, 0, 4, 3}); });
            Check(error == gifmsg::sNoApplication,
                  "a worker's draw raises a clear error, not: '" + error + "'");
            const std::string started = giftest::GifErrorOf([&] {
                StartPainter(image, canvas, kForever, {0, 0, 4, 3});
            });
            Check(started == gifmsg::sNoApplication,
                  "a worker's StartPainter raises a clear error, not: '" + started + "'");
            Check(DrawingStateOf(image).Painters.empty(), "a worker's draw leaves no painter listed");
        }
    });
    worker.join();
    Check(painted == 0, "a worker's draw paints nothing");

    // The main thread's draws play, under this application object and a later one.
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            app = std::make_unique<QCoreApplication>(appArgc, appArgv);
        image.DrawFlags = kForever;
        const std::string error = giftest::GifErrorOf([&] { Draw(image, canvas, {0, 0, 4, 3}); });
        Check(error.empty(), "the main thread's draw raises nothing, not: '" + error + "'");
        Check(Plays(painted),
              "the main thread's draw plays under application object " + std::to_string(round + 1));
        if (round == 0)
            WorkerDrawsWhileTheMainThreadPlays(image, painted);
        image.StopPainters();
        app.reset();
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" || mode == "exit-leaked")
        return PlayAtExit(mode == "exit-leaked");
    if (mode == "no-application")
        return NoApplication();
    if (mode == "application-goes")
        return ApplicationGoes();
    if (mode == "worker-thread")
        return WorkerThread();
    std::fprintf(stderr, "usage: %s exit|exit-leaked|no-application|application-goes|worker-thread\n",
                 argv[0]);
    return 2;
}
