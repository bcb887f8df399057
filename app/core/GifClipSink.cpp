#include "app/core/GifClipSink.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>

#include "gifcodec/GifExtensions.h"
#include "imageproc/ImageProc.h"

namespace clipmint {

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

// The decoded pictures that frames in the making may hold at most, together. Each one in the making
// also holds its working images, about twice the picture again, so large pictures are built fewer
// at a time: the GIF's own frames are what a long clip must be able to keep.
inline constexpr uint64_t kInFlightPictureBudget = uint64_t{16} << 20;

// How many kept pictures may be in the making at once: the frames are built in parallel while the
// loop goes on decoding, one per core, within the budget above (but always two, so decoding and
// building still overlap).
size_t FramesInFlight(const TFrameBitmap& picture) {
    const unsigned cores = std::thread::hardware_concurrency();
    const uint64_t bytes = std::max<uint64_t>(1, static_cast<uint64_t>(picture.Width()) *
                                                     static_cast<uint64_t>(picture.Height()) * 4);
    const auto byBudget = static_cast<size_t>(std::max<uint64_t>(2, kInFlightPictureBudget / bytes));
    return std::min(std::clamp<size_t>(cores, 1, 8), byBudget);
}

} // namespace

TGifClipSink::TGifClipSink(const TGifOptions& options, const TWatermark& watermark)
    : options_(options), watermark_(watermark), delays_(options.SpeedFactor) {}

TGifClipSink::~TGifClipSink() = default;

void TGifClipSink::AddPicture(const TFrameBitmap& picture, bool atEnd, double displayMs) {
    if (inFlight_ == 0)
        inFlight_ = FramesInFlight(picture);
    if (pending_.size() >= inFlight_)
        AddOldest();
    std::unique_ptr<TFrameBuffers> buffers;
    if (spare_.empty()) {
        buffers = std::make_unique<TFrameBuffers>();
    } else {
        buffers = std::move(spare_.back());
        spare_.pop_back();
    }
    buffers->picture = picture; // into storage of the same size: no new memory
    TFrameBuffers* b = buffers.get();
    pending_.push_back(
        {std::move(buffers),
         std::async(std::launch::async,
                    [b, this] { return BuildFrame(b->picture, b->scratch, options_, watermark_); }),
         atEnd, delays_.Next(displayMs)});
}

void TGifClipSink::AddOldest() {
    TPendingFrame p = std::move(pending_.front());
    pending_.pop_front();
    const int i = gif_.AddFrame(p.built.get());
    spare_.push_back(std::move(p.buffers));
    if (i < 0)
        return;
    TGIFSubImage& frame = gif_.FrameAt(i);
    if (options_.Loop && i == 0)
        AppendLoop(frame, 0);
    if (!options_.Loop && p.atEnd)
        AppendLoop(frame, 1);
    AppendDelay(frame, p.delay);
}

void TGifClipSink::Finish(IConversionHost& host, const std::string& fileName, TConversionStats* stats) {
    while (!pending_.empty())
        AddOldest();
    gif_.OnProgress = [&host](const void*, TProgressStage stage, uint8_t percent, bool, const std::string&) {
        host.GifProgress(stage, percent);
    };
    host.UpdateProgress(false, TConversionStage::Compressing, 100, 0);
    gif_.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables, plTrueColor);
    host.UpdateProgress(false, TConversionStage::Saving, 100, 0);
    gif_.SaveToFile(fileName);
    if (stats)
        stats->FramesWritten = gif_.FrameCount();
}

} // namespace clipmint
