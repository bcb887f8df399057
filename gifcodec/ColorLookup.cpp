/*
 * Maps a colour to an index and the colour at that index, with several strategies behind one call:
 * a cached nearest search over a palette, an uncached one, a six-level cube, a grey ramp and black
 * or white. Palette lookups keep at most the first 256 entries, so each index fits a byte; an
 * empty palette gives index 0 and a zeroed colour.
 */
#include "gifcodec/ColorLookup.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/Bitmap.h"

namespace clipmint {

namespace {
constexpr size_t kMaxLookupEntries = 256;
constexpr int kCellCount = 32768;
constexpr int kFarthest = 196608; // beyond any city-block distance between two colours

int EntriesOf(const TPalette& palette) {
    return static_cast<int>(std::min(palette.size(), kMaxLookupEntries));
}
} // namespace

// Each entry claims the cell of its own colour, and an earlier entry keeps a shared cell, so an
// exact palette colour can map to an earlier neighbour.
TFastColorLookup::TFastColorLookup(const TPalette& palette)
    : TColorLookup(EntriesOf(palette)), entries_(palette.begin(), palette.begin() + EntriesOf(palette)),
      cells_(kCellCount, -1) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        int16_t& cell =
            cells_[static_cast<size_t>(CellOf(entries_[i].peRed, entries_[i].peGreen, entries_[i].peBlue))];
        if (cell < 0)
            cell = static_cast<int16_t>(i);
    }
}

uint8_t TFastColorLookup::NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) {
    if (entries_.empty()) {
        chosen = {};
        return 0;
    }
    int16_t& cell = cells_[static_cast<size_t>(CellOf(red, green, blue))];
    // A cell is filled on first use with the entry nearest that first colour by city-block
    // distance, ties to the lower index; later colours in the cell reuse it without a search.
    if (cell < 0) {
        int best = 0, bestDistance = kFarthest;
        for (size_t i = 0; i < entries_.size(); ++i) {
            const int d = std::abs(red - entries_[i].peRed) + std::abs(green - entries_[i].peGreen) +
                          std::abs(blue - entries_[i].peBlue);
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
            }
        }
        cell = static_cast<int16_t>(best);
    }
    const TPaletteEntry& e = entries_[static_cast<size_t>(cell)];
    chosen = {e.peRed, e.peGreen, e.peBlue};
    return static_cast<uint8_t>(cell);
}

TSlowColorLookup::TSlowColorLookup(const TPalette& palette)
    : TColorLookup(EntriesOf(palette)), entries_(palette.begin(), palette.begin() + EntriesOf(palette)) {}

uint8_t TSlowColorLookup::NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) {
    if (entries_.empty()) {
        chosen = {};
        return 0;
    }
    const int i = NearestPaletteIndex(entries_, RGBColor(red, green, blue));
    const TPaletteEntry& e = entries_[static_cast<size_t>(i)];
    chosen = {e.peRed, e.peGreen, e.peBlue};
    return static_cast<uint8_t>(i);
}

uint8_t TNetscapeColorLookup::NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) {
    // Adding 3 before dividing by 51 gives one of six levels: red 200 gives 203 / 51 = 3, or 153;
    // the index runs from 0 to 215.
    const int r = (red + 3) / 51, g = (green + 3) / 51, b = (blue + 3) / 51;
    chosen = {static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g), static_cast<uint8_t>(51 * b)};
    return static_cast<uint8_t>(36 * r + 6 * g + b);
}

uint8_t TGrayScaleLookup::NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) {
    // The weights sum to 256, so white stays 255 and the grey level doubles as the index.
    const auto grey = static_cast<uint8_t>((77 * red + 150 * green + 29 * blue) >> 8);
    chosen = {grey, grey, grey};
    return grey;
}

uint8_t TMonochromeLookup::NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) {
    // 32512 is 127 · 256, so a weighted brightness above 127 picks white, index 1.
    if (77 * red + 150 * green + 29 * blue > 32512) {
        chosen = {255, 255, 255};
        return 1;
    }
    chosen = {};
    return 0;
}

} // namespace clipmint
