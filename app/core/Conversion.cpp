#include "app/core/Conversion.h"

#include "app/core/ClipMarks.h"

#include "gifcodec/GifExtensions.h"
#include "gifcodec/GifFrame.h"
#include "gifcodec/GifImage.h"
#include "imageproc/ImageProc.h"
#include "platform/core/Bitmap.h"
#include "platform/core/CheckedMath.h"
#include "platform/core/Numeric.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <memory>
#include <thread>

namespace clipmint {

TGifOptions ClampedOptions(const TGifOptions& options) {
    TGifOptions o = options;
    o.FrameStep = std::clamp(o.FrameStep, kMinFrameStep, kMaxFrameStep);
    o.ColorCount = std::clamp(o.ColorCount, kMinColorCount, kMaxColorCount);
    const double minFactor = 100.0 / kMaxSpeedPercent;
    const double maxFactor = 100.0 / kMinSpeedPercent;
    if (!(o.SpeedFactor >= minFactor))
        o.SpeedFactor = std::isnan(o.SpeedFactor) ? 1.0 : minFactor;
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
    const double wanted = accMs * speedFactor_ / 10.0 + carry_;
    if (std::isnan(wanted)) { // no known frame rate: the smallest delay, nothing carried
        carry_ = 0;
        return kMinFrameDelay;
    }
    // Whole hundredths reached so far; the small allowance keeps 3 x 3.333... from falling to 9.
    const double whole = std::floor(wanted + 1e-6);
    const auto delay = static_cast<uint16_t>(std::clamp<double>(whole, kMinFrameDelay, kMaxFrameDelay));
    carry_ = std::isfinite(wanted) ? wanted - delay : 0;
    return delay;
}

int64_t EstimateFrameCount(TMediaTime clipStart, TMediaTime clipEnd, double frameDurationMs, int frameStep) {
    if (!ClipMarked(clipStart, clipEnd))
        return 0;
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
    if (!FitsWithin(uint64_t(g.Width), uint64_t(g.Height), 1, kMaxFramePixels))
        throw TGifTooLargeError();
}

namespace {

void AppendLoop(TGIFSubImage& frame, uint16_t count) {
    auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
    loop->LoopCount = count;
    frame.Extensions().AppendItem(std::move(loop));
}

void AppendDelay(TGIFSubImage& frame, uint16_t delay) {
    auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
    gce->SetFrameDelay(delay);
    frame.Extensions().AppendItem(std::move(gce));
}

// A kept picture on its way into the GIF: built on a worker thread, added in picture order.
struct TPendingFrame {
    std::future<TBitmap> built;
    bool atEnd = false;
    uint16_t delay = 0;
};

// Scale or crop, watermark, colour reduction: the 8-bit paletted frame with its 256-entry table.
TBitmap BuildFrame(const TFrameBitmap& picture, const TGifOptions& o, const TWatermark& watermark) {
    TImageBitmap scratch;
    TImageBitmap working;
    ScaleCropFrame(picture, working, o.Geometry, scratch);
    if (watermark.Present())
        watermark.Bitmap->BlendOnto(working, watermark.X, watermark.Y);
    if (o.ColorCount < 256)
        ReduceColorCount(working, o.ColorCount);
    SetPaletted8(working);
    TBitmap exported;
    working.ExportBitmap(exported);
    return exported;
}

// How many kept pictures may be in the making at once: the frames are built in parallel while the
// loop goes on decoding, and each one held costs a copy of the decoded picture.
size_t FramesInFlight() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<size_t>(cores, 1, 8);
}

// Adds the oldest pending frame to the GIF with its loop and delay blocks.
void AddOldest(std::deque<TPendingFrame>& pending, TGIFImage& gif, const TGifOptions& o) {
    TPendingFrame p = std::move(pending.front());
    pending.pop_front();
    const int i = gif.AddFrame(p.built.get());
    if (i < 0)
        return;
    TGIFSubImage& frame = gif.FrameAt(i);
    if (o.Loop && i == 0)
        AppendLoop(frame, 0);
    if (!o.Loop && p.atEnd)
        AppendLoop(frame, 1);
    AppendDelay(frame, p.delay);
}

} // namespace

namespace {

bool ConvertClipInMemory(TVideoDecoder& decoder, IConversionHost& host, const std::string& fileName,
                         const TClipInfo& clip, const TGifOptions& o, const TWatermark& watermark,
                         TConversionStats* stats) {
    TFrameBitmap decoded;  // the picture kept last; stays when the next one cannot be copied
    TFrameBitmap rendered; // where a picture is copied out of the decoder
    TGIFImage gif;
    std::deque<TPendingFrame> pending; // declared after the GIF: waited for before it goes
    const size_t inFlight = FramesInFlight();
    TFrameDelayClock delays(o.SpeedFactor);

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
        if (KeepsPicture(n, o.FrameStep, atEnd)) {
            // A picture that cannot be copied out of the decoder repeats the previous kept one (a black
            // frame when there is none yet) rather than whatever the failed copy left behind.
            if (decoder.RenderFrameToBitmap(rendered))
                std::swap(decoded, rendered);
            if (pending.size() >= inFlight)
                AddOldest(pending, gif, o);
            pending.push_back(
                {std::async(std::launch::async, [picture = decoded, &o,
                                                 &watermark] { return BuildFrame(picture, o, watermark); }),
                 atEnd, delays.Next(acc)});
            acc = 0;
        }
        if (atEnd)
            break;
        decodeFailed = !decoder.Decode();
        acc += clip.FrameDurationMs;
        ++n;
    }
    if (host.CancelRequested())
        return false;
    while (!pending.empty())
        AddOldest(pending, gif, o);

    gif.OnProgress = [&host](const void*, TProgressStage stage, uint8_t percent, bool, const std::string&) {
        host.GifProgress(stage, percent);
    };
    host.UpdateProgress(false, TConversionStage::Compressing, 100, 0);
    gif.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables, plTrueColor);
    host.UpdateProgress(false, TConversionStage::Saving, 100, 0);
    gif.SaveToFile(fileName);
    if (stats)
        stats->FramesWritten = gif.FrameCount();
    return true;
}

} // namespace

bool ConvertClip(TVideoDecoder& decoder, IConversionHost& host, const std::string& fileName,
                 const TClipInfo& clip, const TGifOptions& options, const TWatermark& watermark,
                 TConversionStats* stats) {
    const TGifOptions o = ClampedOptions(options);
    CheckGifSize(o);
    try {
        return ConvertClipInMemory(decoder, host, fileName, clip, o, watermark, stats);
    } catch (const std::bad_alloc&) {
        throw TGifTooLargeError();
    }
}

} // namespace clipmint
