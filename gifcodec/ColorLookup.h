#pragma once
// Colour lookups: for one colour, the index of the palette entry to use and that entry's colour. The
// colour reduction pairs each palette with the lookup that suits it; the ditherers ask them per pixel.
// Every lookup answers an index below its EntryCount (0 and black when it has no entries).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Graphics.h"

namespace clipmint {

// The colour of a palette entry a lookup chose.
struct TLookupColor {
    uint8_t Red = 0, Green = 0, Blue = 0;
    friend bool operator==(const TLookupColor&, const TLookupColor&) = default;
};

class TColorLookup {
  public:
    explicit TColorLookup(int entryCount) : EntryCount(entryCount) {}
    virtual ~TColorLookup() = default;
    TColorLookup(const TColorLookup&) = delete;
    TColorLookup& operator=(const TColorLookup&) = delete;

    virtual uint8_t NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) = 0;

    // The number of entries the lookup can return.
    const int EntryCount;
};

// Entries of a palette of up to 256 colours, with a 32768-cell table (5 bits a channel) that
// remembers the entry found for the first colour met in each cell: the entries' own cells first,
// then the entry nearest by city-block distance.
class TFastColorLookup final : public TColorLookup {
  public:
    explicit TFastColorLookup(const TPalette& palette);
    uint8_t NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) override;

    static int CellOf(uint8_t red, uint8_t green, uint8_t blue) {
        return ((blue >> 3) << 10) | ((green >> 3) << 5) | (red >> 3);
    }

  private:
    std::vector<TPaletteEntry> entries_;
    std::vector<int16_t> cells_;
};

// The entry nearest by squared RGB distance, the lowest index on a tie (the rule the bitmaps use).
// At most the first 256 entries of the palette count, since an index is one byte.
class TSlowColorLookup final : public TColorLookup {
  public:
    explicit TSlowColorLookup(const TPalette& palette);
    uint8_t NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) override;

  private:
    TPalette entries_;
};

// The 216-colour cube of WebPalette216: six levels (0, 51, ..., 255) a channel, red outermost.
class TNetscapeColorLookup final : public TColorLookup {
  public:
    TNetscapeColorLookup() : TColorLookup(216) {}
    uint8_t NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) override;
};

// 256 greys: (77 red + 150 green + 29 blue) shr 8.
class TGrayScaleLookup final : public TColorLookup {
  public:
    TGrayScaleLookup() : TColorLookup(256) {}
    uint8_t NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) override;
};

// Black (0) or white (1) by the weighted sum 77 red + 150 green + 29 blue against 32512.
class TMonochromeLookup final : public TColorLookup {
  public:
    TMonochromeLookup() : TColorLookup(2) {}
    uint8_t NearestIndex(uint8_t red, uint8_t green, uint8_t blue, TLookupColor& chosen) override;
};

} // namespace clipmint
