#include "gifcodec/qt/GifPainter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <bitset>
#include <chrono>
#include <thread>

#include "gifcodec/qt/GifCanvas.h"
#include "gifcodec/qt/GifDrawing.h"
#include "gifcodec/qt/MainThreadCalls.h"
#include "platform/core/Numeric.h"

namespace clipmint {

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QImage CopyOfCanvas(const QImage& canvas, const TRect& rect) {
    QImage buffer(rect.Width(), rect.Height(), QImage::Format_ARGB32);
    buffer.fill(Qt::transparent);
    QPainter p(&buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), canvas, ToQRect(rect));
    return buffer;
}

} // namespace

// The auto-reset event the painter waits on between frames.
class TGIFPainter::TWakeEvent {
  public:
    void Set() {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        cv_.notify_all();
    }
    // True when woken by Set, False on the timeout; a negative timeout waits without limit.
    bool Wait(int64_t ms) {
        std::unique_lock lock(mutex_);
        const auto set = [&] { return signalled_; };
        const bool woken =
            ms < 0 ? (cv_.wait(lock, set), true) : cv_.wait_for(lock, std::chrono::milliseconds(ms), set);
        signalled_ = false;
        return woken;
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

int FrameDelayUnits(const TGIFSubImage& frame, bool threaded) {
    int delay = kDefaultDelayUnits;
    if (const TGIFGraphicControlExtension* gce = frame.GraphicControl(); gce && gce->FrameDelay() > 0) {
        delay = std::max<int>(gce->FrameDelay(), kMinDelayUnits);
        if (!threaded)
            delay = std::min(delay, kMaxSyncDelayUnits);
    }
    return delay;
}

int64_t PainterWaitMs(int delayUnits, int32_t speed, int64_t sinceLast, int64_t& lag, bool threaded) {
    if (speed <= 0)
        return threaded ? -1 : kSyncHoldMs;
    const int64_t elapsed = (sinceLast - lag) / 2;
    const int64_t wait =
        MulDiv(static_cast<int32_t>(int64_t{delayUnits} * kDelayUnitMs - elapsed), 100, speed);
    lag = wait;
    return wait;
}

TGIFPainter::TGIFPainter(TGIFImage& image, QImage* canvas, const TRect& rect, uint16_t flags,
                         TGIFPainter** variable)
    : image_(&image), canvas_(canvas), rect_(rect), flags_(flags), speed_(image.PlaybackSpeed),
      variable_(variable) {
    if (variable_)
        *variable_ = this;
    PaintStartHandler = image.PaintStartHandler;
    FramePaintHandler = image.FramePaintHandler;
    AfterFrameHandler = image.AfterFrameHandler;
    LoopHandler = image.LoopHandler;
    PaintEndHandler = image.PaintEndHandler;
    if ((flags_ & dfThreaded) && (flags_ & dfAnimate) && image.FrameCount() > 1 && speed_ >= 0)
        wakeEvent_ = std::make_unique<TWakeEvent>();

    if (image.BackdropColor != clNone)
        background_ = ToQColor(image.BackdropColor);
    else if (image.GlobalColorMap().Count() > 0)
        background_ = ToQColor(image.BackgroundColor());
    else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        background_ = QGuiApplication::palette().color(QPalette::Window);
    else
        background_ = Qt::white;

    std::bitset<8> disposals;
    if (flags_ & dfClearOnRepeat)
        disposals.set(dpRestoreBackground);
    for (int i = 0; i < image.FrameCount(); ++i)
        if (const TGIFGraphicControlExtension* gce = image.FrameAt(i).GraphicControl())
            disposals.set(gce->DisposalMethod());
    if (canvas_ && disposals.test(dpRestoreBackground) && (flags_ & dfTransparent))
        canvasSnapshot_ = CopyOfCanvas(*canvas_, rect_);
    if (canvas_ && (disposals.test(dpRestoreBackground) || disposals.test(dpRestorePrevious))) {
        composeBuffer_ = CopyOfCanvas(*canvas_, rect_);
        scratchBuffer_ = QImage(rect_.Width(), rect_.Height(), QImage::Format_ARGB32);
    }
    std::lock_guard lock(DrawingStateOf(image).PainterLock);
    DrawingStateOf(image).Painters.push_back(this);
}

TGIFPainter::~TGIFPainter() {
    ReleasePainter();
}

void TGIFPainter::Detach() {
    image_ = nullptr;
    terminated_ = true;
    if (wakeEvent_)
        wakeEvent_->Set();
}

void TGIFPainter::StartPlayback() {
    if (!Threaded())
        return;
    std::thread([this] { ThreadMain(); }).detach();
}

void TGIFPainter::StopPlayback() {
    terminated_ = true;
    if (Threaded() && wakeEvent_)
        wakeEvent_->Set();
}

void TGIFPainter::ThreadMain() {
    Execute();
    // The painter leaves the list on the main thread, where the list's other users run, so that a
    // main thread that holds the list's lock while it waits for this painter still sees it go.
    mainthread::RunInMainThread([this] { ReleasePainter(); });
    delete this;
}

void TGIFPainter::ReleasePainter() {
    if (released_)
        return;
    released_ = true;
    if (image_) {
        TGIFDrawingState& state = DrawingStateOf(*image_);
        std::lock_guard lock(state.PainterLock);
        if (variable_ && *variable_ == this)
            *variable_ = nullptr;
        std::erase(state.Painters, this);
        // A synchronous painter's creator raises the error itself.
        if (keptError_ && Threaded() && !state.KeptError)
            state.KeptError = keptError_;
        image_ = nullptr;
    }
    composeBuffer_ = QImage();
    scratchBuffer_ = QImage();
    canvasSnapshot_ = QImage();
}

void TGIFPainter::RunInMainThread(const std::function<void()>& work) {
    if (terminated_)
        return;
    // The stop request is looked at again on the main thread, where the stopping happens.
    auto guarded = [&] {
        if (!terminated_)
            work();
    };
    if (Threaded())
        mainthread::RunInMainThread(guarded);
    else
        guarded();
}

void TGIFPainter::FireHandler(const TGIFPainterEvent& handler) {
    if (handler)
        RunInMainThread([&] { handler(*this); });
}

void TGIFPainter::Execute() {
    try {
        Body();
    } catch (const std::exception&) {
        keptError_ = std::current_exception();
        terminated_ = true;
    }
}

void TGIFPainter::Body() {
    activeFrame_ = 0;
    FireHandler(PaintStartHandler);
    started_ = false;
    int loopCounter = 1, loopStart = 0;
    bool loopSeen = false;
    previousDisposal_ = 1;
    int64_t lastTime = NowMs(), lag = 0;
    int delay = Threaded() ? 0 : 1;
    const bool animate = (flags_ & dfAnimate) != 0;
    while ((loopCounter != 0 || (flags_ & dfRepeatForever)) && !terminated_ && image_) {
        activeFrame_ = loopStart;
        if (started_)
            FireHandler(LoopHandler);
        while (!terminated_ && image_ && activeFrame_ < image_->FrameCount()) {
            TGIFSubImage& frame = image_->FrameAt(activeFrame_);
            if (frame.IsEmpty())
                break;
            WaitBeforeFrame(frame, delay, lastTime, lag);
            if (terminated_)
                break;
            FireHandler(FramePaintHandler);
            if (terminated_)
                break;
            disposal_ = 1;
            for (int i = 0; i < frame.Extensions().ItemCount(); ++i) {
                TGIFExtension& ext = frame.Extensions().ExtensionAt(i);
                if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(&ext); loop && !loopSeen) {
                    loopSeen = true;
                    loopCounter = loop->LoopCount;
                    loopStart = activeFrame_;
                    if ((loop->LoopCount == 0 || (flags_ & dfRepeatForever)) && Threaded())
                        loopCounter = -1;
                } else if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(&ext)) {
                    disposal_ = gce->DisposalMethod();
                }
            }
            RunInMainThread([this] {
                if (!composeBuffer_.isNull())
                    PaintBuffered();
                else
                    PaintDirect();
            });
            previousDisposal_ = disposal_;
            if (terminated_)
                break;
            delay = FrameDelayUnits(frame, Threaded());
            const int noted = activeFrame_;
            FireHandler(AfterFrameHandler);
            if (terminated_)
                break;
            if (activeFrame_ == noted)
                ++activeFrame_;
            if (!animate)
                break;
        }
        if (loopCounter > 0)
            --loopCounter;
        if (!(animate && (flags_ & dfRepeat)))
            break;
    }
    activeFrame_ = -1;
    FireHandler(PaintEndHandler);
}

void TGIFPainter::WaitBeforeFrame(TGIFSubImage& frame, int delay, int64_t& lastTime, int64_t& lag) {
    if (delay <= 0) {
        std::this_thread::yield();
        return;
    }
    // Rendered before the wait, so that the painting after it is quick. Frames are rendered on the
    // main thread only: it is the thread that changes them.
    RunInMainThread([&] { frame.RenderedFrame(); });
    const int64_t now = NowMs();
    int64_t wait = PainterWaitMs(delay, speed_, now - lastTime, lag, Threaded());
    lastTime = now;
    if (Threaded()) {
        if ((wait > 0 || speed_ == 0) && wakeEvent_ && wakeEvent_->Wait(wait)) {
            lag = 0;
            lastTime = NowMs();
        }
        return;
    }
    if (wait <= 0)
        wait = 1;
    while (wait > 0 && !terminated_) {
        const int64_t start = NowMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, kSyncSliceMs)));
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        wait -= std::max<int64_t>(NowMs() - start, 1);
    }
}

void TGIFPainter::PaintDirect() {
    if (!image_ || !canvas_)
        return;
    PaintFrame(image_->FrameAt(activeFrame_), *canvas_, rect_, (flags_ & dfTransparent) != 0,
               (flags_ & dfTile) != 0);
    started_ = true;
}

void TGIFPainter::CopyOntoCanvas(const QImage& buffer) {
    QPainter p(canvas_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(rect_.Left, rect_.Top, buffer);
}

void TGIFPainter::PaintBuffered() {
    if (!image_ || !canvas_)
        return;
    if ((flags_ & dfClearOnRepeat) && activeFrame_ == 0)
        RestoreFrameArea();
    TGIFSubImage& frame = image_->FrameAt(activeFrame_);
    const bool transparent = (flags_ & dfTransparent) != 0, tile = (flags_ & dfTile) != 0;
    const TRect whole{0, 0, rect_.Width(), rect_.Height()};
    switch (disposal_) {
    case dpUnspecified:
    case dpKeep:
    case dpRestoreBackground:
        PaintFrame(frame, composeBuffer_, whole, transparent, tile);
        CopyOntoCanvas(composeBuffer_);
        if (disposal_ == dpRestoreBackground)
            RestoreFrameArea();
        break;
    case dpRestorePrevious:
        if (previousDisposal_ <= dpKeep) {
            PaintFrame(frame, *canvas_, rect_, transparent, tile);
        } else if (previousDisposal_ <= dpRestorePrevious) {
            scratchBuffer_ = composeBuffer_.copy();
            PaintFrame(frame, scratchBuffer_, whole, transparent, tile);
            CopyOntoCanvas(scratchBuffer_);
        }
        break;
    default:
        break; // disposal values 4 to 7 mean nothing: the frame is not drawn
    }
    started_ = true;
}

void TGIFPainter::RestoreFrameArea() {
    TGIFSubImage& frame = image_->FrameAt(std::max(activeFrame_.load(), 0));
    const bool transparent = (flags_ & dfTransparent) != 0, tile = (flags_ & dfTile) != 0;
    // Areas are worked out on the canvas and applied inside the buffer, which starts at the
    // rectangle's corner.
    const QPoint toBuffer(-rect_.Left, -rect_.Top);
    QPainter p(&composeBuffer_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    auto tiles = [&] {
        std::vector<QRect> rects;
        for (const TTilePos& at :
             TileOrigins(rect_, frame.FrameLeft(), frame.FrameTop(), image_->Width(), image_->Height()))
            rects.push_back(QRect(at.X, at.Y, frame.FrameWidth(), frame.FrameHeight()).translated(toBuffer));
        return rects;
    };
    if (transparent && !tile) {
        const QRect r =
            ToQRect(frame.ScaleFrameRect({0, 0, composeBuffer_.width(), composeBuffer_.height()}));
        p.drawImage(r, canvasSnapshot_, r);
    } else if (transparent) {
        for (const QRect& r : tiles())
            p.drawImage(r, canvasSnapshot_, r);
    } else if (tile && frame.FrameWidth() != image_->Width() && frame.FrameHeight() != image_->Height()) {
        const QColor backdrop = ToQColor(image_->BackdropColor);
        for (const QRect& r : tiles())
            p.fillRect(r, backdrop);
    } else {
        p.fillRect(ToQRect(frame.ScaleFrameRect(rect_)).translated(toBuffer), background_);
    }
}

} // namespace clipmint
