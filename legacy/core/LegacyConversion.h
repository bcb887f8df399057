#pragma once
// Clipmint Legacy's conversion, free of any window: the clip is decoded picture by picture, one in
// FrameStep is taken, and each take turns the picture of the take before it into a true-colour frame
// (sized, watermarked, dark pixels lifted, unchanged pixels masked) appended to the frame list with
// its GIF parameters; the last take's picture is added after the loop, also after a cancel. The list
// is then written by the legacy GIF writer.
#include <cstdint>
#include <string>

#include "app/core/ClipFrameSource.h"
#include "app/core/Conversion.h"
#include "legacy-gifwriter/MultiImageView.h"
#include "legacy/core/LegacyFrame.h"
#include "platform/media/VideoDecoder.h"

namespace clipmint::legacy {

// The options read from the legacy option controls when saving.
struct TLegacyGifOptions {
    TLegacyGeometry Geometry;
    int FrameStep = 1; // take one decoded picture in FrameStep (at least 1)
    int ColorBits = 6; // 2 to 8: the frames' colour tables hold 2^ColorBits entries
    int Quality = 70;  // percent: the tolerance of the inter-frame difference
    bool Loop = true;
    double SpeedFactor = 1.0; // 100 / speed percent
};

// The clip and the video's frame duration in seconds.
struct TLegacyClip {
    TMediaTime ClipStart = 0;
    TMediaTime ClipEnd = 0;
    double FrameDurationSec = 0.04;
};

// Appends current to the list as the next frame: with 4 colours as it is (opaque, disposal 2);
// otherwise the first frame lifted (opaque) and every later one masked against previous
// (transparent black, disposal 1). current is changed in place as the lift and the mask say.
void AddFrameToStore(TMultiImageView& store, const TLegacyGifOptions& options, int64_t delay,
                     const TImageBitmap& previous, TImageBitmap& current, bool isLast);

enum class TLegacyCollectResult {
    SeekFailed,   // nothing collected
    NothingTaken, // cancelled before the first take: nothing to write
    Collected,    // the list holds the clip, or the part of it taken before a cancel
};

// Empties the list and fills it from the clip. Progress and cancel go through the host
// (stages Locating while seeking, Processing while collecting). A decode failure ends the clip. A width
// or height below one pixel is taken as one: no frame and no GIF screen has a side of nothing.
TLegacyCollectResult CollectLegacyFrames(TVideoDecoder& decoder, IClipHost& host, const TLegacyClip& clip,
                                         const TLegacyGifOptions& options, const TWatermark& watermark,
                                         TMultiImageView& store);

// Checks that the target can be written (TSafeFileWriter::CheckCanWrite: raises before anything is
// decoded and leaves the list as it was), collects the clip and writes the list (stage Compressing, then the
// writer's own progress through the list's OnProgress). Returns true when a file was written. The writer's
// save is safe: on an error it raises and the old file stays; the frames stay in the list. Running out
// of memory raises TGifTooLargeError, as in Clipmint.
bool ConvertLegacyClip(TVideoDecoder& decoder, IClipHost& host, const std::string& fileName,
                       const TLegacyClip& clip, const TLegacyGifOptions& options, const TWatermark& watermark,
                       TMultiImageView& store);

} // namespace clipmint::legacy
