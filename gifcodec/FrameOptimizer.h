#pragma once
// The frame-level helpers of TGIFImage::OptimizeFrames: making pixels that did not change since the
// previous frame transparent, and cropping frames to their visible pixels.
#include <cstdint>
#include <utility>
#include <vector>

#include "gifcodec/GifFrame.h"

namespace clipmint {

// The entries of the global table that frames without a table of their own use as their transparent
// colour, each with the first frame (in list order) that uses it. A pass over many frames keeps one and
// notes each frame as it becomes transparent, so choosing a frame's transparent index does not look
// at every other frame again.
class TSharedTransparency {
  public:
    // Notes every frame of the image but `except`; nothing without an image.
    TSharedTransparency(const TGIFImage* image, const TGIFSubImage* except);
    // Notes the frame, at that place in the image's list, when it is transparent through the global table.
    void Note(const TGIFSubImage& frame, int position);
    // The entry that the first noted frame in list order uses and the frame does not show as a colour;
    // -1 when there is none.
    int FirstNotShownBy(const TGIFSubImage& frame) const;

  private:
    std::vector<std::pair<int, uint8_t>> firstUse_; // (position, index), by position; one per index
};

// Pixels of frame that show the same colour as previous at the same screen position become
// transparent (through a new transparent entry when the frame has none yet, chosen with the image's
// shared transparency). A pass over the frames notes every frame that became transparent in it.
void MaskUnchangedFrom(TGIFSubImage& frame, TGIFSubImage* previous, const TSharedTransparency& shared);
// Cuts a transparent frame to the smallest rectangle holding its visible pixels; a frame that is
// transparent everywhere is reset to empty.
void CropToOpaque(TGIFSubImage& frame);
// The frame's table (its own, or the global one when it has none) has 1 to 255 entries.
bool HasRoomForTransparent(TGIFSubImage& frame);
// The index that frame's transparent pixels are to take; may append a black entry.
int ChooseTransparentIndex(TGIFSubImage& frame, const TSharedTransparency& shared);
bool ContainsIndex(const uint8_t* pixels, uint8_t index, int64_t count);

} // namespace clipmint
