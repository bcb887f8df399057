/*
 * Keeps a frame's pixels in one flat buffer holding kBytesPerPixel per pixel plus kTailBytes more,
 * with rows RowBytes() apart. SetSize checks the size with SizeFits before touching anything, so a
 * rejected size throws and leaves the bitmap as it was.
 */
#include "platform/core/FrameBitmap.h"

#include "platform/core/Exceptions.h"

#include <cstring>

namespace clipmint {

bool TFrameBitmap::SizeFits(int width, int height) {
    if (width < 0 || height < 0 || width > kMaxFrameSide || height > kMaxFrameSide)
        return false;
    return uint64_t(width) * uint64_t(height) * kBytesPerPixel <= kMaxFrameBytes;
}

void TFrameBitmap::SetSize(int width, int height) {
    if (!SizeFits(width, height))
        throw EOutOfRange("Picture size out of range");
    // Bytes already present keep their offsets, so after a width change the old pixels are not
    // re-laid as rows; added bytes are zero.
    pixels_.resize(size_t(width) * size_t(height) * kBytesPerPixel + kTailBytes);
    width_ = width;
    height_ = height;
}

void TFrameBitmap::FillBlack() {
    if (!pixels_.empty())
        std::memset(pixels_.data(), 0, pixels_.size());
}

uint8_t* TFrameBitmap::ScanLine(int y) {
    // Delegates to the const overload so the bounds check lives in one place.
    return const_cast<uint8_t*>(static_cast<const TFrameBitmap*>(this)->ScanLine(y));
}

const uint8_t* TFrameBitmap::ScanLine(int y) const {
    if (y < 0 || y >= height_)
        throw EInvalidGraphicOperation("Scan line index out of range");
    return pixels_.data() + size_t(y) * size_t(RowBytes());
}

} // namespace clipmint
