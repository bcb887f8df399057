/*
 * Maps a colour to the index of its nearest palette entry by squared RGB distance. The constructor
 * copies the palette sorted by green (stable, so equal greens keep palette order) and records, for
 * each green value, where its entries start. Find walks outwards from that point in both
 * directions and keeps each answer in a small direct-mapped cache keyed by the packed colour.
 */
#include "imageproc/NearestColor.h"

#include <algorithm>
#include <climits>

namespace clipmint {

namespace {
constexpr unsigned kCacheBits = 12;
// Keys use only the low 24 bits, so this marker never matches a colour.
constexpr uint32_t kEmptyKey = 0xFFFFFFFFu;
} // namespace

TNearestColor::TNearestColor(const TBGR* palette, int count)
    : cacheKeys_(size_t{1} << kCacheBits, kEmptyKey), cacheValues_(size_t{1} << kCacheBits, 0) {
    for (int i = 0; i < count; ++i)
        sorted_.push_back(TEntry{palette[i].g, palette[i].b, palette[i].r, i});
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const TEntry& a, const TEntry& b) { return a.g < b.g; });
    size_t pos = 0;
    for (int g = 0; g < 256; ++g) {
        while (pos < sorted_.size() && sorted_[pos].g < g)
            ++pos;
        // For example, greens 10, 20, 20 give firstAtGreen_[15] = 1, and every value past 20 gives
        // 3, the end.
        firstAtGreen_[static_cast<size_t>(g)] = static_cast<int>(pos);
    }
}

int TNearestColor::Find(TBGR c) {
    const uint32_t key =
        static_cast<uint32_t>(c.b) | (static_cast<uint32_t>(c.g) << 8) | (static_cast<uint32_t>(c.r) << 16);
    // The top kCacheBits bits of the product pick one of 4096 slots; a colliding colour overwrites
    // the slot.
    const size_t slot = (key * 2654435761u) >> (32 - kCacheBits);
    if (cacheKeys_[slot] == key)
        return cacheValues_[slot];

    int best = INT_MAX, bestIndex = INT_MAX;
    auto consider = [&](const TEntry& e, int dg) {
        const int db = e.b - c.b, dr = e.r - c.r;
        const int d = dg * dg + db * db + dr * dr;
        if (d < best || (d == best && e.index < bestIndex)) {
            best = d;
            bestIndex = e.index;
        }
    };
    const int n = static_cast<int>(sorted_.size());
    // Green alone bounds the distance, so each direction stops once green is too far off.
    for (int i = firstAtGreen_[c.g]; i < n; ++i) {
        const int dg = sorted_[static_cast<size_t>(i)].g - c.g;
        // Entries further this way only differ more in green. An equal square still goes on, so a
        // tie with a lower index can still win.
        if (dg * dg > best)
            break;
        consider(sorted_[static_cast<size_t>(i)], dg);
    }
    for (int i = firstAtGreen_[c.g] - 1; i >= 0; --i) {
        const int dg = sorted_[static_cast<size_t>(i)].g - c.g;
        if (dg * dg > best)
            break;
        consider(sorted_[static_cast<size_t>(i)], dg);
    }
    // Only an empty palette leaves this unset.
    if (bestIndex == INT_MAX)
        bestIndex = 0;
    cacheKeys_[slot] = key;
    cacheValues_[slot] = bestIndex;
    return bestIndex;
}

} // namespace clipmint
