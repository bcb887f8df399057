// Rendering a frame: its palette, its bitmap (plain or dithered onto the web palette) with the
// transparency mask built alongside, and the geometry of drawing it scaled or tiled.
#include <cstring>

#include "gifcodec/ColorLookup.h"
#include "gifcodec/ColorReduction.h"
#include "gifcodec/Dib.h"
#include "gifcodec/Ditherer.h"
#include "gifcodec/GifError.h"
#include "gifcodec/GifFrame.h"
#include "gifcodec/GifImage.h"
#include "platform/core/Numeric.h"

namespace clipmint {

namespace {
// Frames larger than this start as 1-bit bitmaps, which only an empty frame keeps.
constexpr int64_t kLargeRenderPixels = 500000;
} // namespace

// Collects tile positions column by column: x is the outer loop, and y restarts from the top for
// each column. The sums are taken in 64 bits, so a large offset cannot wrap past the rectangle's
// edge. For example, a rectangle from Left 0 to Right 25 with left 0 and stepX 10 gives columns at
// 0, 10 and 20. A step of 0 or less yields only the first position on that axis.
std::vector<TTilePos> TileOrigins(const TRect& rect, int left, int top, int stepX, int stepY) {
    std::vector<TTilePos> origins;
    // A step of 0 (an image of no width or height) would never leave the rectangle.
    for (int64_t x = int64_t{rect.Left} + left; x < rect.Right; x += stepX) {
        for (int64_t y = int64_t{rect.Top} + top; y < rect.Bottom; y += stepY) {
            origins.push_back({static_cast<int>(x), static_cast<int>(y)});
            if (stepY <= 0)
                break;
        }
        if (stepX <= 0)
            break;
    }
    return origins;
}

// Takes the first palette that applies, in this order: the rendered bitmap's palette, the cached
// palette, the web palette when dithering, the local table's palette, and then the image's global
// palette. Only the web and local palettes are stored in cachedPalette_. The global one is fetched
// afresh on each call, so later changes to the global table show through.
TPalette TGIFSubImage::FramePalette() {
    if (cachedBitmap_ && !cachedBitmap_->Palette().empty())
        return cachedBitmap_->Palette();
    if (!cachedPalette_.empty())
        return cachedPalette_;
    TGIFImage* image = OwnerImage();
    if (image && image->WantsDither()) {
        cachedPalette_ = WebPalette216();
        return cachedPalette_;
    }
    if (localColorMap_->Count() > 0) {
        cachedPalette_ = localColorMap_->MakePalette();
        return cachedPalette_;
    }
    return image ? image->Palette() : TPalette{};
}

void TGIFSubImage::SetFramePalette(const TPalette& value) {
    if (value == cachedPalette_)
        return;
    // The bitmap is dropped only if one exists and its palette differs. Without a bitmap, the new
    // value is simply stored for the next render, and the image is not notified.
    const bool changed = cachedBitmap_ && value != cachedBitmap_->Palette();
    cachedPalette_ = value;
    if (!changed)
        return;
    DropCachedBitmap();
    if (TGIFImage* image = OwnerImage()) {
        image->PaletteModified = true;
        image->Changed(this);
    }
}

TBitmap* TGIFSubImage::RenderedFrame() {
    // An empty frame never gets a bitmap, so it returns nullptr here on every call.
    if (cachedBitmap_ || IsEmpty())
        return cachedBitmap_.get();
    TGIFImage* image = OwnerImage();
    if (image)
        image->Progress(this, TProgressStage::psStarting, 0, false, gifmsg::sProgressRendering);
    try {
        cachedBitmap_ = (image && image->WantsDither()) ? RenderDithered() : RenderPlain();
    } catch (...) {
        if (image)
            image->Progress(this, TProgressStage::psEnding, 0, image->PaletteModified,
                            gifmsg::sProgressRendering);
        throw;
    }
    if (image) {
        image->Progress(this, TProgressStage::psEnding, 100, image->PaletteModified,
                        gifmsg::sProgressRendering);
        if (image->PaletteModified)
            image->Changed(this);
    }
    return cachedBitmap_.get();
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderPlain() {
    return RenderFrame(false);
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderDithered() {
    return RenderFrame(true);
}

std::unique_ptr<TBitmap> TGIFSubImage::RenderFrame(bool dithered) {
    auto bitmap = std::make_unique<TBitmap>();
    const int width = FrameWidth(), height = FrameHeight();
    if (int64_t{width} * height > kLargeRenderPixels)
        bitmap->SetPixelFormat(TPixelFormat::pf1bit);
    const TPalette palette = FramePalette();
    if (IsEmpty()) {
        bitmap->SetSize(width, height);
        bitmap->SetPalette(palette);
        return bitmap;
    }
    TDIBWriter writer(*bitmap, TPixelFormat::pf8bit, width, height, &palette);

    // The mask is built only on the first render after DropMask, and only for a transparent frame
    // that has no mask yet. maskPending_ is cleared even when no mask is built, so later renders
    // do not retry.
    const bool buildMask = maskPending_ && HasTransparency() && !transparencyMask_;
    maskPending_ = false;
    std::vector<uint8_t> maskBits;
    const int maskRowBytes = TFrameMask::RowBytesFor(width);
    const int transparent = buildMask ? GraphicControl()->TransparentIndex() : -1;
    if (buildMask) {
        try {
            maskBits.assign(static_cast<size_t>(maskRowBytes) * static_cast<size_t>(height), 0);
        } catch (const std::bad_alloc&) {
            // Without room for the mask the frame is drawn opaque.
        }
    }
    const bool masking = !maskBits.empty();
    bool anyTransparent = false;
    auto setMaskBit = [&](int x, int row) {
        // Each mask row holds one bit per pixel, most significant bit first. For x = 10, the bit
        // lands in byte 1 of the row, as 0x80 >> 2 = 0x20.
        maskBits[static_cast<size_t>(row) * static_cast<size_t>(maskRowBytes) +
                 static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
        anyTransparent = true;
    };

    // An index beyond the colour table shows black, as the padded table of a written file does.
    TGIFColorMap& colors = EffectiveColorMap();
    const int colorCount = colors.Count();
    auto colorOf = [&](uint8_t index) { return index < colorCount ? colors.Entry(index) : TGIFColor{}; };

    std::unique_ptr<TNetscapeColorLookup> lookup;
    std::unique_ptr<TFloydSteinbergDitherer> ditherer;
    uint8_t fillIndex = 0;
    if (dithered) {
        lookup = std::make_unique<TNetscapeColorLookup>();
        ditherer = std::make_unique<TFloydSteinbergDitherer>(width, *lookup);
        if (masking) {
            // Deliberately one past the web-cube entry, as Clipmint always rendered it; the mask hides it.
            const TGIFColor c = colorOf(static_cast<uint8_t>(transparent));
            // The formula maps the transparent colour onto the 6-level web cube in steps of 51.
            // For example, pure red (255, 0, 0) gives 180 + 0 + 0 + 1 = 181.
            fillIndex =
                static_cast<uint8_t>(MulDiv(36, c.Red, 51) + MulDiv(6, c.Green, 51) + c.Blue / 51 + 1);
        }
    }

    TGIFImage* image = OwnerImage();
    for (int row = 0; row < height; ++row) {
        // Progress is reported every 32 rows as a percentage; row 64 of a 200-row frame reports
        // 32.
        if (row % 32 == 0 && image)
            image->Progress(this, TProgressStage::psRunning, static_cast<uint8_t>(MulDiv(row, 100, height)),
                            false, gifmsg::sProgressRendering);
        const uint8_t* src = FrameRow(row);
        uint8_t* out = writer.RowAddress(row);
        if (!dithered) {
            // Undithered output keeps the frame's own indices, which is why the bitmap was created
            // with the frame's palette.
            std::memcpy(out, src, static_cast<size_t>(width));
            if (masking)
                for (int x = 0; x < width; ++x)
                    if (src[x] == transparent)
                        setMaskBit(x, row);
            continue;
        }
        if (masking)
            std::memset(out, fillIndex, static_cast<size_t>(width));
        TFloydSteinbergDitherer& d = *ditherer;
        // The ditherer decides the direction of each row through Position and Step. The loop ends
        // only when Position leaves the row, so DitherPixel must advance Position just as the
        // transparent branch does by hand.
        while (d.Position >= 0 && d.Position < width) {
            const int x = d.Position;
            if (masking && src[x] == transparent) {
                setMaskBit(x, row);
                d.Position += d.Step;
            } else {
                const TGIFColor c = colorOf(src[x]);
                out[x] = d.DitherPixel(c.Red, c.Green, c.Blue);
            }
        }
        d.EndRow();
    }
    // A mask with no transparent bit set is discarded, so MaskAvailable reports false for a frame
    // that shows no transparent pixel.
    if (masking && anyTransparent)
        transparencyMask_ =
            std::make_unique<TFrameMask>(TFrameMask{width, height, maskRowBytes, std::move(maskBits)});
    writer.Finish();
    return bitmap;
}

void TGIFSubImage::DropMask() {
    transparencyMask_.reset();
    // Only rendering builds a mask, so this takes effect when the bitmap is next rendered.
    maskPending_ = true;
}

bool TGIFSubImage::MaskAvailable() {
    if (maskPending_ && HasTransparency()) {
        // The bitmap is thrown away and re-rendered because the mask can only come out of a
        // render.
        DropCachedBitmap();
        RenderedFrame();
    }
    return transparencyMask_ != nullptr;
}

TRect TGIFSubImage::ScaleFrameRect(const TRect& target) const {
    const TGIFImage* image = OwnerImage();
    // Without an owning image, the frame's own right and bottom edges serve as the screen size, so
    // the frame fills the target up to its right and bottom edges. With an image 100 wide, a frame
    // at left 25 and 50 wide maps onto target 0..200 as 50..150.
    const int w = image ? image->Width() : FrameLeft() + FrameWidth();
    const int h = image ? image->Height() : FrameTop() + FrameHeight();
    return {target.Left + MulDiv(FrameLeft(), target.Width(), w),
            target.Top + MulDiv(FrameTop(), target.Height(), h),
            target.Left + MulDiv(FrameLeft() + FrameWidth(), target.Width(), w),
            target.Top + MulDiv(FrameTop() + FrameHeight(), target.Height(), h)};
}

void TGIFSubImage::AssignTo(TBitmap& target) {
    const TBitmap* rendered = RenderedFrame();
    // An empty frame has no rendered bitmap, so the target receives a blank bitmap.
    target.Assign(rendered ? *rendered : TBitmap());
}

} // namespace clipmint
