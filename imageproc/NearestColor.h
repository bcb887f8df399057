#pragma once
// Finds the palette entry nearest to a colour by squared RGB distance (the lowest index among equals),
// searching outwards from the colour's green in a green-sorted copy of the palette and remembering
// recent answers.
#include "platform/imaging/ImageBitmap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace clipmint {

class TNearestColor {
  public:
    TNearestColor(const TBGR* palette, int count);
    int Find(TBGR c);

  private:
    struct TEntry {
        int g, b, r, index;
    };
    std::vector<TEntry> sorted_;
    std::array<int, 256> firstAtGreen_{}; // first sorted position whose green is at least the value
    std::vector<uint32_t> cacheKeys_;
    std::vector<int> cacheValues_;
};

} // namespace clipmint
