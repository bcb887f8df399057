// Rectangle copy, fill, alpha blending and export to the platform bitmap.
#include "platform/imaging/ImageBitmap.h"

#include "platform/core/Bitmap.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Numeric.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace clipmint {

void TImageBitmap::CopyRectFrom(const TImageBitmap& source, int left, int top, int right, int bottom) {
    // The sizes are worked out in 64 bits so extreme corners cannot overflow int. right = left - 1
    // gives a zero-wide result rather than an error.
    const int64_t w = int64_t{right} - left + 1, h = int64_t{bottom} - top + 1;
    if (w < 0 || h < 0 || w > kMaxImageSide || h > kMaxImageSide)
        throw EOutOfRange("Rectangle (" + std::to_string(left) + ", " + std::to_string(top) + ") - (" +
                          std::to_string(right) + ", " + std::to_string(bottom) + ") is out of range");
    TImageBitmap out;
    // Allocate zero-fills, so the part outside the overlap is black, or index 0 for paletted
    // images.
    out.Allocate(static_cast<int>(w), static_cast<int>(h), source.format_);
    out.palette_ = source.palette_;
    // With a source plane, the output plane starts at 255, so uncovered pixels are opaque.
    if (source.HasAlphaChannel())
        out.EnsureAlphaChannel();
    // x0..x1 is the overlap in source columns. Example: left -3 and right 4 on a 5-wide source
    // give x0 0 and x1 5, written from output column 3.
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t{right} + 1, source.width_));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t{bottom} + 1, source.height_));
    if (x1 > x0 && y1 > y0) {
        const size_t bpp = static_cast<size_t>(BytesPerPixel(source.format_));
        for (int y = y0; y < y1; ++y) {
            // y - top always falls inside the output because y0 >= top and y1 <= bottom + 1.
            std::memcpy(out.ScanLine(y - top) + static_cast<size_t>(x0 - left) * bpp,
                        source.ScanLine(y) + static_cast<size_t>(x0) * bpp,
                        static_cast<size_t>(x1 - x0) * bpp);
            if (source.HasAlphaChannel())
                std::memcpy(out.AlphaScanLine(y - top) + (x0 - left), source.AlphaScanLine(y) + x0,
                            static_cast<size_t>(x1 - x0));
        }
    }
    *this = std::move(out);
}

void TImageBitmap::FillArea(int x1, int y1, int x2, int y2, TBGR color) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    // Clamping comes first, so any coordinates are accepted; a rectangle that is reversed or lies
    // outside fills nothing.
    x2 = std::min(x2, width_ - 1);
    y2 = std::min(y2, height_ - 1);
    if (x1 > x2 || y1 > y2)
        return;
    const int bpp = BytesPerPixel(format_);
    // The index is found once for the whole fill, so a paletted image gets the nearest entry, not
    // color itself.
    const uint8_t index =
        format_ == TIEPixelFormat::ie8p
            ? static_cast<uint8_t>(NearestPaletteIndex(palette_.data(), kPaletteLength, color))
            : 0;
    for (int y = y1; y <= y2; ++y) {
        uint8_t* p = ScanLine(y) + static_cast<size_t>(x1) * static_cast<size_t>(bpp);
        for (int x = x1; x <= x2; ++x, p += bpp) {
            if (format_ == TIEPixelFormat::ie8p) {
                *p = index;
                continue;
            }
            // A 32-bit pixel's spare byte keeps its value.
            p[0] = color.b;
            p[1] = color.g;
            p[2] = color.r;
        }
    }
}

void TImageBitmap::BlendOnto(TImageBitmap& target, int x, int y) const {
    // The overlap of this image placed at (x, y) with the target, in this image's coordinates.
    const int64_t sx0l = std::max<int64_t>(0, -int64_t{x}), sy0l = std::max<int64_t>(0, -int64_t{y});
    // 64-bit arithmetic keeps target.width_ - x and -x from overflowing for extreme offsets.
    const int64_t sx1l = std::min<int64_t>(width_, int64_t{target.width_} - x);
    const int64_t sy1l = std::min<int64_t>(height_, int64_t{target.height_} - y);
    if (sx1l <= sx0l || sy1l <= sy0l)
        return;
    const int sx0 = static_cast<int>(sx0l), sy0 = static_cast<int>(sy0l);
    const int sx1 = static_cast<int>(sx1l), sy1 = static_cast<int>(sy1l);
    // With no plane or an all-255 plane the blend is a plain copy, and AlphaScanLine, which raises
    // without a plane, is never called.
    const bool opaque = AlphaAllOpaque();
    // The in-place byte path needs true colour on both sides; otherwise pixels go through the
    // palette.
    const bool direct = format_ != TIEPixelFormat::ie8p && target.format_ != TIEPixelFormat::ie8p;
    const int sbpp = BytesPerPixel(format_), tbpp = BytesPerPixel(target.format_);
    for (int sy = sy0; sy < sy1; ++sy) {
        const uint8_t* alpha = opaque ? nullptr : AlphaScanLine(sy);
        if (!direct) {
            // Paletted images on either side go through their colours.
            for (int sx = sx0; sx < sx1; ++sx) {
                const TBGR s = Pixel(sx, sy);
                TBGR t = target.Pixel(sx + x, sy + y);
                if (alpha) {
                    const int a = alpha[sx];
                    // Example: a = 128, s = 200, t = 0 gives 25600 shifted right by 8, which is
                    // 100. Even a = 255 stops one short: s 255 over t 0 gives 254.
                    t = TBGR{static_cast<uint8_t>(t.b + Sar(a * (s.b - t.b), 8)),
                             static_cast<uint8_t>(t.g + Sar(a * (s.g - t.g), 8)),
                             static_cast<uint8_t>(t.r + Sar(a * (s.r - t.r), 8))};
                } else {
                    t = s;
                }
                // On a paletted target the blended colour snaps to the nearest palette entry.
                target.SetPixel(sx + x, sy + y, t);
            }
            continue;
        }
        const uint8_t* s = ScanLine(sy) + static_cast<size_t>(sx0) * static_cast<size_t>(sbpp);
        uint8_t* t = target.ScanLine(sy + y) + static_cast<size_t>(sx0 + x) * static_cast<size_t>(tbpp);
        for (int sx = sx0; sx < sx1; ++sx, s += sbpp, t += tbpp) {
            if (!alpha) {
                // Only three bytes are copied, so a 32-bit target keeps its own spare byte.
                t[0] = s[0];
                t[1] = s[1];
                t[2] = s[2];
                continue;
            }
            const int a = alpha[sx];
            for (int c = 0; c < 3; ++c)
                t[c] = static_cast<uint8_t>(t[c] + Sar(a * (s[c] - t[c]), 8));
        }
    }
}

void TImageBitmap::ExportBitmap(TBitmap& target) const {
    const TPixelFormat fmt = format_ == TIEPixelFormat::ie8p      ? TPixelFormat::pf8bit
                             : format_ == TIEPixelFormat::ie32RGB ? TPixelFormat::pf32bit
                                                                  : TPixelFormat::pf24bit;
    TBitmap out(width_, height_, fmt);
    if (format_ == TIEPixelFormat::ie8p) {
        // Each entry is built in R, G, B order plus a 0 byte, the reverse of TBGR's layout.
        TPalette pal(kPaletteLength);
        for (int i = 0; i < kPaletteLength; ++i)
            pal[static_cast<size_t>(i)] =
                TPaletteEntry{palette_[static_cast<size_t>(i)].r, palette_[static_cast<size_t>(i)].g,
                              palette_[static_cast<size_t>(i)].b, 0};
        out.SetPalette(pal);
    }
    // Copying row by row through each side's ScanLine avoids assuming both buffers share one
    // stride.
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.ScanLine(y), ScanLine(y), static_cast<size_t>(RowBytes()));
    // The bitmap is built locally and moved in last, so target is untouched if anything above
    // throws.
    target = std::move(out);
}

} // namespace clipmint
