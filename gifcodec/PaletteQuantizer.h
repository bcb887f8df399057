#pragma once
// TPaletteQuantizer chooses the colour table of one image: its exact colours when there are few
// enough, a grey ramp for grey images, a paletted image's own palette, or else the variance box split
// or the neural network; afterwards it maps any colour to an index into that table.
#include "gifcodec/BoxSplitQuantizer.h"
#include "gifcodec/NeuralNet.h"
#include "platform/imaging/ImageBitmap.h"
#include "platform/imaging/ImagingSettings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace clipmint {

// The ways a palette can be made, for callers and tests that want to know which one ran.
enum class TQuantizerWay { qwExactColors, qwGreyRamp, qwOwnPalette, qwBoxSplit, qwNeuralNet, qwUntouched };

class TPaletteQuantizer {
  public:
    // Fills up to n (1 to 256) entries of palette from index 0; entries it does not make keep what the
    // caller put there. `unused` influences nothing (callers pass differing values). The settings are
    // the global ones unless given.
    TPaletteQuantizer(const TImageBitmap& source, TBGR* palette, int unused, int n);
    TPaletteQuantizer(const TImageBitmap& source, TBGR* palette, int unused, int n,
                      const TImagingGlobalSettings& settings);
    TPaletteQuantizer(const TPaletteQuantizer&) = delete;
    TPaletteQuantizer& operator=(const TPaletteQuantizer&) = delete;

    // The palette index of a colour; -1 for a colour absent from an exact-colour palette.
    int IndexOfColor(TBGR c) const;

    TQuantizerWay Way() const { return way_; }
    // How many palette entries, from index 0, the construction wrote.
    int MadeCount() const;
    bool IsGrey() const { return isGrey_; }
    int32_t PaletteCount() const { return paletteCount_; }
    int32_t ExactCount() const { return exactCount_; }
    int32_t EngineKind() const { return engineKind_; }
    const TNeuralNet* NeuralNetEngine() const { return neuralNet_.get(); }
    const TBoxSplitQuantizer* BoxSplitEngine() const { return boxSplit_.get(); }

  private:
    int32_t engineKind_ = 0; // 0 neural network, 1 variance box split; meaningful with an engine
    std::unique_ptr<TNeuralNet> neuralNet_;
    std::unique_ptr<TBoxSplitQuantizer> boxSplit_;
    bool isGrey_ = false;
    std::optional<std::vector<TBGR>> exactColors_;
    std::unordered_map<uint32_t, int> exactIndex_; // colour -> first position in exactColors_
    int32_t paletteCount_ = 0;
    int32_t exactCount_ = 0;
    const TImageBitmap* sourceBitmap_ = nullptr;
    TQuantizerWay way_ = TQuantizerWay::qwUntouched;
};

// Maps the pixels of one picture through a quantizer, remembering the indexes it gave: a picture
// repeats its colours (flat areas, neighbours), and a remembered index skips the quantizer's search.
// Gives exactly the quantizer's indexes. One per picture and thread; the quantizer must outlive it.
class TColorIndexCache {
  public:
    explicit TColorIndexCache(const TPaletteQuantizer& quantizer);

    int IndexOfColor(TBGR c) {
        const uint32_t key = kFilled | c.b | (uint32_t{c.g} << 8) | (uint32_t{c.r} << 16);
        TSlot& slot = slots_[(key * 2654435761u) >> (32 - kSlotBits)];
        if (slot.key != key) {
            slot.key = key;
            slot.index = network_ ? network_->Index(c) : quantizer_.IndexOfColor(c);
        }
        return slot.index;
    }

  private:
    static constexpr int kSlotBits = 15;
    static constexpr uint32_t kFilled = uint32_t{1} << 24;
    struct TSlot {
        uint32_t key = 0; // the colour with kFilled set; 0 for an empty slot
        int32_t index = 0;
    };
    const TPaletteQuantizer& quantizer_;
    std::optional<TNeuralNetLookup> network_; // the network's faster search, when the network maps
    std::vector<TSlot> slots_;
};

// The distinct colours of a 24-bit image in first-seen order when there are at most count of them:
// palette entries 0 to found - 1 receive them and count becomes found. Otherwise (or for another
// format) nothing, and the palette is not touched.
std::optional<std::vector<TBGR>> CollectExactColors(const TImageBitmap& bitmap, int32_t& count,
                                                    TBGR* palette);
// Position of the first of the first count entries equal to c, -1 when none is.
int FindExactColor(const std::vector<TBGR>& list, int32_t count, TBGR c);

} // namespace clipmint
