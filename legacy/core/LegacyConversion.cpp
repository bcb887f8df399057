#include "legacy/core/LegacyConversion.h"

#include <algorithm>
#include <utility>

#include "app/core/FrameBuilder.h"
#include "legacy-gifwriter/MultiImageIO.h"
#include "platform/core/CheckedMath.h"
#include "platform/core/Stream.h"

namespace clipmint::legacy {

namespace {

// The geometry a conversion works with: a GIF has no side of nothing, so a width or height below one
// pixel (a tiny video at a small scale) becomes one pixel, as in Clipmint's frames.
TLegacyGifOptions WithVisibleSides(TLegacyGifOptions options) {
    options.Geometry.Width = std::max(options.Geometry.Width, 1);
    options.Geometry.Height = std::max(options.Geometry.Height, 1);
    return options;
}

// The frame a take builds: the held picture sized, then the watermark drawn on. Where no picture could
// be copied out yet, a black frame of the GIF's size.
void BuildFrame(const TImageBitmap& held, TImageBitmap& frame, const TLegacyGeometry& geometry,
                const TWatermark& watermark) {
    ScaleCropFrame(held, frame, geometry);
    if (frame.IsEmpty())
        frame.Allocate(geometry.Width, geometry.Height, TIEPixelFormat::ie24RGB);
    if (watermark.Present() && !frame.IsEmpty())
        watermark.Bitmap->BlendOnto(frame, watermark.X, watermark.Y);
}

} // namespace

void AddFrameToStore(TMultiImageView& store, const TLegacyGifOptions& options, int64_t delay,
                     const TImageBitmap& previous, TImageBitmap& current, bool isLast) {
    const bool first = store.ImageTotal() == 0;
    const int index = store.AppendEmptyImage();
    bool transparent = false;
    uint8_t disposal = 1;
    if (options.ColorBits < 3) {
        store.PutImage(index, current);
        disposal = 2;
    } else {
        const int floor = DarkFloorForBits(options.ColorBits);
        if (first) {
            LiftDarkPixels(current, floor);
            store.PutImage(index, current);
        } else {
            TImageBitmap masked;
            MaskUnchangedPixels(previous, current, masked, DiffToleranceForQuality(options.Quality), floor);
            store.PutImage(index, std::move(masked));
            transparent = true;
        }
    }
    TIOParams& p = store.ImageParams(index);
    p.BitsPerSample = options.ColorBits;
    p.SamplesPerPixel = 1;
    p.GifTransparent = transparent;
    p.GifTransparentColor = TBGR{};
    p.GifBackground = TBGR{};
    p.GifScreenWidth = options.Geometry.Width;
    p.GifScreenHeight = options.Geometry.Height;
    p.GifLeft = 0;
    p.GifTop = 0;
    p.GifInterlaced = false;
    p.GifDisposal = disposal;
    p.GifDelay = StoredGifDelay(delay, isLast, options.Loop);
}

TLegacyCollectResult CollectLegacyFrames(TVideoDecoder& decoder, IClipHost& host, const TLegacyClip& clip,
                                         const TLegacyGifOptions& requested, const TWatermark& watermark,
                                         TMultiImageView& store) {
    const TLegacyGifOptions options = WithVisibleSides(requested);
    store.RemoveAllImages();
    if (!host.SeekToClipStart(clip.ClipStart))
        return TLegacyCollectResult::SeekFailed;

    const TMediaTime base = std::max<TMediaTime>(SaturatingSub<TMediaTime>(decoder.CurrentFrameTime(), 1), 0);
    host.UpdateProgress(true, TConversionStage::Processing,
                        SaturatingAdd<TMediaTime>(SaturatingSub(clip.ClipEnd, base), 1), 0);

    const int frameStep = std::max(options.FrameStep, 1);
    TImageBitmap held; // the picture of the last take: the next take (or the end) builds a frame of it
    TFrameBitmap rendered;
    TImageBitmap current, previous;
    TLegacyDelayClock clock(clip.FrameDurationSec, options.SpeedFactor);
    int takes = -1;
    int64_t d = 1;
    bool done = false;
    while (!host.CancelRequested() && !done) {
        host.UpdateProgress(true, TConversionStage::Processing, -1,
                            std::max<TMediaTime>(SaturatingSub(decoder.CurrentFrameTime(), base), 0));
        bool took = false;
        if (decoder.CurrentFrameTime() >= clip.ClipStart) {
            if ((d - 1) % frameStep == 0) {
                // The first take holds nothing yet to make a frame of.
                if (takes >= 0)
                    BuildFrame(held, current, options.Geometry, watermark);
                // A picture that cannot be copied out leaves the held one as it was.
                if (decoder.RenderFrameToBitmap(rendered))
                    CopyFrameToImage(rendered, held);
                took = true;
                ++takes;
            }
            ++d;
        }
        // A failed decode ends the clip, whether or not the decoder says the stream ended.
        const bool decoded = decoder.Decode();
        clock.FrameDecoded();
        done = !decoded || decoder.EndReached() || decoder.CurrentFrameTime() > clip.ClipEnd;
        if (took && takes >= 1) {
            AddFrameToStore(store, options, clock.TakeDelay(), previous, current, false);
            previous = current;
        }
    }
    // Nothing was taken: the held picture is empty and no frame can be made of it.
    if (takes < 0)
        return TLegacyCollectResult::NothingTaken;
    BuildFrame(held, current, options.Geometry, watermark);
    AddFrameToStore(store, options, clock.FinalDelay(), previous, current, done);
    return TLegacyCollectResult::Collected;
}

bool ConvertLegacyClip(TVideoDecoder& decoder, IClipHost& host, const std::string& fileName,
                       const TLegacyClip& clip, const TLegacyGifOptions& options, const TWatermark& watermark,
                       TMultiImageView& store) {
    // A folder or disk that cannot take the file is reported now, not after the whole clip is decoded.
    TSafeFileWriter::CheckCanWrite(fileName);
    return RunSayingOutOfMemory([&] {
        if (CollectLegacyFrames(decoder, host, clip, options, watermark, store) !=
            TLegacyCollectResult::Collected)
            return false;
        host.UpdateProgress(false, TConversionStage::Compressing, 100, 0);
        store.MultiIO().SaveFramesToGIFFile(fileName);
        return true;
    });
}

} // namespace clipmint::legacy
