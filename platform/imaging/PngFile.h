#pragma once
// PNG pictures through libpng: reading with its limits set and every size checked before anything
// is allocated, and writing RGB or RGBA 8-bit.
#include "platform/imaging/ImageBitmap.h"

#include <cstdint>

namespace clipmint {

class TStream;

// Largest PNG picture read: width x height pixels (the side limit is kMaxImageSide).
inline constexpr int64_t kMaxPngPixels = int64_t{1} << 26;
// Largest ancillary chunk libpng may hold in memory while reading (text, profiles).
inline constexpr uint32_t kMaxPngChunkBytes = 8u << 20;

// True when the bytes begin with the PNG signature.
bool IsPngSignature(const uint8_t* data, size_t size);
// Reads a PNG picture from the stream's position into a 24-bit image, with an alpha plane when the
// file has alpha or a transparent colour. False for anything corrupt, truncated or too large; the
// image is then not touched.
bool LoadPngFromStream(TStream& stream, TImageBitmap& image);
// Writes the image as PNG: RGB 8-bit, or RGBA 8-bit when its alpha plane has a value below 255.
// Raises EWriteError when the stream does not take the data.
void SavePngToStream(const TImageBitmap& image, TStream& stream);

} // namespace clipmint
