#pragma once
// The legacy writer's image-data encoder: the classic hashed LZW compressor of GIF encoders (5003
// slots with a secondary probe, codes up to 12 bits, a clear code when the code space is full),
// codes packed least significant bit first into data sub-blocks of 254 bytes.
#include <cstdint>

#include "platform/core/Stream.h"

namespace clipmint::legacy {

// Writes the code size byte (bits per pixel, at least 2), the codes in data sub-blocks and the 0x00
// terminator. pixels holds width x height indexes, rows from the top; every index must fit the code
// size (EOutOfRange otherwise, before anything is written). The stream's writes are not checked.
void EncodeGIFLZW(TStream& stream, int32_t height, int32_t width, bool interlaced, const uint8_t* pixels,
                  int32_t bitsPerPixel);

// Bytes of one data sub-block the encoder writes (not the 255 GIF allows).
inline constexpr int kLegacyPacketSize = 254;

} // namespace clipmint::legacy
