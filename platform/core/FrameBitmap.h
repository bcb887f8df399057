#pragma once
// TFrameBitmap: a decoded video picture as 32-bit pixels, bytes blue, green, red, alpha; rows counted
// from the top and packed without padding, the first starting on a 64-byte boundary, with room after the
// last row for vector code that writes whole blocks of pixels.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace clipmint {

// Largest picture side and byte size a frame bitmap takes; checked before anything is allocated.
inline constexpr int kMaxFrameSide = 32768;
inline constexpr uint64_t kMaxFrameBytes = uint64_t{1} << 30;

// Allocates from a start aligned to kAlignment bytes: the most FFmpeg's vector code asks of the buffers
// it writes (AVX-512).
template <class T> struct TFrameAllocator {
    static constexpr size_t kAlignment = 64;
    using value_type = T;
    TFrameAllocator() = default;
    template <class U> TFrameAllocator(const TFrameAllocator<U>&) {}
    T* allocate(size_t n) {
        return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{kAlignment}));
    }
    void deallocate(T* p, size_t) { ::operator delete (p, std::align_val_t{kAlignment}); }
    template <class U> bool operator==(const TFrameAllocator<U>&) const { return true; }
};

class TFrameBitmap {
  public:
    static constexpr int kBytesPerPixel = 4;
    // Bytes kept after the last row. A converter's vector code writes whole blocks of pixels, past the
    // end of a row and so past the last one; this is the most room FFmpeg leaves after the rows of its
    // own pictures (four paddings of the largest alignment it asks for, 64 bytes).
    static constexpr size_t kTailBytes = 4 * TFrameAllocator<uint8_t>::kAlignment;

    // True when width x height fits the limits above (0 x 0 included).
    static bool SizeFits(int width, int height);

    // Becomes width x height (contents unspecified). Raises EOutOfRange beyond the limits or for a
    // negative size.
    void SetSize(int width, int height);
    // Every byte 0 (black, alpha 0).
    void FillBlack();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    int RowBytes() const { return width_ * kBytesPerPixel; }

    // Row y counted from the top; raises EInvalidGraphicOperation for a row outside the picture.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;
    uint8_t* Bits() { return pixels_.data(); }
    const uint8_t* Bits() const { return pixels_.data(); }
    // The bytes that may be written from Bits(): the rows and the room after them.
    size_t BlockBytes() const { return pixels_.size(); }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t, TFrameAllocator<uint8_t>> pixels_;
};

} // namespace clipmint
