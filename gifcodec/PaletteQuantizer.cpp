/*
 * Picks how one image's palette is made and then answers colour-to-index lookups for it. The
 * constructor tries, in order: the exact colours of a non-grey 24-bit image, the network or box
 * split for such an image with too many colours, a paletted image's own palette, a grey ramp, and
 * otherwise nothing. way_ records the choice, and IndexOfColor and MadeCount branch on it.
 * TColorIndexCache, built from a finished quantizer, adds the network's neighbour-aware search
 * when the network made the palette.
 */
#include "gifcodec/PaletteQuantizer.h"

#include "gifcodec/GifError.h"

#include <algorithm>
#include <unordered_set>

namespace clipmint {

namespace {

// Packs a colour into 24 bits, blue lowest: red 1, green 2, blue 3 give 0x010203.
constexpr uint32_t Key(TBGR c) {
    return static_cast<uint32_t>(c.b) | (static_cast<uint32_t>(c.g) << 8) |
           (static_cast<uint32_t>(c.r) << 16);
}

// QuantizerChoice: -1 automatic by N, 1 the box split, anything else the network.
int32_t EngineKindFor(int32_t choice, int n) {
    // With N = 64 the automatic choice is the box split; with N = 128 or more, the network.
    if (choice == -1)
        return n < 128 ? 1 : 0;
    return choice == 1 ? 1 : 0;
}

} // namespace

int FindExactColor(const std::vector<TBGR>& list, int32_t count, TBGR c) {
    // A negative count gives an empty search and -1.
    const int32_t limit = std::min<int32_t>(count, static_cast<int32_t>(list.size()));
    for (int32_t i = 0; i < limit; ++i) {
        const TBGR& e = list[static_cast<size_t>(i)];
        if (e.r == c.r && e.g == c.g && e.b == c.b)
            return i;
    }
    return -1;
}

std::optional<std::vector<TBGR>> CollectExactColors(const TImageBitmap& bitmap, int32_t& count,
                                                    TBGR* palette) {
    if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB)
        return std::nullopt;
    std::vector<TBGR> list;
    list.reserve(static_cast<size_t>(std::max(count, 0)));
    // A set of the colours found so far gives the same answer as searching the list, only faster.
    std::unordered_set<uint32_t> seen;
    seen.reserve(static_cast<size_t>(std::max(count, 0)) * 2);
    bool havePrevious = false;
    uint32_t previous = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            const TBGR c{p[0], p[1], p[2]};
            const uint32_t key = Key(c);
            // Skipping a pixel equal to the one before it (the last pixel of the row above, at a
            // row start) saves a hash lookup in flat areas.
            if (havePrevious && key == previous)
                continue;
            havePrevious = true;
            previous = key;
            if (seen.count(key) != 0)
                continue;
            // A new colour when count are already held means too many: returning here leaves the
            // palette untouched, since copying waits for the end; with count 0 the first pixel
            // ends the search.
            if (static_cast<int32_t>(list.size()) == count)
                return std::nullopt;
            list.push_back(c);
            seen.insert(key);
        }
    }
    std::copy(list.begin(), list.end(), palette);
    count = static_cast<int32_t>(list.size());
    return list;
}

TPaletteQuantizer::TPaletteQuantizer(const TImageBitmap& source, TBGR* palette, int unused, int n)
    : TPaletteQuantizer(source, palette, unused, n, ImagingGlobalSettings()) {}

TPaletteQuantizer::TPaletteQuantizer(const TImageBitmap& source, TBGR* palette, int /*unused*/, int n,
                                     const TImagingGlobalSettings& settings) {
    // N = 0 would divide by zero in the network, and more than 256 would run past the caller's palette.
    if (n < 1 || n > 256)
        RaiseGifError("Palette size must be from 1 to 256 colours");
    sourceBitmap_ = &source;
    paletteCount_ = n;
    exactCount_ = n;
    isGrey_ = source.IsGreyImage();

    if (!isGrey_ && source.PixelFormat() == TIEPixelFormat::ie24RGB) {
        exactColors_ = CollectExactColors(source, exactCount_, palette);
        if (exactColors_) {
            // Walking backwards leaves each key at its lowest position in the list.
            for (int i = static_cast<int>(exactColors_->size()) - 1; i >= 0; --i)
                exactIndex_[Key((*exactColors_)[static_cast<size_t>(i)])] = i;
            way_ = TQuantizerWay::qwExactColors;
            return;
        }
        engineKind_ = EngineKindFor(settings.QuantizerChoice, n);
        if (engineKind_ == 0) {
            neuralNet_ = CreateNeuralNet(source, palette, n, settings.NeuralNetQuality);
            way_ = TQuantizerWay::qwNeuralNet;
        } else {
            boxSplit_ = CreateBoxSplit(source, palette, n);
            way_ = TQuantizerWay::qwBoxSplit;
        }
        return;
    }
    // Reached only by a grey image or a format other than 24-bit, so a grey paletted image keeps
    // its own palette rather than a ramp.
    if (source.PixelFormat() == TIEPixelFormat::ie8p) {
        const int copy = std::min(n, source.PaletteLength());
        for (int i = 0; i < copy; ++i)
            palette[i] = source.PaletteEntry(i);
        way_ = TQuantizerWay::qwOwnPalette;
        return;
    }
    if (isGrey_) {
        for (int i = 0; i < n; ++i) {
            // 256 / N x i truncated, in exact integer arithmetic.
            const auto v = static_cast<uint8_t>(256 * i / n);
            palette[i] = TBGR{v, v, v};
        }
        way_ = TQuantizerWay::qwGreyRamp;
        return;
    }
    way_ = TQuantizerWay::qwUntouched;
}

int TPaletteQuantizer::MadeCount() const {
    switch (way_) {
    case TQuantizerWay::qwExactColors:
        return exactCount_;
    case TQuantizerWay::qwBoxSplit:
        return boxSplit_->boxCount;
    case TQuantizerWay::qwOwnPalette:
        return std::min(paletteCount_, sourceBitmap_->PaletteLength());
    case TQuantizerWay::qwUntouched:
        return 0;
    case TQuantizerWay::qwGreyRamp:
    case TQuantizerWay::qwNeuralNet:
        break;
    }
    return paletteCount_;
}

int TPaletteQuantizer::IndexOfColor(TBGR c) const {
    if (exactColors_) {
        const auto it = exactIndex_.find(Key(c));
        // Positions at or past exactCount_ count as absent.
        return it == exactIndex_.end() || it->second >= exactCount_ ? -1 : it->second;
    }
    // A paletted image keeps its own palette, so its lookups follow that palette even when it is grey.
    if (isGrey_ && way_ != TQuantizerWay::qwOwnPalette)
        return c.r * paletteCount_ / 256;
    if (neuralNet_ && engineKind_ == 0)
        return NeuralNetIndex(*neuralNet_, c);
    if (boxSplit_ && engineKind_ == 1)
        return BoxSplitIndex(*boxSplit_, c);
    if (sourceBitmap_->PixelFormat() == TIEPixelFormat::ie8p) {
        const int len = sourceBitmap_->PaletteLength();
        for (int i = 0; i < len; ++i)
            if (sourceBitmap_->PaletteEntry(i) == c)
                return i;
        // A colour missing from the source palette gets PaletteLength, one past its last entry.
        return len;
    }
    return 0;
}

TColorIndexCache::TColorIndexCache(const TPaletteQuantizer& quantizer)
    : quantizer_(quantizer), slots_(size_t{1} << kSlotBits) {
    if (quantizer.Way() == TQuantizerWay::qwNeuralNet && !quantizer.IsGrey() && quantizer.NeuralNetEngine() &&
        quantizer.EngineKind() == 0)
        network_.emplace(*quantizer.NeuralNetEngine());
}

} // namespace clipmint
