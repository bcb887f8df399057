#include "gifcodec/qt/GifPainter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <bitset>
#include <chrono>
#include <limits>
#include <map>
#include <thread>

#include "gifcodec/GifError.h"
#include "gifcodec/qt/GifCanvas.h"
#include "gifcodec/qt/GifDrawing.h"
#include "platform/core/Numeric.h"

namespace clipmint {

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QImage CopyOfCanvas(const QImage& canvas, const TRect& rect) {
    QImage buffer = NewQImage(rect.Width(), rect.Height(), QImage::Format_ARGB32);
    buffer.fill(Qt::transparent);
    QPainter p(&buffer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), canvas, ToQRect(rect));
    return buffer;
}

// True on the thread of a running application object.
bool OnApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->thread() == QThread::currentThread();
}

int TimerMs(int64_t ms) {
    return static_cast<int>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int>::max()));
}

} // namespace

// Runs the threaded painters' steps when their waits are over. Each application object has one clock,
// a child of it made when a painter first waits, which goes with it; the painters still waiting on it
// then end, since no later event loop would run them. The clock holds the painters weakly, so a
// painter that went away meanwhile is simply not run, and it keeps each painter's timer itself: a
// painter only knows its clock (weakly), never a timer id that could outlive it.
class TPainterClock final : public QObject {
  public:
    using QObject::QObject;
    ~TPainterClock() override {
        if (current_ == this)
            current_ = nullptr;
        for (const auto& [owner, due] : std::exchange(due_, {}))
            if (const std::shared_ptr<TGIFPainter> painter = due.painter.lock())
                painter->EndWithApplication();
    }
    // The clock of the running application object, made on first use; nullptr without one, and on
    // any thread but the application object's, whose event loop alone runs the clock. Made on that
    // thread, the clock is always the application object's child and goes with it.
    static TPainterClock* OfApplication() {
        if (!OnApplicationThread())
            return nullptr;
        if (!current_)
            current_ = new TPainterClock(QCoreApplication::instance());
        return current_;
    }
    // The painter's next step after ms, in place of one it had; False when no timer can be had.
    bool Schedule(TGIFPainter& painter, int64_t ms) {
        Cancel(&painter);
        const int timer = startTimer(std::chrono::milliseconds(TimerMs(ms)), Qt::PreciseTimer);
        if (timer == 0)
            return false;
        due_[&painter] = {painter.weak_from_this(), timer};
        return true;
    }
    void Cancel(const TGIFPainter* painter) {
        if (const auto it = due_.find(painter); it != due_.end()) {
            killTimer(it->second.timer);
            due_.erase(it);
        }
    }

  protected:
    void timerEvent(QTimerEvent* event) override {
        const auto it = std::find_if(due_.begin(), due_.end(),
                                     [&](const auto& due) { return due.second.timer == event->timerId(); });
        if (it == due_.end())
            return;
        const std::weak_ptr<TGIFPainter> painter = std::move(it->second.painter);
        killTimer(it->second.timer);
        due_.erase(it);
        if (const std::shared_ptr<TGIFPainter> p = painter.lock())
            p->Step();
    }

  private:
    struct TDue {
        std::weak_ptr<TGIFPainter> painter;
        int timer = 0;
    };
    std::map<const TGIFPainter*, TDue> due_;
    // The running application object's clock. A plain pointer that the clock clears itself: it needs
    // no destruction, so an image that outlives main (one with static storage) still reads it safely.
    static inline TPainterClock* current_ = nullptr;
};

void RequireApplication(uint16_t flags) {
    if ((flags & dfThreaded) && !OnApplicationThread())
        RaiseGifError(gifmsg::sNoApplication);
}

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
    const int64_t ahead = std::clamp<int64_t>(int64_t{delayUnits} * kDelayUnitMs - elapsed,
                                              std::numeric_limits<int32_t>::min() / 100,
                                              std::numeric_limits<int32_t>::max() / 100);
    lag = std::max<int64_t>(MulDiv(static_cast<int32_t>(ahead), 100, speed), threaded ? 0 : 1);
    return lag;
}

std::shared_ptr<TGIFPainter> TGIFPainter::Create(TGIFImage& image, const std::weak_ptr<QImage>& canvas,
                                                 const TRect& rect, uint16_t flags) {
    RequireApplication(flags);
    auto painter = std::make_shared<TGIFPainter>(TCreateKey{}, image, canvas.lock(), rect, flags);
    DrawingStateOf(image).Painters.push_back(painter);
    return painter;
}

TGIFPainter::TGIFPainter(TCreateKey, TGIFImage& image, const std::shared_ptr<QImage>& canvas,
                         const TRect& rect, uint16_t flags)
    : image_(&image), canvas_(canvas), rect_(rect), flags_(flags), speed_(image.PlaybackSpeed) {
    PaintStartHandler = image.PaintStartHandler;
    FramePaintHandler = image.FramePaintHandler;
    AfterFrameHandler = image.AfterFrameHandler;
    LoopHandler = image.LoopHandler;
    PaintEndHandler = image.PaintEndHandler;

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
    if (canvas && disposals.test(dpRestoreBackground) && (flags_ & dfTransparent))
        canvasSnapshot_ = CopyOfCanvas(*canvas, rect_);
    if (canvas && (disposals.test(dpRestoreBackground) || disposals.test(dpRestorePrevious))) {
        composeBuffer_ = CopyOfCanvas(*canvas, rect_);
        scratchBuffer_ = NewQImage(rect_.Width(), rect_.Height(), QImage::Format_ARGB32);
    }
}

TGIFPainter::~TGIFPainter() {
    CancelTimer();
}

void TGIFPainter::Detach() {
    terminated_ = true;
    image_ = nullptr;
    CancelTimer();
    if (wake_)
        wake_();
    if (!stepping_)
        Release();
}

void TGIFPainter::StartPlayback() {
    if (!Threaded() || playing_ || terminated_)
        return;
    playing_ = true;
    if (!Schedule(0)) {
        // No timer to be had: the painter ends as with a departed application object, taking the
        // image's own picture with it, so that a later drawing does not show it standing still.
        EndWithApplication();
        RaiseGifError(gifmsg::sNoApplication);
    }
}

void TGIFPainter::StopPlayback() {
    terminated_ = true;
    CancelTimer();
    if (wake_)
        wake_();
    if (!stepping_) {
        const std::shared_ptr<TGIFPainter> self = shared_from_this();
        Release();
    }
}

void TGIFPainter::EndWithApplication() {
    // The image's own picture that the painter kept up to date would stand still for good: it goes,
    // so that the next drawing of the image plays again.
    if (image_ && IsImageBitmap(*image_, canvas_.lock().get()))
        DrawingStateOf(*image_).DropImageBitmap();
    StopPlayback();
}

bool TGIFPainter::Schedule(int64_t ms) {
    CancelTimer();
    TPainterClock* clock = TPainterClock::OfApplication();
    if (!clock || !clock->Schedule(*this, ms))
        return false;
    clock_ = clock;
    return true;
}

void TGIFPainter::CancelTimer() {
    if (TPainterClock* clock = clock_.data())
        clock->Cancel(this);
    clock_.clear();
}

void TGIFPainter::Release() {
    if (released_)
        return;
    released_ = true;
    terminated_ = true;
    CancelTimer();
    if (image_) {
        TGIFDrawingState& state = DrawingStateOf(*image_);
        image_ = nullptr;
        // A synchronous painter's creator raises the error itself.
        if (keptError_ && Threaded() && !state.KeptError)
            state.KeptError = keptError_;
        if (state.ActivePainter.lock().get() == this)
            state.ActivePainter.reset();
        std::erase_if(state.Painters,
                      [this](const std::shared_ptr<TGIFPainter>& p) { return p.get() == this; });
    }
    composeBuffer_ = QImage();
    scratchBuffer_ = QImage();
    canvasSnapshot_ = QImage();
}

void TGIFPainter::Step() {
    if (stepping_ || released_ || !Threaded())
        return;
    CancelTimer();
    const std::shared_ptr<TGIFPainter> self = shared_from_this();
    stepping_ = true;
    int64_t wait = kFinished;
    try {
        wait = Advance();
    } catch (...) {
        // Nothing may leave a step into the event loop: the error ends the painter and the next
        // drawing of the image raises it.
        keptError_ = std::current_exception();
        terminated_ = true;
    }
    stepping_ = false;
    if (!terminated_ && wait != kFinished && wait != kHold && !Schedule(wait)) {
        // The application object went while the painter played: the next drawing says so, and then
        // plays again rather than showing the picture this painter kept.
        keptError_ = std::make_exception_ptr(GIFException(gifmsg::sNoApplication));
        EndWithApplication();
        return;
    }
    if (terminated_ || wait == kFinished)
        Release();
}

void TGIFPainter::Execute() {
    if (stepping_ || released_ || Threaded())
        return;
    const std::shared_ptr<TGIFPainter> self = shared_from_this();
    stepping_ = true;
    try {
        for (int64_t wait = Advance(); wait != kFinished && !terminated_; wait = Advance())
            WaitSynchronously(wait);
    } catch (...) {
        keptError_ = std::current_exception();
        terminated_ = true;
    }
    stepping_ = false;
    Release();
}

void TGIFPainter::WaitSynchronously(int64_t ms) {
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The event loop runs while the painter waits. It ends early when the painter is stopped, and
    // when the application is told to quit, which ends every event loop of the thread: the painter
    // then stops too, and the loop it runs in sees the quit request when control comes back.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool woken = false;
    wake_ = [&] {
        woken = true;
        loop.quit();
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { wake_(); });
    timer.start(TimerMs(ms));
    loop.exec();
    wake_ = nullptr;
    if (!woken)
        terminated_ = true;
}

bool TGIFPainter::FrameValid() const {
    return image_ && activeFrame_ >= 0 && activeFrame_ < image_->FrameCount();
}

void TGIFPainter::FireHandler(const TGIFPainterEvent& handler) {
    if (!handler || terminated_)
        return;
    // A copy: the handler may replace the painter's handlers while it runs.
    const TGIFPainterEvent call = handler;
    call(*this);
}

int64_t TGIFPainter::Advance() {
    const bool animate = (flags_ & dfAnimate) != 0;
    // Every handler, the rendering and the event loop may stop the painter, free its image or its
    // canvas or change the frame list: after each, the painter looks again before it touches them.
    for (;;) {
        if (!image_ || canvas_.expired())
            terminated_ = true;
        switch (phase_) {
        case TPhase::Begin:
            activeFrame_ = 0;
            FireHandler(PaintStartHandler);
            started_ = false;
            loopCounter_ = 1;
            loopStart_ = 0;
            loopSeen_ = false;
            previousDisposal_ = 1;
            lastTime_ = NowMs();
            lag_ = 0;
            delay_ = Threaded() ? 0 : 1;
            phase_ = TPhase::PassStart;
            break;
        case TPhase::PassStart:
            if ((loopCounter_ == 0 && !(flags_ & dfRepeatForever)) || terminated_) {
                phase_ = TPhase::End;
                break;
            }
            activeFrame_ = loopStart_;
            passPainted_ = false;
            if (started_)
                FireHandler(LoopHandler);
            phase_ = TPhase::FrameStart;
            break;
        case TPhase::FrameStart: {
            if (terminated_ || !FrameValid()) {
                phase_ = TPhase::PassEnd;
                break;
            }
            if (image_->FrameAt(activeFrame_).IsEmpty()) {
                ++activeFrame_; // an empty frame shows nothing: the next one follows
                break;
            }
            phase_ = TPhase::FramePaint;
            if (delay_ > 0)
                return WaitBeforeFrame(image_->FrameAt(activeFrame_));
            break; // the first frame of a threaded painter follows at once
        }
        case TPhase::FramePaint: {
            phase_ = TPhase::PassEnd;
            if (terminated_ || !FrameValid())
                break;
            FireHandler(FramePaintHandler);
            if (terminated_ || !FrameValid())
                break;
            TGIFSubImage& frame = image_->FrameAt(activeFrame_);
            disposal_ = 1;
            for (int i = 0; i < frame.Extensions().ItemCount(); ++i) {
                TGIFExtension& ext = frame.Extensions().ExtensionAt(i);
                if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(&ext); loop && !loopSeen_) {
                    loopSeen_ = true;
                    loopCounter_ = loop->LoopCount;
                    loopStart_ = activeFrame_;
                    if ((loop->LoopCount == 0 || (flags_ & dfRepeatForever)) && Threaded())
                        loopCounter_ = -1;
                } else if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(&ext)) {
                    disposal_ = gce->DisposalMethod();
                }
            }
            delay_ = FrameDelayUnits(frame, Threaded());
            passPainted_ = true;
            const bool drawn = Paint(frame);
            previousDisposal_ = disposal_;
            // A view of the image's own picture learns that it changed.
            if (drawn && !terminated_ && image_ && IsImageBitmap(*image_, canvas_.lock().get()))
                image_->Changed(image_);
            if (terminated_ || !image_)
                break;
            const int noted = activeFrame_;
            FireHandler(AfterFrameHandler);
            if (terminated_)
                break;
            if (activeFrame_ == noted)
                ++activeFrame_;
            if (animate)
                phase_ = TPhase::FrameStart;
            break;
        }
        case TPhase::PassEnd:
            if (loopCounter_ > 0)
                --loopCounter_;
            // A pass that painted nothing would repeat without ever waiting: the painter ends.
            phase_ = animate && (flags_ & dfRepeat) && passPainted_ ? TPhase::PassStart : TPhase::End;
            break;
        case TPhase::End:
            activeFrame_ = -1;
            phase_ = TPhase::Done;
            FireHandler(PaintEndHandler);
            return kFinished;
        case TPhase::Done:
            return kFinished;
        }
    }
}

int64_t TGIFPainter::WaitBeforeFrame(TGIFSubImage& frame) {
    // Rendered before the wait, so that the painting after it is quick.
    frame.RenderedFrame();
    const int64_t now = NowMs();
    const int64_t wait = PainterWaitMs(delay_, speed_, now - lastTime_, lag_, Threaded());
    lastTime_ = now;
    // A threaded painter holds at a speed of 0 or less until it is stopped; a frame that is late
    // still goes back to the event loop once.
    return Threaded() && speed_ <= 0 ? kHold : wait;
}

bool TGIFPainter::Paint(TGIFSubImage& frame) {
    const std::shared_ptr<QImage> canvas = canvas_.lock();
    if (!canvas) {
        // The canvas is gone: there is nothing left to paint on.
        terminated_ = true;
        return false;
    }
    if (composeBuffer_.isNull()) {
        PaintFrame(frame, *canvas, rect_, (flags_ & dfTransparent) != 0, (flags_ & dfTile) != 0);
        started_ = true;
        return true;
    }
    const bool drawn = PaintBuffered(frame, *canvas);
    started_ = true;
    return drawn;
}

void TGIFPainter::CopyOntoCanvas(QImage& canvas, const QImage& buffer) {
    QPainter p(&canvas);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(rect_.Left, rect_.Top, buffer);
}

bool TGIFPainter::PaintBuffered(TGIFSubImage& frame, QImage& canvas) {
    if ((flags_ & dfClearOnRepeat) && activeFrame_ == 0)
        RestoreFrameArea(frame);
    const bool transparent = (flags_ & dfTransparent) != 0, tile = (flags_ & dfTile) != 0;
    const TRect whole{0, 0, rect_.Width(), rect_.Height()};
    switch (disposal_) {
    case dpUnspecified:
    case dpKeep:
    case dpRestoreBackground:
        PaintFrame(frame, composeBuffer_, whole, transparent, tile);
        CopyOntoCanvas(canvas, composeBuffer_);
        if (disposal_ == dpRestoreBackground)
            RestoreFrameArea(frame);
        return true;
    case dpRestorePrevious:
        if (previousDisposal_ <= dpKeep) {
            PaintFrame(frame, canvas, rect_, transparent, tile);
            return true;
        }
        if (previousDisposal_ <= dpRestorePrevious) {
            scratchBuffer_ =
                CheckedQImage(composeBuffer_.copy(), composeBuffer_.width(), composeBuffer_.height());
            PaintFrame(frame, scratchBuffer_, whole, transparent, tile);
            CopyOntoCanvas(canvas, scratchBuffer_);
            return true;
        }
        return false;
    default:
        return false; // disposal values 4 to 7 mean nothing: the frame is not drawn
    }
}

void TGIFPainter::RestoreFrameArea(TGIFSubImage& frame) {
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
