#pragma once
// TGIFPainter plays the frames of an image onto a rectangle of a QImage, one after another, with each
// frame's delay and disposal, the loop count and the image's playback speed. A threaded painter runs
// on a thread of its own and paints, and calls its handlers, on the main thread; a synchronous one
// runs inside the call that draws, keeping the event loop alive while it waits.
#include <QColor>
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "gifcodec/GifImage.h"

namespace clipmint {

// Painter timing: one delay unit is 12 ms (not 10).
inline constexpr int kDelayUnitMs = 12;
inline constexpr int kDefaultDelayUnits = 10; // a frame without a delay
inline constexpr int kMinDelayUnits = 3;
inline constexpr int kMaxSyncDelayUnits = 1000; // synchronous painters only
inline constexpr int64_t kSyncHoldMs = 12000;   // a synchronous painter's wait at a speed of 0 or less
inline constexpr int64_t kSyncSliceMs = 100;    // longest sleep between two looks at the event loop

// The delay, in units, that a frame asks for before the next frame.
int FrameDelayUnits(const TGIFSubImage& frame, bool threaded);

// The wait in milliseconds before a frame that follows a delay of `delayUnits` (above 0), at the
// speed in percent, when `sinceLast` ms went by since the last wait began; -1 waits without limit.
// Half of what the last frame took beyond its own wait (`lag`, the last wait) comes off, and the rest
// is scaled by 100 / speed. Updates `lag`.
int64_t PainterWaitMs(int delayUnits, int32_t speed, int64_t sinceLast, int64_t& lag, bool threaded);

class TGIFPainter {
  public:
    // Registers with the image's painter list and writes itself into `variable` when given.
    TGIFPainter(TGIFImage& image, QImage* canvas, const TRect& rect, uint16_t flags,
                TGIFPainter** variable = nullptr);
    ~TGIFPainter();
    TGIFPainter(const TGIFPainter&) = delete;
    TGIFPainter& operator=(const TGIFPainter&) = delete;

    // Starts a threaded painter's thread; the painter frees itself when the thread ends.
    void StartPlayback();
    // Ends the playback: at once for a threaded painter's wait, within one sleep slice otherwise.
    void StopPlayback();
    // The painter's body, run by its thread or, for a synchronous painter, by its creator.
    void Execute();

    int ActiveFrame() const { return activeFrame_.load(); }
    // From a handler: the frame to play next.
    void SetActiveFrame(int frame) { activeFrame_.store(frame); }
    bool Threaded() const { return (flags_ & dfThreaded) != 0; }
    bool Terminated() const { return terminated_.load(); }
    // A frame has been painted.
    bool Started() const { return started_.load(); }
    uint16_t Flags() const { return flags_; }
    const TRect& Rect() const { return rect_; }
    const QImage* Canvas() const { return canvas_; }
    int32_t Speed() const { return speed_; }
    bool HasBuffers() const { return !composeBuffer_.isNull(); }
    // An error the body raised; it ended the painter.
    std::exception_ptr KeptError() const { return keptError_; }
    // The image is going away: forget it and stop.
    void Detach();

    TGIFPainterEvent PaintStartHandler;
    TGIFPainterEvent FramePaintHandler;
    TGIFPainterEvent AfterFrameHandler;
    TGIFPainterEvent LoopHandler;
    TGIFPainterEvent PaintEndHandler;

  private:
    class TWakeEvent;

    void Body();
    void WaitBeforeFrame(TGIFSubImage& frame, int delay, int64_t& lastTime, int64_t& lag);
    void RunInMainThread(const std::function<void()>& work);
    void FireHandler(const TGIFPainterEvent& handler);
    void PaintDirect();
    void PaintBuffered();
    void RestoreFrameArea();
    void CopyOntoCanvas(const QImage& buffer);
    // Unlists the painter, clears the caller's variable and frees the buffers; runs once.
    void ReleasePainter();
    void ThreadMain();

    TGIFImage* image_;
    QImage* canvas_;
    TRect rect_;
    uint16_t flags_;
    int32_t speed_;
    std::atomic<int> activeFrame_{-1};
    uint8_t disposal_ = 1;
    uint8_t previousDisposal_ = 1;
    QImage composeBuffer_, scratchBuffer_, canvasSnapshot_;
    QColor background_;
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    bool released_ = false;
    TGIFPainter** variable_;
    std::unique_ptr<TWakeEvent> wakeEvent_;
    std::exception_ptr keptError_;
};

} // namespace clipmint
