#pragma once
// The clip-frame source: the part of a conversion that every program shares. It seeks to the clip
// start, decodes picture after picture up to the clip end, keeps one picture in frameStep (and always
// the one that ends the clip, taken again when the stream ends before it), adds up the display time
// each kept picture stands for, shows its progress and stops on a cancel. What becomes of the kept
// pictures is the sink's: Clipmint's GIF sink (GifClipSink.h), or the legacy program's own.
#include <cstdint>

#include "platform/core/FrameBitmap.h"
#include "platform/media/MediaTime.h"
#include "platform/media/VideoDecoder.h"

namespace clipmint {

// The clip and the video facts the conversion needs.
struct TClipInfo {
    TMediaTime ClipStart = 0;
    TMediaTime ClipEnd = 0;
    double FrameDurationMs = 40.0;
};

// The texts of the progress panel, by stage (the window takes them from its message table).
enum class TConversionStage { Locating, Processing, Compressing, Saving };

// What the source asks of its surroundings.
class IClipHost {
  public:
    virtual ~IClipHost() = default;
    // The accurate seek to the clip start, with its progress and its message on failure.
    virtual bool SeekToClipStart(TMediaTime target) = 0;
    // The progress panel: total > 0 sets a new total (position back to 0); done >= 0 sets the
    // position, done < 0 advances it by one. Lets pending window messages run.
    virtual void UpdateProgress(bool showCancel, TConversionStage stage, int64_t total, int64_t done) = 0;
    // Read once per decoded picture.
    virtual bool CancelRequested() = 0;
};

// Where the kept pictures go.
class IClipFrameSink {
  public:
    virtual ~IClipFrameSink() = default;
    // A kept picture, in clip order: the decoded picture (the previous kept one again when this one
    // could not be copied out of the decoder, a black frame when there is none yet: an empty bitmap),
    // whether it ends the clip, and the milliseconds of video it stands for.
    virtual void AddPicture(const TFrameBitmap& picture, bool atEnd, double displayMs) = 0;
};

// Whether the n-th picture after the seek (counting from 1) is kept.
inline bool KeepsPicture(int n, int frameStep, bool atEnd) {
    return frameStep <= 1 || n % frameStep == 1 || atEnd;
}

// Runs the clip through the sink. Returns true when the whole clip went through; false after a
// failed seek or a cancel. A decode failure ends the clip on the picture held.
bool CollectClipFrames(TVideoDecoder& decoder, IClipHost& host, const TClipInfo& clip, int frameStep,
                       IClipFrameSink& sink);

} // namespace clipmint
