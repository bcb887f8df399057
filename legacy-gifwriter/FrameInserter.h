#pragma once
// The frame inserter: adds one frame to a GIF that already lies in a stream, at the image position
// GifPosition, by walking the GIF block by block into memory and writing the result back.
#include <cstdint>

#include "legacy-gifwriter/IOParams.h"
#include "platform/core/Stream.h"
#include "platform/imaging/ImageBitmap.h"

namespace clipmint::legacy {

// Reads the GIF from the stream's position to its end and writes it back, version "89a", with the
// new frame (graphic control extension, image with a local table) in front of the graphic control
// extension of image GifPosition, or after image GifPosition - 1, or before the trailer. Returns the
// number of images afterwards, or 0 when nothing was done: the abort flag set on entry, a stream that
// is not a GIF, or an image whose data run past the end (the stream is then left as it was and the
// abort flag set). A short write-back raises EWriteError; a global table past the end EReadError.
int InsertGIFFrame(TStream& stream, const TImageBitmap& bitmap, TIOParams& params,
                   const TWriteProgress& progress);

} // namespace clipmint::legacy
