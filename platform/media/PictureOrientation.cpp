#include "platform/media/PictureOrientation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace clipmint {

TPictureOrientation OrientationOfDisplayMatrix(const int32_t m[9]) {
    // A picture point (x, y) shows at (a x + c y, b x + d y), y counted downwards.
    const int64_t a = m[0], b = m[1], c = m[3], d = m[4];
    const int64_t big = std::max({std::llabs(a), std::llabs(b), std::llabs(c), std::llabs(d)});
    // Entries this much smaller than the largest count as zero: rounding in the file's fixed point.
    const int64_t zero = big / 64;
    const auto isZero = [zero](int64_t v) { return std::llabs(v) <= zero; };
    TPictureOrientation o;
    if (big == 0)
        return o;
    if (isZero(b) && isZero(c) && !isZero(a) && !isZero(d)) {
        o.MirrorX = a < 0;
        o.MirrorY = d < 0;
    } else if (isZero(a) && isZero(d) && !isZero(b) && !isZero(c)) {
        o.Transpose = true;
        o.MirrorX = c < 0;
        o.MirrorY = b < 0;
    }
    return o;
}

namespace {

// Pixels moved as whole 32-bit values; memcpy keeps the byte buffers' types honest.
inline uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

} // namespace

void Reorient(const TFrameBitmap& source, TPictureOrientation o, TFrameBitmap& target) {
    const int sw = source.Width(), sh = source.Height();
    const int w = o.UprightWidth(sw, sh), h = o.UprightHeight(sw, sh);
    target.SetSize(w, h);
    if (target.IsEmpty())
        return;
    constexpr int kBpp = TFrameBitmap::kBytesPerPixel;
    if (!o.Transpose) {
        for (int y = 0; y < h; ++y) {
            const uint8_t* s = source.ScanLine(o.MirrorY ? h - 1 - y : y);
            uint8_t* t = target.ScanLine(y);
            if (!o.MirrorX) {
                std::memcpy(t, s, size_t(w) * kBpp);
                continue;
            }
            for (int x = 0; x < w; ++x)
                Store(t + size_t(x) * kBpp, Load(s + size_t(w - 1 - x) * kBpp));
        }
        return;
    }
    // Upright (u, v) comes from source (x, y) = (v', u') with the mirrors applied to u', v'. Worked in
    // tiles so that both pictures are read and written a few cache lines at a time.
    constexpr int kTile = 32;
    const uint8_t* src = source.Bits();
    uint8_t* dst = target.Bits();
    const size_t srcRow = size_t(source.RowBytes());
    const size_t dstRow = size_t(target.RowBytes());
    for (int v0 = 0; v0 < h; v0 += kTile) {
        const int v1 = std::min(h, v0 + kTile);
        for (int u0 = 0; u0 < w; u0 += kTile) {
            const int u1 = std::min(w, u0 + kTile);
            for (int v = v0; v < v1; ++v) {
                const int sx = o.MirrorY ? h - 1 - v : v;
                uint8_t* t = dst + size_t(v) * dstRow;
                for (int u = u0; u < u1; ++u) {
                    const int sy = o.MirrorX ? w - 1 - u : u;
                    Store(t + size_t(u) * kBpp, Load(src + size_t(sy) * srcRow + size_t(sx) * kBpp));
                }
            }
        }
    }
}

} // namespace clipmint
