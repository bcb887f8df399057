#include "app/Conversion.h"

#include "gifcodec/GifExtensions.h"
#include "gifcodec/GifImage.h"
#include "imageproc/ImageProc.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Numeric.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <vector>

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

uint16_t FrameDelayOf(double accMs, double speedFactor) {
    const int64_t d = Round(accMs * speedFactor / 10.0);
    return static_cast<uint16_t>(std::clamp<int64_t>(d, 0, kMaxFrameDelay));
}

int64_t EstimateFrameCount(TMediaTime clipStart, TMediaTime clipEnd, double frameDurationMs, int frameStep) {
    const int64_t seconds = (clipEnd - clipStart) / 1000000;
    const double step = std::clamp(frameStep, kMinFrameStep, kMaxFrameStep);
    const int64_t e = Round(static_cast<double>(seconds) / frameDurationMs / step * 1000.0);
    return e + 1;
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

// The buffers a kept picture is built in; used again for a later picture once its frame is added,
// so that a conversion does not fault in fresh memory for every picture.
struct TFrameBuffers {
    TFrameBitmap picture;
    TImageBitmap scratch;
};

// A kept picture on its way into the GIF: built on a worker thread, added in picture order.
struct TPendingFrame {
    std::unique_ptr<TFrameBuffers> buffers; // declared before the task that reads them: outlive it
    std::future<TBitmap> built;
    bool atEnd = false;
    uint16_t delay = 0;
};

// Scale or crop, watermark, colour reduction: the 8-bit paletted frame with its 256-entry table.
TBitmap BuildFrame(const TFrameBitmap& picture, TImageBitmap& scratch, const TGifOptions& o,
                   const TWatermark& watermark) {
    TImageBitmap working;
    BuildGifImage(picture, working, o.Geometry, o.ColorCount, watermark.Bitmap, watermark.X, watermark.Y,
                  scratch);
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

// Adds the oldest pending frame to the GIF with its loop and delay blocks; its buffers go to spare.
void AddOldest(std::deque<TPendingFrame>& pending, TGIFImage& gif, const TGifOptions& o,
               std::vector<std::unique_ptr<TFrameBuffers>>& spare) {
    TPendingFrame p = std::move(pending.front());
    pending.pop_front();
    const int i = gif.AddFrame(p.built.get());
    spare.push_back(std::move(p.buffers));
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

bool ConvertClip(TVideoDecoder& decoder, IConversionHost& host, const std::string& fileName,
                 const TClipInfo& clip, const TGifOptions& options, const TWatermark& watermark,
                 TConversionStats* stats) {
    const TGifOptions o = ClampedOptions(options);
    TFrameBitmap decoded; // keeps the previous picture when one cannot be copied
    TGIFImage gif;
    std::vector<std::unique_ptr<TFrameBuffers>> spare;
    std::deque<TPendingFrame> pending; // declared after the GIF and spare: waited for before they go
    const size_t inFlight = FramesInFlight();

    if (!host.SeekToClipStart(clip.ClipStart))
        return false;

    const TMediaTime base = std::max<TMediaTime>(decoder.CurrentFrameTime() - 1, 0);
    host.UpdateProgress(true, TConversionStage::Processing, clip.ClipEnd - base + 1, 0);
    int n = 1;
    double acc = clip.FrameDurationMs;
    bool decodeFailed = false;
    while (!host.CancelRequested()) {
        host.UpdateProgress(true, TConversionStage::Processing, -1,
                            std::max<TMediaTime>(decoder.CurrentFrameTime() - base, 0));
        // A failed decode ends the clip on the picture held, whether or not the decoder calls it the end.
        const bool atEnd = decoder.EndReached() || decodeFailed || decoder.CurrentFrameTime() >= clip.ClipEnd;
        if (KeepsPicture(n, o.FrameStep, atEnd)) {
            decoder.RenderFrameToBitmap(decoded);
            if (pending.size() >= inFlight)
                AddOldest(pending, gif, o, spare);
            std::unique_ptr<TFrameBuffers> buffers;
            if (spare.empty()) {
                buffers = std::make_unique<TFrameBuffers>();
            } else {
                buffers = std::move(spare.back());
                spare.pop_back();
            }
            buffers->picture = decoded; // into storage of the same size: no new memory
            TFrameBuffers* b = buffers.get();
            pending.push_back(
                {std::move(buffers),
                 std::async(std::launch::async,
                            [b, &o, &watermark] { return BuildFrame(b->picture, b->scratch, o, watermark); }),
                 atEnd, FrameDelayOf(acc, o.SpeedFactor)});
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
        AddOldest(pending, gif, o, spare);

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

} // namespace clipmint
