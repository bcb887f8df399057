#pragma once
// The frame-level helpers of TGIFImage::OptimizeFrames: making pixels that did not change since the
// previous frame transparent, and cropping frames to their visible pixels.
#include <cstdint>

#include "gifcodec/GifFrame.h"

namespace clipmint {

// Pixels of frame that show the same colour as previous at the same screen position become
// transparent (through a new transparent entry when the frame has none yet).
void MaskUnchangedFrom(TGIFSubImage& frame, TGIFSubImage* previous);
// Cuts a transparent frame to the smallest rectangle holding its visible pixels; a frame that is
// transparent everywhere is reset to empty.
void CropToOpaque(TGIFSubImage& frame);
// The frame's table (its own, or the global one when it has none) has 1 to 255 entries.
bool HasRoomForTransparent(TGIFSubImage& frame);
// The index that frame's transparent pixels are to take; may append a black entry.
int ChooseTransparentIndex(TGIFSubImage& frame);
bool ContainsIndex(const uint8_t* pixels, uint8_t index, int64_t count);

} // namespace clipmint
