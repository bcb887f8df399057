/*
 * Storage and per-pixel access for TImageBitmap: packed top-down rows in a TPixelBytes buffer, an
 * optional width x height alpha plane, and a 256-entry palette that only 8-bit images use for
 * colour. Allocation checks sizes against the named limits before touching memory and swaps the
 * new buffer in only at the end, so a throw leaves the image as it was. ScanLine and AlphaScanLine
 * are the bounds-checked row accessors that Pixel, SetPixel, the alpha accessors and ConvertTo
 * build on. The allocator sends large buffers to AdviseLargePages on Linux.
 */
#include "platform/imaging/ImageBitmap.h"

#include "platform/core/CheckedMath.h"
#include "platform/core/Exceptions.h"

#include <algorithm>
#include <string>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace clipmint {

void AdviseLargePages(void* block, size_t bytes) noexcept {
#ifdef __linux__
    // kLargePage is 2 MiB, so blocks under 8 MiB get no advice.
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    if (bytes < 4 * kLargePage)
        return;
    // Only whole large pages inside the block: the advice covers no byte of a neighbouring block.
    const auto start = reinterpret_cast<uintptr_t>(block);
    // Example: a block at 0x300000 of 0x900000 bytes gives first 0x400000 and end 0xC00000, so 8
    // MiB is advised.
    const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE); // a refusal changes nothing
#else
    (void)block;
    (void)bytes;
#endif
}

// The return after the switch covers a value outside the enumerators.
int BytesPerPixel(TIEPixelFormat fmt) {
    switch (fmt) {
    case TIEPixelFormat::ie8p:
        return 1;
    case TIEPixelFormat::ie24RGB:
        return 3;
    case TIEPixelFormat::ie32RGB:
        return 4;
    }
    return 3;
}

void TImageBitmap::Allocate(int width, int height, TIEPixelFormat fmt) {
    AllocatePixels(width, height, fmt, true);
}

void TImageBitmap::AllocateForOverwrite(int width, int height, TIEPixelFormat fmt) {
    AllocatePixels(width, height, fmt, false);
}

void TImageBitmap::AllocatePixels(int width, int height, TIEPixelFormat fmt, bool fill) {
    if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide ||
        !FitsWithin(static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                    static_cast<uint64_t>(BytesPerPixel(fmt)), kMaxImageBytes))
        throw EOutOfRange("Image size " + std::to_string(width) + " x " + std::to_string(height) +
                          " is out of range");
    // A zero side collapses both sides to 0, so 5 x 0 becomes 0 x 0 and an empty image holds no
    // bytes.
    if (width == 0 || height == 0)
        width = height = 0;
    const size_t bytes =
        static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(BytesPerPixel(fmt));
    TPixelBytes pixels;
    if (fill)
        pixels.assign(bytes, 0);
    else
        pixels.resize(bytes); // unset: the caller writes every byte
    // The buffer is swapped in only after allocation has succeeded, so a bad_alloc leaves the old
    // image intact.
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
    format_ = fmt;
    // The old alpha plane is dropped because its size belonged to the old dimensions.
    alpha_.clear();
    palette_.fill(TBGR{});
}

void TImageBitmap::Adopt(int width, int height, TPixelBytes&& pixels, std::vector<uint8_t>&& alpha) {
    // Unlike Allocate, Adopt rejects a zero side, and the pixels must be exactly width*height*3
    // bytes: 4 x 2 needs 24.
    const bool fits =
        width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
        FitsWithin(static_cast<uint64_t>(width), static_cast<uint64_t>(height), 3, kMaxImageBytes);
    // count stays 0 when the checks fail, so the multiply never runs on unchecked sizes.
    const size_t count = fits ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    if (!fits || pixels.size() != count * 3 || (!alpha.empty() && alpha.size() != count))
        throw EOutOfRange("Image size " + std::to_string(width) + " x " + std::to_string(height) +
                          " does not match its pixels");
    pixels_ = std::move(pixels);
    alpha_ = std::move(alpha);
    width_ = width;
    height_ = height;
    format_ = TIEPixelFormat::ie24RGB;
    palette_.fill(TBGR{});
}

void TImageBitmap::Clear() {
    *this = TImageBitmap();
}

void TImageBitmap::CheckRow(int y) const {
    if (y < 0 || y >= height_)
        throw EInvalidGraphicOperation("Scan line index out of range");
}

void TImageBitmap::CheckPixel(int x, int y) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_)
        throw EInvalidGraphicOperation("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                       ") is outside the image");
}

uint8_t* TImageBitmap::ScanLine(int y) {
    CheckRow(y);
    // Rows are packed, so row y starts at y*RowBytes; the size_t casts keep the product out of int
    // range.
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(RowBytes());
}

const uint8_t* TImageBitmap::ScanLine(int y) const {
    CheckRow(y);
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(RowBytes());
}

TBGR TImageBitmap::Pixel(int x, int y) const {
    CheckPixel(x, y);
    const uint8_t* p = ScanLine(y);
    // A paletted pixel is one index byte, so x is not scaled by bytes per pixel before the palette
    // lookup.
    if (format_ == TIEPixelFormat::ie8p)
        return palette_[p[x]];
    p += static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel(format_));
    return TBGR{p[0], p[1], p[2]};
}

void TImageBitmap::SetPixel(int x, int y, TBGR c) {
    CheckPixel(x, y);
    uint8_t* p = ScanLine(y);
    if (format_ == TIEPixelFormat::ie8p) {
        // Only exact palette colours round-trip. Any other colour snaps to its nearest entry, so
        // Pixel may then return a different colour.
        p[x] = static_cast<uint8_t>(NearestPaletteIndex(palette_.data(), kPaletteLength, c));
        return;
    }
    p += static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel(format_));
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

void TImageBitmap::ConvertTo(TIEPixelFormat fmt) {
    if (fmt == format_)
        return;
    if (fmt == TIEPixelFormat::ie8p)
        throw EInvalidGraphicOperation("A true-colour image needs a palette to become 8-bit");
    TImageBitmap out;
    out.AllocateForOverwrite(width_, height_, fmt); // every byte of every pixel is written below
    const int outBpp = BytesPerPixel(fmt);
    for (int y = 0; y < height_; ++y) {
        uint8_t* d = out.ScanLine(y);
        // Reading through Pixel handles paletted and true-colour sources alike, with a bounds
        // check per pixel.
        for (int x = 0; x < width_; ++x, d += outBpp) {
            const TBGR c = Pixel(x, y);
            d[0] = c.b;
            d[1] = c.g;
            d[2] = c.r;
            // The spare byte of 32-bit output is set to 0, so no byte left unset by
            // AllocateForOverwrite survives.
            if (outBpp == 4)
                d[3] = 0;
        }
    }
    // The alpha plane carries over unchanged because width and height stay the same.
    out.alpha_ = std::move(alpha_);
    *this = std::move(out);
}

// A new plane is all 255, so adding one changes nothing visible.
void TImageBitmap::EnsureAlphaChannel() {
    if (alpha_.empty())
        alpha_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 255);
}

bool TImageBitmap::AlphaAllOpaque() const {
    // all_of on an empty plane is true, so an image without a plane counts as opaque.
    return std::all_of(alpha_.begin(), alpha_.end(), [](uint8_t a) { return a == 255; });
}

uint8_t* TImageBitmap::AlphaScanLine(int y) {
    CheckRow(y);
    if (alpha_.empty())
        throw EInvalidGraphicOperation("The image has no alpha plane");
    return alpha_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
}

const uint8_t* TImageBitmap::AlphaScanLine(int y) const {
    // The const overload reuses the checked non-const one and writes nothing through it.
    return const_cast<TImageBitmap*>(this)->AlphaScanLine(y);
}

uint8_t TImageBitmap::Alpha(int x, int y) const {
    CheckPixel(x, y);
    // Without a plane, every pixel reads as 255.
    return alpha_.empty() ? 255 : AlphaScanLine(y)[x];
}

void TImageBitmap::SetAlpha(int x, int y, uint8_t a) {
    CheckPixel(x, y);
    // The first SetAlpha creates a full plane, so writing 0 at one pixel leaves every other pixel
    // at 255.
    EnsureAlphaChannel();
    AlphaScanLine(y)[x] = a;
}

bool TImageBitmap::IsGreyImage() const {
    // A paletted image is judged on all 256 entries, even ones no pixel uses.
    if (format_ == TIEPixelFormat::ie8p)
        return std::all_of(palette_.begin(), palette_.end(), [](TBGR c) { return c.b == c.g && c.g == c.r; });
    const size_t bpp = static_cast<size_t>(BytesPerPixel(format_));
    // Stepping by bpp skips the spare byte of 32-bit pixels; only B, G and R are compared.
    for (size_t i = 0; i + bpp <= pixels_.size(); i += bpp)
        if (pixels_[i] != pixels_[i + 1] || pixels_[i + 1] != pixels_[i + 2])
            return false;
    return true;
}

int NearestPaletteIndex(const TBGR* palette, int count, TBGR c) {
    int best = 0;
    // 1 << 30 exceeds the largest distance, 3*255*255 = 195075, so entry 0 is taken first whenever
    // count > 0.
    int bestDist = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const int db = palette[i].b - c.b, dg = palette[i].g - c.g, dr = palette[i].r - c.r;
        const int d = db * db + dg * dg + dr * dr;
        // Strict < keeps the first of equal distances, and an exact match ends the scan early.
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

} // namespace clipmint
