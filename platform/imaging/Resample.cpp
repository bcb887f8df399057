// The fast linear filter: bilinear interpolation on pixel centres with 11-bit fixed-point weights, so
// the inner loop is integer multiply-adds only.
#include "platform/imaging/ImageBitmap.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Numeric.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace clipmint {

namespace {

constexpr int kWeightBits = 11;
constexpr int32_t kOne = 1 << kWeightBits;

// One output coordinate: the two source samples (already multiplied by the pixel size) and the
// weight of the second in 1/2048.
struct TTap {
    int32_t off0;
    int32_t off1;
    int32_t w;
};

// Taps for output positions [from, from + count) of a srcN -> dstN resampling. The centre of output
// pixel i lies at source coordinate (i + 0.5) x srcN / dstN - 0.5, clamped to the picture.
std::vector<TTap> Taps(int64_t srcN, int64_t dstN, int64_t from, int64_t count, int stride) {
    std::vector<TTap> taps(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
        const int64_t i = from + k;
        int64_t pos = (2 * i + 1) * srcN * kOne / (2 * dstN) - kOne / 2;
        pos = std::max<int64_t>(pos, 0);
        int64_t i0 = pos >> kWeightBits;
        int64_t w = pos & (kOne - 1);
        if (i0 >= srcN - 1) {
            i0 = srcN - 1;
            w = 0;
        }
        const int64_t i1 = std::min(i0 + 1, srcN - 1);
        taps[static_cast<size_t>(k)] = TTap{static_cast<int32_t>(i0 * stride),
                                            static_cast<int32_t>(i1 * stride), static_cast<int32_t>(w)};
    }
    return taps;
}

template <int C>
void ResampleBlock(const uint8_t* src, size_t srcStride, const std::vector<TTap>& xs,
                   const std::vector<TTap>& ys, uint8_t* dst, size_t dstStride) {
    constexpr int32_t kHalf = 1 << (2 * kWeightBits - 1);
    for (const TTap& ty : ys) {
        const uint8_t* rowA = src + static_cast<size_t>(ty.off0) * srcStride;
        const uint8_t* rowB = src + static_cast<size_t>(ty.off1) * srcStride;
        const int32_t fy = ty.w, gy = kOne - ty.w;
        uint8_t* d = dst;
        for (const TTap& tx : xs) {
            const uint8_t* a0 = rowA + tx.off0;
            const uint8_t* a1 = rowA + tx.off1;
            const uint8_t* b0 = rowB + tx.off0;
            const uint8_t* b1 = rowB + tx.off1;
            const int32_t fx = tx.w, gx = kOne - tx.w;
            for (int c = 0; c < C; ++c) {
                const int32_t top = a0[c] * gx + a1[c] * fx;
                const int32_t bottom = b0[c] * gx + b1[c] * fx;
                d[c] = static_cast<uint8_t>((top * gy + bottom * fy + kHalf) >> (2 * kWeightBits));
            }
            d += C;
        }
        dst += dstStride;
    }
}

void ResamplePlane(const uint8_t* src, int srcW, int srcH, int channels, int64_t scaledW, int64_t scaledH,
                   int64_t x0, int64_t y0, int64_t cols, int64_t rows, uint8_t* dst, size_t dstStride) {
    const auto xs = Taps(srcW, scaledW, x0, cols, channels);
    const auto ys = Taps(srcH, scaledH, y0, rows, 1);
    const size_t srcStride = static_cast<size_t>(srcW) * static_cast<size_t>(channels);
    switch (channels) {
    case 1:
        ResampleBlock<1>(src, srcStride, xs, ys, dst, dstStride);
        break;
    case 3:
        ResampleBlock<3>(src, srcStride, xs, ys, dst, dstStride);
        break;
    default:
        ResampleBlock<4>(src, srcStride, xs, ys, dst, dstStride);
        break;
    }
}

int64_t ScaledSide(int side, double factor) {
    const int64_t v = Round(static_cast<double>(side) * factor);
    if (!std::isfinite(factor) || v < 0 || v > kMaxScaledSide)
        throw EOutOfRange("Scale factor " + std::to_string(factor) + " gives an image size out of range");
    return v;
}

} // namespace

void TImageBitmap::ScaleTo(int width, int height, TResampleFilter) {
    if (IsEmpty() || (width == width_ && height == height_))
        return;
    TImageBitmap out;
    out.ScaleWindowFromScaled(*this, width, height, 0, 0, width, height);
    *this = std::move(out);
}

void TImageBitmap::ScaleBy(TResampleFilter filter, double factor) {
    if (IsEmpty())
        return;
    const int64_t w = ScaledSide(width_, factor), h = ScaledSide(height_, factor);
    if (w > kMaxImageSide || h > kMaxImageSide)
        throw EOutOfRange("Scaled image size is out of range");
    ScaleTo(static_cast<int>(w), static_cast<int>(h), filter);
}

void TImageBitmap::ScaleWindowFrom(const TImageBitmap& source, double factor, int left, int top, int width,
                                   int height) {
    const int64_t sw = source.IsEmpty() ? 0 : ScaledSide(source.width_, factor);
    const int64_t sh = source.IsEmpty() ? 0 : ScaledSide(source.height_, factor);
    ScaleWindowFromScaled(source, sw, sh, left, top, width, height);
}

void TImageBitmap::ScaleWindowFromScaled(const TImageBitmap& source, int64_t scaledW, int64_t scaledH,
                                         int64_t left, int64_t top, int width, int height) {
    const TImageBitmap* src = &source;
    TImageBitmap trueColour;
    if (source.format_ == TIEPixelFormat::ie8p) {
        trueColour = source;
        trueColour.ConvertTo(TIEPixelFormat::ie24RGB);
        src = &trueColour;
    }
    TImageBitmap out;
    out.Allocate(width, height, src->format_);
    if (src->HasAlphaChannel())
        out.EnsureAlphaChannel();
    // The part of the window that lies on the scaled picture; the rest stays black.
    const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(left + out.width_, scaledW),
                  y1 = std::min<int64_t>(top + out.height_, scaledH);
    if (x1 > x0 && y1 > y0 && !src->IsEmpty()) {
        const int bpp = BytesPerPixel(src->format_);
        const size_t dx = static_cast<size_t>(x0 - left), dy = static_cast<size_t>(y0 - top);
        ResamplePlane(
            src->pixels_.data(), src->width_, src->height_, bpp, scaledW, scaledH, x0, y0, x1 - x0, y1 - y0,
            out.pixels_.data() + dy * static_cast<size_t>(out.RowBytes()) + dx * static_cast<size_t>(bpp),
            static_cast<size_t>(out.RowBytes()));
        if (src->HasAlphaChannel())
            ResamplePlane(src->alpha_.data(), src->width_, src->height_, 1, scaledW, scaledH, x0, y0, x1 - x0,
                          y1 - y0, out.alpha_.data() + dy * static_cast<size_t>(out.width_) + dx,
                          static_cast<size_t>(out.width_));
    }
    *this = std::move(out);
}

} // namespace clipmint
