/*
 * Reduces a bitmap's colours in two ways. QuantizeColors checks its arguments, makes the bitmap
 * 24-bit and builds a palette with TPaletteQuantizer. It then either repaints each pixel in its
 * palette colour or dithers into a new 8-bit paletted bitmap. SetPaletted8 maps each pixel
 * straight to the quantizer's index. PalettedLike gives both paletted paths their target, with the
 * source's alpha copied in.
 */
#include "imageproc/ImageProc.h"

#include "gifcodec/PaletteQuantizer.h"
#include "imageproc/NearestColor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Numeric.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace clipmint {

namespace {

// The quantizer makes palettes from 24-bit pixels; a 32-bit or paletted bitmap is worked on as the
// same colours in 24 bits (a 32-bit one given as it is would get no palette at all).
void MakeTrueColour24(TImageBitmap& bmp) {
    if (bmp.PixelFormat() != TIEPixelFormat::ie24RGB)
        bmp.ConvertTo(TIEPixelFormat::ie24RGB);
}

// A paletted image of the source's size holding the given palette and the source's alpha plane. Its
// indexes are unset: the caller writes every one before the image is kept.
TImageBitmap PalettedLike(const TImageBitmap& source, const std::array<TBGR, 256>& palette) {
    TImageBitmap out;
    out.AllocateForOverwrite(source.Width(), source.Height(), TIEPixelFormat::ie8p);
    for (int i = 0; i < 256; ++i)
        out.SetPaletteEntry(i, palette[static_cast<size_t>(i)]);
    if (source.HasAlphaChannel()) {
        out.EnsureAlphaChannel();
        for (int y = 0; y < source.Height(); ++y)
            std::memcpy(out.AlphaScanLine(y), source.AlphaScanLine(y), static_cast<size_t>(source.Width()));
    }
    return out;
}

// Pixels are visited row by row, left to right. Each one adds the error carried to it, is clamped
// to 0..255 and takes the nearest palette entry. Its remaining error then goes 7/16 to the right,
// 3/16 below-left, 5/16 below and 1/16 below-right.
void FloydSteinberg(const TImageBitmap& src, const std::array<TBGR, 256>& palette, int count,
                    TImageBitmap& out) {
    TNearestColor nearest(palette.data(), count);
    const int w = src.Width();
    // Errors in sixteenths, per channel, with one spare pixel at either end of the row.
    std::vector<int32_t> cur(static_cast<size_t>(w + 2) * 3, 0), next(cur.size(), 0);
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* s = src.ScanLine(y);
        uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < w; ++x, s += 3) {
            // The offset of one spare pixel lets x-1 at x=0 and x+1 at x=w-1 land in the spare
            // cells rather than outside the rows; those cells are never read.
            const size_t e = static_cast<size_t>(x + 1) * 3;
            int v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(s[c] + Sar(cur[e + static_cast<size_t>(c)] + 8, 4), 0, 255);
            const int index = nearest.Find(
                TBGR{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2])});
            d[x] = static_cast<uint8_t>(index);
            const TBGR p = palette[static_cast<size_t>(index)];
            const int err[3] = {v[0] - p.b, v[1] - p.g, v[2] - p.r};
            for (size_t c = 0; c < 3; ++c) {
                cur[e + 3 + c] += err[c] * 7;
                next[e - 3 + c] += err[c] * 3;
                next[e + c] += err[c] * 5;
                next[e + 3 + c] += err[c];
            }
        }
        // The next row's errors become current, and the old row is cleared to collect the row
        // after.
        cur.swap(next);
        std::fill(next.begin(), next.end(), 0);
    }
}

} // namespace

void TImageProc::QuantizeColors(int colors, int ditherMode) {
    if (!bitmap_)
        throw EInvalidGraphicOperation("No bitmap is bound to the image processor");
    if (ditherMode != kDitherNone && ditherMode != kDitherFloydSteinberg)
        throw EInvalidGraphicOperation("Unsupported dither mode " + std::to_string(ditherMode));
    if (colors < 1 || colors > 256)
        throw EOutOfRange("Colour count must be from 1 to 256");
    TImageBitmap& bmp = *bitmap_;
    // Conversion happens in place even for kDitherNone, so the caller's bitmap ends up 24-bit.
    MakeTrueColour24(bmp);
    std::array<TBGR, 256> palette{};
    // An empty bitmap gets no palette. With dithering it still becomes paletted, with every entry
    // black.
    if (bmp.IsEmpty()) {
        if (ditherMode == kDitherFloydSteinberg)
            bmp = PalettedLike(bmp, palette);
        return;
    }
    const TPaletteQuantizer quantizer(bmp, palette.data(), colors - 1, colors);
    if (ditherMode == kDitherNone) {
        TColorIndexCache indexes(quantizer);
        for (int y = 0; y < bmp.Height(); ++y) {
            uint8_t* p = bmp.ScanLine(y);
            for (int x = 0; x < bmp.Width(); ++x, p += 3) {
                const int i = indexes.IndexOfColor(TBGR{p[0], p[1], p[2]});
                // An index outside 0..colors-1 leaves the pixel as it was.
                if (i < 0 || i >= colors)
                    continue;
                const TBGR c = palette[static_cast<size_t>(i)];
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
        }
        return;
    }
    TImageBitmap out = PalettedLike(bmp, palette);
    // MadeCount can be 0. Raising it to 1 keeps the nearest search on at least entry 0.
    FloydSteinberg(bmp, palette, std::max(quantizer.MadeCount(), 1), out);
    bmp = std::move(out);
}

void SetPaletted8(TImageBitmap& bitmap) {
    // An already paletted bitmap keeps its palette and indexes.
    if (bitmap.PixelFormat() == TIEPixelFormat::ie8p)
        return;
    MakeTrueColour24(bitmap);
    std::array<TBGR, 256> palette{};
    if (bitmap.IsEmpty()) {
        bitmap = PalettedLike(bitmap, palette);
        return;
    }
    // The quantizer's palette can use up to all 256 entries.
    const TPaletteQuantizer quantizer(bitmap, palette.data(), 255, 256);
    TColorIndexCache indexes(quantizer);
    TImageBitmap out = PalettedLike(bitmap, palette);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* s = bitmap.ScanLine(y);
        uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, s += 3)
            d[x] = static_cast<uint8_t>(std::clamp(indexes.IndexOfColor(TBGR{s[0], s[1], s[2]}), 0, 255));
    }
    bitmap = std::move(out);
}

} // namespace clipmint
