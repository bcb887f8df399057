#pragma once
// Colour reduction of working images: the operations that need both the image and the palette
// quantizer, so they live above both.
#include "platform/imaging/ImageBitmap.h"

namespace clipmint {

// Dither modes of QuantizeColors.
inline constexpr int kDitherNone = 0;
inline constexpr int kDitherFloydSteinberg = 2;

// Works in place on the bitmap it is bound to; the bitmap stays the caller's.
class TImageProc {
  public:
    TImageProc() = default;
    void BindBitmap(TImageBitmap* bitmap) { bitmap_ = bitmap; }
    TImageBitmap* Bitmap() const { return bitmap_; }

    // Reduces the bound bitmap to colours (1 to 256) with a palette from TPaletteQuantizer.
    // kDitherFloydSteinberg: each pixel takes the nearest palette entry by squared RGB distance with
    // Floyd-Steinberg error diffusion, and the bitmap becomes 8-bit paletted. kDitherNone: each pixel
    // takes its quantizer palette colour and the bitmap stays (or becomes) 24-bit.
    void QuantizeColors(int colors, int ditherMode);

  private:
    TImageBitmap* bitmap_ = nullptr;
};

// A 24- or 32-bit bitmap becomes 8-bit paletted: a 256-colour palette from TPaletteQuantizer (entries
// it does not make stay black) and each pixel the quantizer's index for its colour, without error
// diffusion. A paletted bitmap stays as it is.
void SetPaletted8(TImageBitmap& bitmap);

} // namespace clipmint
