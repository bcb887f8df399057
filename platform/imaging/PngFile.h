#pragma once
// PNG pictures through libpng: reading with its limits set and every size checked before anything
// is allocated, and writing RGB or RGBA 8-bit.
#include "platform/imaging/ImageBitmap.h"

#include <cstddef>
#include <cstdint>

namespace clipmint {

class TStream;

// Largest PNG picture read: width x height pixels (the side limit is kMaxImageSide).
inline constexpr int64_t kMaxPngPixels = int64_t{1} << 26;
// Largest chunk other than image data in a PNG file read (text, palettes, profiles); a file with a
// longer one is refused before libpng sees it.
inline constexpr uint32_t kMaxPngChunkBytes = 8u << 20;
// Largest PNG file read: a file is read into memory whole.
inline constexpr int64_t kMaxPngFileBytes = int64_t{1} << 28;

// True when the bytes begin with the PNG signature.
bool IsPngSignature(const uint8_t* data, size_t size);
// Reads a PNG picture held in memory into a 24-bit image, with an alpha plane when the file has alpha
// or a transparent colour. False for anything corrupt, truncated or too large (a side beyond maxSide
// too); the image is then not touched. Every chunk is checked against the data and the limits before
// libpng reads it; the rows go straight into the image's storage as they are decoded, so memory
// follows the data that arrive, not the size a header declares.
bool LoadPngFromMemory(const uint8_t* data, size_t size, TImageBitmap& image, int maxSide = kMaxImageSide);
// The same from the stream's position (at most kMaxPngFileBytes of it); on success the stream stands
// just after the file's last chunk, on failure where it was.
bool LoadPngFromStream(TStream& stream, TImageBitmap& image);
// Writes the image as PNG: RGB 8-bit, or RGBA 8-bit when its alpha plane has a value below 255,
// compressed for speed (the fastest deflate level, each row with the Sub filter). Raises EWriteError
// when the stream does not take the data.
void SavePngToStream(const TImageBitmap& image, TStream& stream);

} // namespace clipmint
