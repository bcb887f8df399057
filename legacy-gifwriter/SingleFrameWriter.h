#pragma once
// The first-frame writer: one bitmap as a complete GIF89a file of one frame (header, logical screen,
// global colour table, graphic control extension, image, comment extension, trailer), the frame every
// later one is added to.
#include <cstdint>

#include "legacy-gifwriter/FrameEncoding.h"
#include "legacy-gifwriter/IOParams.h"
#include "platform/core/Stream.h"
#include "platform/imaging/ImageBitmap.h"

namespace clipmint::legacy {

// Writes from the stream's position. A short write sets the progress record's abort flag; the writer
// stops at its next checkpoint. Nothing is written when the flag is set on entry, and nothing when the
// frame cannot be written (ELegacyGIFError: no encoder, a size or position beyond 65535).
void WriteSingleFrameGIF(TStream& stream, const TImageBitmap& bitmap, TIOParams& params,
                         const TWriteProgress& progress);

// How the multi-frame save lays out its first frame around what follows it.
struct TFirstFrameLayout {
    bool stampVersion = false; // bytes 3 to 5 become "89a"
    bool loopBlock = false;    // the loop block with count 0 follows the global table
    bool tail = true;          // the comment extension and the trailer end the frame
};
// WriteSingleFrameGIF with a layout; true when the frame was written whole.
bool WriteFirstFrame(TStream& stream, const TImageBitmap& bitmap, TIOParams& params,
                     const TWriteProgress& progress, const TFirstFrameLayout& layout);

// The comment extension (one data sub-block per comment of up to 255 characters, longer ones cut into
// several, empty ones left out) and the trailer.
void PutGifTail(TBlockSink& out, const TIOParams& params);

} // namespace clipmint::legacy
