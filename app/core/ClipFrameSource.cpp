#include "app/core/ClipFrameSource.h"

#include <algorithm>
#include <utility>

#include "platform/core/CheckedMath.h"

namespace clipmint {

bool CollectClipFrames(TVideoDecoder& decoder, IClipHost& host, const TClipInfo& clip, int frameStep,
                       IClipFrameSink& sink) {
    TFrameBitmap decoded;  // the picture kept last; stays when the next one cannot be copied
    TFrameBitmap rendered; // where a picture is copied out of the decoder

    if (!host.SeekToClipStart(clip.ClipStart))
        return false;

    // Times held to the 64-bit range: an end at the largest time or a missing picture time must not
    // overflow the bar's counts.
    const TMediaTime base = std::max<TMediaTime>(SaturatingSub<TMediaTime>(decoder.CurrentFrameTime(), 1), 0);
    const auto sinceBase = [&] {
        return std::max<TMediaTime>(SaturatingSub(decoder.CurrentFrameTime(), base), 0);
    };
    host.UpdateProgress(true, TConversionStage::Processing,
                        SaturatingAdd<TMediaTime>(SaturatingSub(clip.ClipEnd, base), 1), 0);
    int n = 1;
    double acc = clip.FrameDurationMs;
    bool decodeFailed = false;
    while (!host.CancelRequested()) {
        host.UpdateProgress(true, TConversionStage::Processing, -1, sinceBase());
        // A failed decode ends the clip on the picture held, whether or not the decoder calls it the end.
        const bool atEnd = decoder.EndReached() || decodeFailed || decoder.CurrentFrameTime() >= clip.ClipEnd;
        if (KeepsPicture(n, frameStep, atEnd)) {
            // A picture that cannot be copied out of the decoder repeats the previous kept one (a black
            // frame when there is none yet) rather than whatever the failed copy left behind.
            if (decoder.RenderFrameToBitmap(rendered))
                std::swap(decoded, rendered);
            sink.AddPicture(decoded, atEnd, acc);
            acc = 0;
        }
        if (atEnd)
            break;
        decodeFailed = !decoder.Decode();
        acc += clip.FrameDurationMs;
        ++n;
    }
    return !host.CancelRequested();
}

} // namespace clipmint
