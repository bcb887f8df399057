#pragma once
// The conversion of a marked clip into an animated GIF, free of any window: the caller hands in the
// decoder, the options and a host that shows progress, lets the window breathe and tells of a
// cancel. The main window is one host; the command-line benchmark and the tests are others. It is the
// clip-frame source (ClipFrameSource.h) feeding Clipmint's GIF sink (GifClipSink.h).
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/core/ClipFrameSource.h"
#include "app/core/FrameBuilder.h"
#include "platform/core/Events.h"
#include "platform/imaging/ImageBitmap.h"
#include "platform/media/MediaTime.h"
#include "platform/media/VideoDecoder.h"

namespace clipmint {

// The GIF options read from the option controls when saving.
struct TGifOptions {
    TFrameGeometry Geometry;
    int FrameStep = 1;    // keep one picture in FrameStep (1 to 10)
    int ColorCount = 256; // 4 to 256
    bool Loop = true;
    double SpeedFactor = 1.0; // 100 / speed percent
};

// Ranges the options are held to: a blank field or an empty choice never divides by zero or makes
// an infinite delay.
inline constexpr int kMinFrameStep = 1;
inline constexpr int kMaxFrameStep = 10;
inline constexpr int kMinColorCount = 4;
inline constexpr int kMaxColorCount = 256;
inline constexpr int kMinSpeedPercent = 10;
inline constexpr int kMaxSpeedPercent = 500;
inline constexpr int kMinScalePercent = 1;
inline constexpr int kMaxScalePercent = 500;
inline constexpr int kMaxFrameDelay = 65535;

// The options with every value inside its range.
TGifOptions ClampedOptions(const TGifOptions& options);
// 100 / speed, the speed first held to its range.
double SpeedFactorOf(int speedPercent);

// The watermark blended onto every frame, when it is wider and taller than 2 pixels.
struct TWatermark {
    const TImageBitmap* Bitmap = nullptr;
    int X = 0;
    int Y = 0;
    bool Present() const { return IsWatermarkPicture(Bitmap); }
};

// What the conversion asks of its surroundings: the clip-frame source's host, and the GIF's progress.
class IConversionHost : public IClipHost {
  public:
    // The GIF image object's progress while optimising and saving; lets no messages run.
    virtual void GifProgress(TProgressStage stage, int percentDone) = 0;
};

// The smallest delay written: most viewers and every browser show a delay of 0 or 1 hundredth as 10.
inline constexpr int kMinFrameDelay = 2;

// The delays of the kept pictures in hundredths of a second. A kept picture stands for accMs
// milliseconds of video (times the speed factor); the part of a hundredth that a delay cannot hold is
// carried to the next one, so the GIF plays as long as the clip at the chosen speed (30 pictures per
// second give 3, 3, 4, 3, 3, 4, ...). A delay is never below kMinFrameDelay nor above kMaxFrameDelay;
// the time given too much or too little is carried as well.
class TFrameDelayClock {
  public:
    explicit TFrameDelayClock(double speedFactor) : speedFactor_(speedFactor) {}
    uint16_t Next(double accMs);

  private:
    double speedFactor_;
    double carry_ = 0; // hundredths still owed (negative: given too much)
};

// Estimated frame count of a clip for the size warning: the clip cut to whole seconds, then
// Round(seconds / frame duration / step x 1000) + 1; 0 while a mark is unset.
int64_t EstimateFrameCount(TMediaTime clipStart, TMediaTime clipEnd, double frameDurationMs, int frameStep);

// The GIF does not fit into the memory available (or is larger than a GIF frame may be): said in
// the user's words; nothing is written.
class TGifTooLargeError : public std::runtime_error {
  public:
    TGifTooLargeError();
};

// Refuses a GIF size no frame can hold before anything is decoded: TGifTooLargeError.
void CheckGifSize(const TGifOptions& options);

// Runs a conversion (either program's) and returns what it returns; running out of memory in it
// raises TGifTooLargeError, so that both programs say it in the same words.
bool RunSayingOutOfMemory(const std::function<bool()>& convert);

// What a finished conversion wrote.
struct TConversionStats {
    int FramesWritten = 0; // frames in the file, after the optimisation
};

// Converts the clip: seeks to its start, collects the frames, optimises and writes the GIF safely
// (a temporary file beside the target that replaces it only when the whole file is written).
// Before anything is decoded the target is checked (TSafeFileWriter::CheckCanWrite): a folder or
// disk that cannot take the file raises at once. Returns true when the file was written; false after
// a failed seek or a cancel, with no file written. Errors of the codec and of the file system
// propagate; no file is left behind then.
// Running out of memory raises TGifTooLargeError.
bool ConvertClip(TVideoDecoder& decoder, IConversionHost& host, const std::string& fileName,
                 const TClipInfo& clip, const TGifOptions& options, const TWatermark& watermark,
                 TConversionStats* stats = nullptr);

} // namespace clipmint
