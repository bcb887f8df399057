// The fast linear filter. Enlarging (and keeping a side's size) interpolates linearly between the two
// nearest source pixel centres; shrinking widens the triangle to cover every source pixel that falls
// under an output pixel, so a reduction averages instead of sampling (which would alias). The filter
// is separable: each output row first blends its source rows into one row (only the columns that the
// output window needs), then blends along that row. Weights are 14-bit fixed point summing exactly to
// one, so the inner loops are integer multiply-adds only.
#include "platform/imaging/ImageBitmap.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace clipmint {

namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kOne = 1 << kWeightBits;
// The row blend keeps 6 bits below the byte, so the second pass rounds only once.
constexpr int kRowShift = kWeightBits - 6;
constexpr int kOutShift = kWeightBits + 6;

// The taps of output positions [from, from + count) along one side: output k blends the source
// pixels first[k] .. first[k] + len[k] - 1 with weights[offset[k] ..], which sum to kOne.
struct TAxisTaps {
    std::vector<int32_t> first;
    std::vector<int32_t> len;
    std::vector<int32_t> offset;
    std::vector<int32_t> weights;
    int32_t lo = 0; // smallest and largest source pixel used
    int32_t hi = 0;
};

void AddTwoPointTap(TAxisTaps& t, int64_t srcN, int64_t dstN, int64_t i) {
    // The centre of output pixel i lies at source coordinate (i + 0.5) x srcN / dstN - 0.5, clamped to
    // the picture.
    int64_t pos = (2 * i + 1) * srcN * kOne / (2 * dstN) - kOne / 2;
    pos = std::max<int64_t>(pos, 0);
    int64_t i0 = pos >> kWeightBits;
    int64_t w = pos & (kOne - 1);
    if (i0 >= srcN - 1) {
        i0 = srcN - 1;
        w = 0;
    }
    t.first.push_back(static_cast<int32_t>(i0));
    t.offset.push_back(static_cast<int32_t>(t.weights.size()));
    t.weights.push_back(static_cast<int32_t>(kOne - w));
    if (w != 0) {
        t.weights.push_back(static_cast<int32_t>(w));
        t.len.push_back(2);
    } else {
        t.len.push_back(1);
    }
}

// A triangle of half-width srcN / dstN source pixels around the output pixel's centre, cut at the
// picture's edges and normalised there.
void AddTriangleTap(TAxisTaps& t, int64_t srcN, int64_t dstN, int64_t i) {
    const double scale = static_cast<double>(srcN) / static_cast<double>(dstN);
    const double centre = (static_cast<double>(i) + 0.5) * scale - 0.5;
    const int64_t a = std::max<int64_t>(static_cast<int64_t>(std::floor(centre - scale)) + 1, 0);
    const int64_t b = std::min<int64_t>(static_cast<int64_t>(std::ceil(centre + scale)) - 1, srcN - 1);
    double sum = 0;
    const size_t start = t.weights.size();
    std::vector<double> raw;
    for (int64_t j = a; j <= b; ++j) {
        const double w = std::max(0.0, 1.0 - std::abs(static_cast<double>(j) - centre) / scale);
        raw.push_back(w);
        sum += w;
    }
    // Rounded along the running sum, so that the weights sum to exactly one and none is negative.
    double running = 0;
    int32_t given = 0;
    for (size_t k = 0; k < raw.size(); ++k) {
        running += raw[k] / sum * kOne;
        const auto upTo =
            k + 1 == raw.size() ? kOne : std::min(kOne, static_cast<int32_t>(std::lround(running)));
        t.weights.push_back(upTo - given);
        given = upTo;
    }
    t.first.push_back(static_cast<int32_t>(a));
    t.len.push_back(static_cast<int32_t>(b - a + 1));
    t.offset.push_back(static_cast<int32_t>(start));
}

TAxisTaps Taps(int64_t srcN, int64_t dstN, int64_t from, int64_t count) {
    TAxisTaps t;
    t.first.reserve(static_cast<size_t>(count));
    t.len.reserve(static_cast<size_t>(count));
    t.offset.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
        if (dstN >= srcN)
            AddTwoPointTap(t, srcN, dstN, from + k);
        else
            AddTriangleTap(t, srcN, dstN, from + k);
    }
    t.lo = *std::min_element(t.first.begin(), t.first.end());
    t.hi = 0;
    for (size_t k = 0; k < t.first.size(); ++k)
        t.hi = std::max(t.hi, t.first[k] + t.len[k] - 1);
    return t;
}

// Blends one row of C-channel pixels (values with 6 extra bits) along the x taps into bytes.
template <int C> void BlendRow(const uint16_t* row, const TAxisTaps& xs, uint8_t* d) {
    constexpr int32_t kHalf = 1 << (kOutShift - 1);
    const size_t cols = xs.first.size();
    for (size_t k = 0; k < cols; ++k) {
        const uint16_t* s = row + static_cast<size_t>(xs.first[k] - xs.lo) * C;
        const int32_t* w = xs.weights.data() + xs.offset[k];
        const int32_t n = xs.len[k];
        int32_t acc[C] = {};
        for (int32_t j = 0; j < n; ++j, s += C)
            for (int c = 0; c < C; ++c)
                acc[c] += s[c] * w[j];
        for (int c = 0; c < C; ++c)
            d[c] = static_cast<uint8_t>((acc[c] + kHalf) >> kOutShift);
        d += C;
    }
}

// The row blend's steps, apart so that the compiler sees no aliasing and vectorises them.
// Both factors fit 16 bits (a weight is at most kOne), which the compiler multiplies 8 at a time.
void FirstRowTap(int32_t* __restrict acc, const uint8_t* __restrict s, int16_t w, size_t n) {
    for (size_t b = 0; b < n; ++b)
        acc[b] = static_cast<int32_t>(static_cast<int16_t>(s[b])) * w;
}

void NextRowTap(int32_t* __restrict acc, const uint8_t* __restrict s, int16_t w, size_t n) {
    for (size_t b = 0; b < n; ++b)
        acc[b] += static_cast<int32_t>(static_cast<int16_t>(s[b])) * w;
}

void FinishRow(uint16_t* __restrict row, const int32_t* __restrict acc, size_t n) {
    constexpr int32_t kRowHalf = 1 << (kRowShift - 1);
    for (size_t b = 0; b < n; ++b)
        row[b] = static_cast<uint16_t>((acc[b] + kRowHalf) >> kRowShift);
}

void CopyRow(uint16_t* __restrict row, const uint8_t* __restrict s, size_t n) {
    for (size_t b = 0; b < n; ++b)
        row[b] = static_cast<uint16_t>(s[b] << 6);
}

void ResamplePlane(const uint8_t* src, int srcW, int srcH, int channels, int64_t scaledW, int64_t scaledH,
                   int64_t x0, int64_t y0, int64_t cols, int64_t rows, uint8_t* dst, size_t dstStride) {
    if (scaledW == srcW && scaledH == srcH) {
        // At the picture's own size every output pixel sits on a source pixel with the whole weight.
        const size_t bpp = static_cast<size_t>(channels);
        for (int64_t k = 0; k < rows; ++k)
            std::memcpy(
                dst + static_cast<size_t>(k) * dstStride,
                src +
                    (static_cast<size_t>(y0 + k) * static_cast<size_t>(srcW) + static_cast<size_t>(x0)) * bpp,
                static_cast<size_t>(cols) * bpp);
        return;
    }
    const TAxisTaps xs = Taps(srcW, scaledW, x0, cols);
    const TAxisTaps ys = Taps(srcH, scaledH, y0, rows);
    const size_t srcStride = static_cast<size_t>(srcW) * static_cast<size_t>(channels);
    // Only the source columns that the window's taps reach are blended down the rows.
    const size_t spanBegin = static_cast<size_t>(xs.lo) * static_cast<size_t>(channels);
    const size_t span = static_cast<size_t>(xs.hi - xs.lo + 1) * static_cast<size_t>(channels);
    std::vector<int32_t> acc(span);
    std::vector<uint16_t> row(span);
    for (size_t k = 0; k < ys.first.size(); ++k) {
        const int32_t* w = ys.weights.data() + ys.offset[k];
        const uint8_t* s = src + static_cast<size_t>(ys.first[k]) * srcStride + spanBegin;
        if (ys.len[k] == 1) {
            CopyRow(row.data(), s, span);
        } else {
            FirstRowTap(acc.data(), s, static_cast<int16_t>(w[0]), span);
            for (int32_t j = 1; j < ys.len[k]; ++j)
                NextRowTap(acc.data(), s + static_cast<size_t>(j) * srcStride, static_cast<int16_t>(w[j]),
                           span);
            FinishRow(row.data(), acc.data(), span);
        }
        uint8_t* d = dst + k * dstStride;
        switch (channels) {
        case 1:
            BlendRow<1>(row.data(), xs, d);
            break;
        case 3:
            BlendRow<3>(row.data(), xs, d);
            break;
        default:
            BlendRow<4>(row.data(), xs, d);
            break;
        }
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
    // The part of the window that lies on the scaled picture; the rest stays black. When that part is
    // the whole window, the resampling below writes every channel of every pixel of every row, so the
    // pixels are not blackened first (an image that fails halfway is dropped with `out`).
    const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(left + width, scaledW),
                  y1 = std::min<int64_t>(top + height, scaledH);
    const bool onPicture = x1 > x0 && y1 > y0 && !src->IsEmpty();
    TImageBitmap out;
    if (onPicture && x0 == left && y0 == top && x1 == left + width && y1 == top + height)
        out.AllocateForOverwrite(width, height, src->format_);
    else
        out.Allocate(width, height, src->format_);
    if (src->HasAlphaChannel())
        out.EnsureAlphaChannel();
    if (onPicture) {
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
