#pragma once
// True-colour reduction: QuantizeBitmap turns a bitmap of more than 8 bits per pixel into an 8-bit
// paletted bitmap by a palette method (a fixed palette, an octree palette made from the picture, or
// a palette the caller gives) and a ditherer. Also the fixed palettes and the octree palette makers.
#include <cstdint>
#include <memory>

#include "gifcodec/Dib.h"
#include "platform/core/Bitmap.h"

namespace clipmint {

// Pictures with more pixels than this start as 1-bit results, which only a result that stays empty
// keeps (unknown dither kinds).
inline constexpr int64_t kLargeQuantizePixels = 500000;
// The octree palette's colour bits: 2^depth colours, at most the 256 a palette holds.
inline constexpr int32_t kMinQuantizeDepth = 1;
inline constexpr int32_t kMaxQuantizeDepth = 8;

// The 20 reserved colours of a desktop palette: the 16 VGA colours in the classic order, split in two
// halves of ten around four pastels (money green, sky blue, cream, medium grey).
inline constexpr int kSystemPaletteSize = 20;
inline constexpr TPaletteEntry kSystemPalette20[kSystemPaletteSize] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};
// The halftone palette: the first ten system colours, the 216-colour cube of WebPalette216, 20 greys
// between the cube's levels ((k × 255 + 10) div 21 for k = 1 to 20), the last ten system colours.
inline constexpr int kHalftonePaletteSize = 256;
inline constexpr int kHalftoneGreys = 20;

TPalette SystemDefaultPalette();
TPalette ScreenHalftonePalette();
TPalette WebPalette216();
TPalette GreyPalette256();
TPalette GreyPalette4();
TPalette BlackWhitePalette();

// An octree palette of n entries (black where the octree made no colour) from the reader's 24-bit
// rows; with system colours, 256 entries whose first and last ten are the system colours and whose
// 236 between come from the octree.
TPalette CreateOctreePalette(TDIB& reader, int n, int treeDepth, bool withSystemColors);
// The same for a bitmap, which is converted to 24 bits per pixel in place.
TPalette OctreePaletteFromBitmap(TBitmap& bitmap, int n, int treeDepth, bool withSystemColors);

// A new bitmap: for plTrueColor a 24-bit copy of the source; otherwise an 8-bit bitmap of the source's
// size whose 256-entry colour table starts with the method's palette (black after it). Unknown
// methods or dither kinds, and plGiven without a palette, give an empty bitmap. A depth outside 1 to 8
// is held to that range. The source itself is not changed.
std::unique_ptr<TBitmap> QuantizeBitmap(const TBitmap& source, uint8_t paletteMethod, uint8_t ditherKind,
                                        int32_t quantizeDepth, const TPalette* givenPalette);

} // namespace clipmint
