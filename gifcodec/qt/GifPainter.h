#pragma once
// TGIFPainter plays the frames of an image onto a rectangle of a QImage, one after another, with each
// frame's delay and disposal, the loop count and the image's playback speed. Everything a painter
// does runs on the thread that draws the image (the program's main thread):
// - a threaded painter (dfThreaded) plays from the event loop: each step paints up to the next wait
//   and leaves a timer to run the next one, so the call that starts it returns at once;
// - a synchronous painter plays inside the call that draws, keeping the event loop running while it
//   waits.
// The image's drawing state owns every painter. A painter holds its canvas weakly and forgets its
// image when the image goes, so neither can be painted after it is gone; a caller keeps a weak
// reference, which is empty once the painter has ended.
#include <QColor>
#include <QImage>
#include <QPointer>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "gifcodec/GifImage.h"

namespace clipmint {

namespace gifmsg {
// Our own addition: a threaded painter plays from the event loop of the application object.
inline constexpr const char* sNoApplication = "Animated drawing needs a running application object";
} // namespace gifmsg

// Painter timing. A delay unit is 12 ms, not the format's 10: deliberate, the pace Clipmint always played at.
inline constexpr int kDelayUnitMs = 12;
inline constexpr int kDefaultDelayUnits = 10; // a frame without a delay
inline constexpr int kMinDelayUnits = 3;
inline constexpr int kMaxSyncDelayUnits = 1000; // synchronous painters only
inline constexpr int64_t kSyncHoldMs = 12000;   // a synchronous painter's wait at a speed of 0 or less

// The delay, in units, that a frame asks for before the next frame.
int FrameDelayUnits(const TGIFSubImage& frame, bool threaded);

// The wait in milliseconds a painter makes before a frame that follows a delay of `delayUnits` (above
// 0), at the speed in percent, when `sinceLast` ms went by since the last wait began; -1 waits without
// limit. Half of what the last frame took beyond its own wait (`lag`, the last wait made) comes off,
// and the rest is scaled by 100 / speed. A frame that is late waits 0 ms (a synchronous painter 1 ms),
// and that is the wait the next frame counts: one late frame does not make the ones after it hurry.
// Updates `lag`.
int64_t PainterWaitMs(int delayUnits, int32_t speed, int64_t sinceLast, int64_t& lag, bool threaded);

// A threaded painter plays from the application object's event loop: raises GIFException
// (gifmsg::sNoApplication) when the flags ask for one and there is no application object, or the
// calling thread is not the application object's.
void RequireApplication(uint16_t flags);

class TPainterClock;

class TGIFPainter : public std::enable_shared_from_this<TGIFPainter> {
    // Only Create makes painters, so that each one is owned by its image's drawing state.
    struct TCreateKey {
        explicit TCreateKey() = default;
    };

  public:
    // A painter for the image, listed in the image's drawing state, which owns it.
    static std::shared_ptr<TGIFPainter> Create(TGIFImage& image, const std::weak_ptr<QImage>& canvas,
                                               const TRect& rect, uint16_t flags);
    TGIFPainter(TCreateKey, TGIFImage& image, const std::shared_ptr<QImage>& canvas, const TRect& rect,
                uint16_t flags);
    ~TGIFPainter();
    TGIFPainter(const TGIFPainter&) = delete;
    TGIFPainter& operator=(const TGIFPainter&) = delete;

    // A threaded painter starts playing from the event loop; a synchronous one is played by Execute.
    // Without an application object, or off its thread, a threaded painter cannot play: it ends and
    // GIFException (gifmsg::sNoApplication) is raised.
    void StartPlayback();
    // Ends the playback: a painter between two steps ends at once, one that is running (a handler
    // of it asked) ends when control comes back to it, and a synchronous wait ends at once.
    void StopPlayback();
    // A synchronous painter's whole playback, here; an error of it is kept (see KeptError).
    void Execute();
    // The application object whose event loop the painter waited in goes: the painter ends.
    void EndWithApplication();
    // A threaded painter's next step now: the frames up to the next wait. Steps run by themselves
    // from the event loop; the drawing runs the first one at once.
    void Step();

    int ActiveFrame() const { return activeFrame_; }
    // From a handler: the frame to play next.
    void SetActiveFrame(int frame) { activeFrame_ = frame; }
    bool Threaded() const { return (flags_ & dfThreaded) != 0; }
    bool Terminated() const { return terminated_; }
    // A frame has been painted.
    bool Started() const { return started_; }
    // The painter has ended and left the image's list.
    bool Ended() const { return released_; }
    uint16_t Flags() const { return flags_; }
    const TRect& Rect() const { return rect_; }
    // True when the painter paints on this canvas and the canvas still exists.
    bool PaintsOn(const QImage* canvas) const { return canvas && canvas_.lock().get() == canvas; }
    int32_t Speed() const { return speed_; }
    bool HasBuffers() const { return !composeBuffer_.isNull(); }
    // An error the playback raised; it ended the painter.
    std::exception_ptr KeptError() const { return keptError_; }
    // The image is going away: forget it and stop.
    void Detach();

    TGIFPainterEvent PaintStartHandler;
    TGIFPainterEvent FramePaintHandler;
    TGIFPainterEvent AfterFrameHandler;
    TGIFPainterEvent LoopHandler;
    TGIFPainterEvent PaintEndHandler;

  private:
    enum class TPhase : uint8_t { Begin, PassStart, FrameStart, FramePaint, PassEnd, End, Done };
    static constexpr int64_t kFinished = -2;
    static constexpr int64_t kHold = -1;

    // Plays up to the next wait and returns it in ms: kHold without limit, kFinished at the end.
    int64_t Advance();
    int64_t WaitBeforeFrame(TGIFSubImage& frame);
    void WaitSynchronously(int64_t ms);
    bool FrameValid() const;
    void FireHandler(const TGIFPainterEvent& handler);
    // Paints the active frame; True when something was drawn.
    bool Paint(TGIFSubImage& frame);
    bool PaintBuffered(TGIFSubImage& frame, QImage& canvas);
    void RestoreFrameArea(TGIFSubImage& frame);
    void CopyOntoCanvas(QImage& canvas, const QImage& buffer);
    // The next step after ms on the application object's clock; False without an application object.
    bool Schedule(int64_t ms);
    void CancelTimer();
    // Unlists the painter, hands a threaded painter's error to the image and frees the buffers;
    // runs once. The caller holds a reference to the painter.
    void Release();

    TGIFImage* image_;
    std::weak_ptr<QImage> canvas_;
    TRect rect_;
    uint16_t flags_;
    int32_t speed_;
    int activeFrame_ = -1;
    uint8_t disposal_ = 1;
    uint8_t previousDisposal_ = 1;
    QImage composeBuffer_, scratchBuffer_, canvasSnapshot_;
    QColor background_;
    bool started_ = false;
    bool terminated_ = false;
    bool released_ = false;
    bool playing_ = false;  // StartPlayback was called
    bool stepping_ = false; // a step or Execute is running
    TPhase phase_ = TPhase::Begin;
    int loopCounter_ = 1, loopStart_ = 0;
    bool loopSeen_ = false;
    bool passPainted_ = false; // a frame of the current pass was painted
    int delay_ = 0;
    int64_t lastTime_ = 0, lag_ = 0;
    QPointer<TPainterClock> clock_; // the clock the next step waits on
    std::function<void()> wake_;    // ends a synchronous wait
    std::exception_ptr keptError_;
};

} // namespace clipmint
