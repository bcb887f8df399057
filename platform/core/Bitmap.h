#pragma once
// TBitmap: an in-memory bitmap of 1, 4, 8, 24 or 32 bits per pixel, rows from the top with a 4-byte
// aligned stride, packed 1- and 4-bit rows most significant bit first, an optional palette of up to
// 256 entries and a transparency flag with its colour.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Graphics.h"

namespace clipmint {

// The numbering follows the original class library, so that stored values keep their meaning.
enum class TPixelFormat : uint8_t {
    pfDevice = 0,
    pf1bit = 1,
    pf4bit = 2,
    pf8bit = 3,
    pf15bit = 4,
    pf16bit = 5,
    pf24bit = 6,
    pf32bit = 7,
    pfCustom = 8
};

// Bits per pixel of a supported format; 0 for the others.
int BitsPerPixelOf(TPixelFormat format);

// Bytes of one row: pixels * bits rounded up to whole `alignmentBits` units, as bytes.
int64_t AlignedRowBytes(int64_t pixels, int bitsPerPixel, int alignmentBits);

// Largest pixel block a bitmap may hold; larger sizes raise EOutOfRange before anything is allocated.
inline constexpr uint64_t kMaxBitmapBytes = uint64_t{1} << 30;

enum class TTransparentMode { tmAuto, tmFixed };

class TBitmap {
  public:
    TBitmap() = default;
    TBitmap(int width, int height, TPixelFormat format);
    TBitmap(const TBitmap&) = default;
    TBitmap& operator=(const TBitmap&) = default;
    TBitmap(TBitmap&&) noexcept = default;
    TBitmap& operator=(TBitmap&&) noexcept = default;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Resizes; the pixels that stay inside keep their values, new pixels are 0.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels in place. To an indexed format, colours map to the nearest entry of the
    // bitmap's palette when it fits the format, else of the format's default palette (see DefaultPalette).
    void SetPixelFormat(TPixelFormat format);
    int BitsPerPixel() const { return BitsPerPixelOf(format_); }
    int64_t Stride() const { return stride_; }

    // Row y from the top; EInvalidGraphicOperation "Scan line index out of range" outside the bitmap.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;

    const TPalette& Palette() const { return palette_; }
    // Sets the colour table (at most 256 entries, else EInvalidGraphicOperation); pixels keep their indexes.
    void SetPalette(const TPalette& palette);

    // The colour of a pixel: through the palette for indexed formats (black beyond its end).
    TColor Pixel(int x, int y) const;
    // Sets a pixel of a true-colour bitmap to a colour, or of an indexed one to the nearest entry.
    void SetPixel(int x, int y, TColor color);
    // The raw value of a pixel: the index in indexed formats, B | G << 8 | R << 16 (| A << 24) otherwise.
    uint32_t PixelValue(int x, int y) const;
    void SetPixelValue(int x, int y, uint32_t value);

    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }
    // tmAuto: the colour of the bottom-left pixel; tmFixed: the colour given to SetTransparentColor.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }
    // A 1-bit bitmap of the same size whose pixel is 1 where this bitmap has the transparent colour
    // and 0 elsewhere; palette black, white.
    TBitmap MaskBitmap() const;

    // Copies everything: size, format, pixels, palette and transparency.
    void Assign(const TBitmap& source) {
        if (&source != this)
            *this = source;
    }

    // The palette an indexed format uses when the bitmap has none that fits: black and white for
    // 1 bit, the 16 standard VGA colours for 4 bits, a 6x6x6 colour cube followed by 40 greys for 8 bits.
    static TPalette DefaultPalette(TPixelFormat format);

  private:
    void Allocate(int width, int height, TPixelFormat format, std::vector<uint8_t>& pixels,
                  int64_t& stride) const;

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pf24bit;
    int64_t stride_ = 0;
    std::vector<uint8_t> pixels_;
    TPalette palette_;
    bool transparent_ = false;
    TTransparentMode transparentMode_ = TTransparentMode::tmAuto;
    TColor transparentColor_ = clBlack;
};

// The index of the palette entry nearest to a colour (squared RGB distance, the lowest index on a tie).
int NearestPaletteIndex(const TPalette& palette, TColor color);

} // namespace clipmint
