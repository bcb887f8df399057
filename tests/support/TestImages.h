/*
 * Builds fixed test pictures from a seeded generator, so each seed reproduces the same pixels.
 * `MakePicture` draws from one `Lcg` per call in row-major pixel order, so changing a kind's
 * number of draws per pixel changes every pixel after it. `CityBlock` measures colour distance for
 * comparing results.
 */
#pragma once
// Deterministic test pictures for the imaging and quantizer suites: photo-like gradients with noise,
// flat areas, few colours and grey images.
#include "platform/imaging/ImageBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace testsupport {

// A small deterministic pseudo-random source (no global state, same numbers on every run).
class Lcg {
  public:
    explicit Lcg(uint32_t seed) : s_(seed) {}
    uint32_t Next() {
        // This is a 32-bit linear congruential step that wraps modulo 2^32. Only the upper 24 bits
        // are returned, because the low bits of such a generator repeat with short periods.
        s_ = s_ * 1664525u + 1013904223u;
        return s_ >> 8;
    }
    // For n > 0 this yields 0 through n-1 by modulo, which is slightly uneven when n does not
    // divide 2^24.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

  private:
    uint32_t s_;
};

inline uint8_t Clamp8(int v) {
    // For example, -5 becomes 0, 300 becomes 255, and 128 stays 128.
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

enum class Picture { PhotoLike, FlatAreas, FewColors, Grey, Saturated };

inline std::string PictureName(Picture p) {
    switch (p) {
    case Picture::PhotoLike:
        return "PhotoLike";
    case Picture::FlatAreas:
        return "FlatAreas";
    case Picture::FewColors:
        return "FewColors";
    case Picture::Grey:
        return "Grey";
    case Picture::Saturated:
        return "Saturated";
    }
    return "?";
}

// A 24-bit (or 32-bit) picture of the given kind.
inline clipmint::TImageBitmap MakePicture(Picture kind, int w, int h, uint32_t seed = 1,
                                          clipmint::TIEPixelFormat fmt = clipmint::TIEPixelFormat::ie24RGB) {
    using clipmint::TBGR;
    clipmint::TImageBitmap bmp;
    bmp.Allocate(w, h, fmt);
    Lcg rnd(seed);
    const TBGR few[5] = {{10, 200, 30}, {250, 250, 250}, {0, 0, 0}, {40, 90, 220}, {128, 64, 200}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TBGR c;
            switch (kind) {
            case Picture::PhotoLike: {
                // The noise lies in -12..12. The first two channels ramp across x and down y with
                // opposite noise signs, while the third follows x + y offset by 60.
                const int n = rnd.Below(25) - 12;
                c = TBGR{Clamp8(x * 255 / std::max(w - 1, 1) + n), Clamp8(y * 255 / std::max(h - 1, 1) - n),
                         Clamp8((x + y) * 128 / std::max(w + h - 2, 1) + 60 + n / 2)};
                break;
            }
            case Picture::FlatAreas: {
                // The picture splits into a 4-by-3 grid of cells numbered 0 to 11. For example,
                // with w = 8 the column is 5 * 4 / 8 = 2.
                const int cell = (x * 4 / std::max(w, 1)) + 4 * (y * 3 / std::max(h, 1));
                const int n = rnd.Below(5) - 2;
                c = TBGR{Clamp8(cell * 21 + n), Clamp8(255 - cell * 19), Clamp8((cell % 3) * 120 + n)};
                break;
            }
            case Picture::FewColors:
                // Diagonal stripes cycle through the five colours without drawing from the
                // generator.
                c = few[(x / 3 + y / 2) % 5];
                break;
            case Picture::Grey: {
                const auto v = Clamp8((x + y) * 255 / std::max(w + h - 2, 1) + rnd.Below(9) - 4);
                c = TBGR{v, v, v};
                break;
            }
            case Picture::Saturated: {
                // About one pixel in three is white, and the rest have the third channel at 255.
                const bool white = rnd.Below(3) == 0;
                c = white ? TBGR{255, 255, 255}
                          : TBGR{Clamp8(240 + rnd.Below(16)), Clamp8(rnd.Below(256)), 255};
                break;
            }
            }
            bmp.SetPixel(x, y, c);
        }
    return bmp;
}

inline int CityBlock(clipmint::TBGR a, clipmint::TBGR b) {
    // This is the sum of absolute channel differences, ranging from 0 to 765.
    return std::abs(a.b - b.b) + std::abs(a.g - b.g) + std::abs(a.r - b.r);
}

} // namespace testsupport
