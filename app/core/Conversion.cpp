/*
 * Holds the GIF options to their ranges, turns each kept picture's video time into a GIF delay,
 * estimates frame counts and runs a conversion. ConvertClip clamps the options, refuses a frame
 * size no frame may hold and checks the target before decoding. It then feeds the clip-frame
 * source into a TGifClipSink and has the sink write the file. Running out of memory anywhere
 * inside that run becomes TGifTooLargeError.
 */
#include "app/core/Conversion.h"

#include "app/core/ClipMarks.h"
#include "app/core/GifClipSink.h"
#include "gifcodec/GifFrame.h"
#include "platform/core/CheckedMath.h"
#include "platform/core/Numeric.h"
#include "platform/core/Stream.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace clipmint {

TGifOptions ClampedOptions(const TGifOptions& options) {
    TGifOptions o = options;
    o.FrameStep = std::clamp(o.FrameStep, kMinFrameStep, kMaxFrameStep);
    o.ColorCount = std::clamp(o.ColorCount, kMinColorCount, kMaxColorCount);
    const double minFactor = 100.0 / kMaxSpeedPercent;
    const double maxFactor = 100.0 / kMinSpeedPercent;
    // The negated test is also true for NaN: NaN becomes 1.0 (normal speed), and any value below
    // 0.2 (100 / 500) becomes 0.2.
    if (!(o.SpeedFactor >= minFactor))
        o.SpeedFactor = std::isnan(o.SpeedFactor) ? 1.0 : minFactor;
    // The upper end is 10 (100 / 10); this also catches an infinite factor.
    o.SpeedFactor = std::min(o.SpeedFactor, maxFactor);
    TFrameGeometry& g = o.Geometry;
    g.Scale = std::clamp(g.Scale, kMinScalePercent, kMaxScalePercent);
    g.Width = std::clamp(g.Width, 1, kMaxImageSide);
    g.Height = std::clamp(g.Height, 1, kMaxImageSide);
    return o;
}

double SpeedFactorOf(int speedPercent) {
    return 100.0 / std::clamp(speedPercent, kMinSpeedPercent, kMaxSpeedPercent);
}

uint16_t TFrameDelayClock::Next(double accMs) {
    // 33.333 ms at factor 1 gives 3.333 hundredths, so the delays are 3 (carry .333), 3 (carry
    // .667) and 4 (carry 0).
    const double wanted = accMs * speedFactor_ / 10.0 + carry_;
    if (std::isnan(wanted)) { // no known frame rate: the smallest delay, nothing carried
        carry_ = 0;
        return kMinFrameDelay;
    }
    // Whole hundredths reached so far; the small allowance keeps 3 x 3.333... from falling to 9.
    const double whole = std::floor(wanted + 1e-6);
    const auto delay = static_cast<uint16_t>(std::clamp<double>(whole, kMinFrameDelay, kMaxFrameDelay));
    // The carry goes negative when a delay was raised to the minimum of 2. An infinite wanted
    // delay is written as 65535 with nothing carried.
    carry_ = std::isfinite(wanted) ? wanted - delay : 0;
    return delay;
}

int64_t EstimateFrameCount(TMediaTime clipStart, TMediaTime clipEnd, double frameDurationMs, int frameStep) {
    if (!ClipMarked(clipStart, clipEnd))
        return 0;
    // Integer division cuts the clip to whole seconds: a clip of 2.5 s, 40 ms frames and step 1
    // gives 2 / 40 / 1 x 1000 = 50, then 51.
    const int64_t seconds = ClipLength(clipStart, clipEnd) / 1000000;
    const double step = std::clamp(frameStep, kMinFrameStep, kMaxFrameStep);
    const int64_t e = Round(static_cast<double>(seconds) / frameDurationMs / step * 1000.0);
    return SaturatingAdd<int64_t>(e, 1);
}

TGifTooLargeError::TGifTooLargeError()
    : std::runtime_error("The GIF is too large for the memory available. Choose a smaller size or a "
                         "shorter clip.") {}

void CheckGifSize(const TGifOptions& options) {
    const TFrameGeometry& g = ClampedOptions(options).Geometry;
    // The clamped sides, each 1 to kMaxImageSide, are checked as 64-bit values against
    // kMaxFramePixels, so their product cannot overflow int.
    if (!FitsWithin(uint64_t(g.Width), uint64_t(g.Height), 1, kMaxFramePixels))
        throw TGifTooLargeError();
}

bool RunSayingOutOfMemory(const std::function<bool()>& convert) {
    try {
        // Only bad_alloc is translated; codec and file errors pass through unchanged.
        return convert();
    } catch (const std::bad_alloc&) {
        throw TGifTooLargeError();
    }
}

bool ConvertClip(TVideoDecoder& decoder, IConversionHost& host, const std::string& fileName,
                 const TClipInfo& clip, const TGifOptions& options, const TWatermark& watermark,
                 TConversionStats* stats) {
    const TGifOptions o = ClampedOptions(options);
    CheckGifSize(o);
    // A folder or disk that cannot take the file is reported now, not after the whole clip is decoded.
    TSafeFileWriter::CheckCanWrite(fileName);
    // The sink is built inside the guarded call, so running out of memory while making it is
    // reported in the same words.
    return RunSayingOutOfMemory([&] {
        TGifClipSink sink(o, watermark);
        if (!CollectClipFrames(decoder, host, clip, o.FrameStep, sink))
            return false;
        // Reached only when every picture went through; a failed seek or a cancel returns false
        // and writes no file.
        sink.Finish(host, fileName, stats);
        return true;
    });
}

} // namespace clipmint
