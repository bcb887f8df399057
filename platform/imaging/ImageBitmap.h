#pragma once
// TImageBitmap: the working image every frame is scaled, cropped, blended and reduced on. Rows are
// counted from the top and packed without padding; an optional 8-bit alpha plane rides along.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace clipmint {

// A colour record of the imaging code: blue, green, red, the layout of a 24-bit pixel.
struct TBGR {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    friend constexpr bool operator==(const TBGR&, const TBGR&) = default;
};
static_assert(sizeof(TBGR) == 3);

// Resampling filters: a linear filter on pixel centres, interpolating between the two nearest source
// pixels when enlarging and averaging every source pixel an output pixel covers (a triangle) when
// shrinking.
enum class TResampleFilter { rfFastLinear };

class TBitmap;

// Asks the system to back the block with large pages where it can (Linux: transparent huge pages). A
// picture of hundreds of megabytes is otherwise first touched one 4 kB page at a time, and those page
// faults cost more than writing the pixels. Nothing for a block of a few megabytes.
void AdviseLargePages(void* block, size_t bytes) noexcept;

// The allocator of pixel storage: an element made without a value is left unset instead of zeroed, so
// that an image can be allocated for a writer that sets every byte without a fill that is overwritten
// at once; a large block is backed by large pages. Everything else is std::allocator's; a resize with a
// value, an assign or a copy sets every byte as usual.
template <typename T> struct TNoFillAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = TNoFillAllocator<U>; };
    TNoFillAllocator() = default;
    template <typename U> TNoFillAllocator(const TNoFillAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        T* p = std::allocator<T>::allocate(n);
        AdviseLargePages(p, n * sizeof(T));
        return p;
    }
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... A> void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
// An image's pixel bytes.
using TPixelBytes = std::vector<uint8_t, TNoFillAllocator<uint8_t>>;

enum class TIEPixelFormat {
    ie8p,    // 8-bit indexes into a 256-entry B,G,R palette
    ie24RGB, // B,G,R
    ie32RGB, // B,G,R and a spare byte
};

// Bytes one pixel takes in the given format.
int BytesPerPixel(TIEPixelFormat fmt);

// Named limits for every image size, checked before anything is allocated.
inline constexpr int kMaxImageSide = 65535;
inline constexpr uint64_t kMaxImageBytes = uint64_t{1} << 30;
// A picture that is scaled only to cut a window out of it is never held whole, so it may be larger.
inline constexpr int64_t kMaxScaledSide = int64_t{1} << 20;

class TImageBitmap {
  public:
    static constexpr int kPaletteLength = 256;

    TImageBitmap() = default; // empty: 0 x 0, 24-bit, no alpha plane
    TImageBitmap(const TImageBitmap&) = default;
    TImageBitmap& operator=(const TImageBitmap&) = default;
    TImageBitmap(TImageBitmap&&) noexcept = default;
    TImageBitmap& operator=(TImageBitmap&&) noexcept = default;

    // Copies size, pixel format, pixels, palette and alpha plane.
    void Assign(const TImageBitmap& source) { *this = source; }
    // Becomes width x height in fmt, every byte 0 (black; index 0 for paletted images), the palette
    // black, no alpha plane. Raises EOutOfRange beyond the named limits or for a negative size.
    void Allocate(int width, int height, TIEPixelFormat fmt);
    // As Allocate, but the pixel bytes are left unset: only for a writer that sets every byte of every
    // row before anything reads the image, and that cannot fail halfway (or works on an image of its
    // own that it drops on failure). Reading an unset byte is undefined.
    void AllocateForOverwrite(int width, int height, TIEPixelFormat fmt);
    // Back to empty.
    void Clear();
    // Becomes width x height 24-bit, taking over pixels (B,G,R rows from the top) and alpha (empty, or
    // one byte a pixel); the palette black. Raises EOutOfRange when the sizes do not match or exceed
    // the named limits. For readers that decode straight into the image's storage.
    void Adopt(int width, int height, TPixelBytes&& pixels, std::vector<uint8_t>&& alpha);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    TIEPixelFormat PixelFormat() const { return format_; }
    int RowBytes() const { return width_ * BytesPerPixel(format_); }

    // Row y counted from the top; raises EInvalidGraphicOperation for a row outside the image.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;
    uint8_t* Bits() { return pixels_.data(); }
    const uint8_t* Bits() const { return pixels_.data(); }

    // The palette of a paletted image: 256 entries, all readable whatever the format.
    int PaletteLength() const { return format_ == TIEPixelFormat::ie8p ? kPaletteLength : 0; }
    TBGR PaletteEntry(int i) const { return palette_.at(static_cast<size_t>(i)); }
    void SetPaletteEntry(int i, TBGR c) { palette_.at(static_cast<size_t>(i)) = c; }
    const std::array<TBGR, kPaletteLength>& Palette() const { return palette_; }

    // Pixel read and write as B,G,R in any format. Writing to a paletted image stores the index of
    // the nearest palette entry (the first of equals). Coordinates outside the image raise.
    TBGR Pixel(int x, int y) const;
    void SetPixel(int x, int y, TBGR c);

    // Converts among the formats that need no palette choice: 8-bit to true colour, 24 <-> 32 bits
    // (the spare byte written as 0). Reducing true colour to 8 bits is the colour reduction's work.
    void ConvertTo(TIEPixelFormat fmt);

    // The optional alpha plane: width x height bytes, rows from the top, 255 opaque.
    bool HasAlphaChannel() const { return !alpha_.empty(); }
    // Adds a plane filled with 255 when there is none.
    void EnsureAlphaChannel();
    void RemoveAlphaChannel() {
        alpha_.clear();
        alpha_.shrink_to_fit();
    }
    // True when there is no plane or every value is 255.
    bool AlphaAllOpaque() const;
    uint8_t* AlphaScanLine(int y);
    const uint8_t* AlphaScanLine(int y) const;
    uint8_t Alpha(int x, int y) const;
    void SetAlpha(int x, int y, uint8_t a);

    // ---- Resampling, copying, filling, blending (ImageOps.cpp, Resample.cpp) ----

    // Resamples to exactly width x height; nothing happens when the size is the same or the image is
    // empty. A paletted image comes out 24-bit; the alpha plane is resampled with the colours.
    void ScaleTo(int width, int height, TResampleFilter filter = TResampleFilter::rfFastLinear);
    // Resamples to Round(width x factor) x Round(height x factor), halves to even.
    void ScaleBy(TResampleFilter filter, double factor);
    // Becomes the width x height window at (left, top) of source scaled by factor, without holding the
    // scaled picture: the same pixels as copying the window out of source.ScaleBy(factor), and black
    // where the window lies outside the scaled picture.
    void ScaleWindowFrom(const TImageBitmap& source, double factor, int left, int top, int width, int height);
    // Becomes (right - left + 1) x (bottom - top + 1) in the source's format, corners inclusive; only
    // the overlap with the source is copied, the rest is black (and opaque where there is an alpha plane).
    void CopyRectFrom(const TImageBitmap& source, int left, int top, int right, int bottom);
    // The inclusive rectangle, clamped to the image, takes the colour (black by default).
    void FillArea(int x1, int y1, int x2, int y2, TBGR color = TBGR{});
    // Draws this image 1:1 onto target at (x, y), clipped; offsets may be negative. Without an alpha
    // plane, or with an all-255 one, an opaque copy; else each channel t += (a * (s - t)) shr 8. The
    // target's alpha plane is left alone.
    void BlendOnto(TImageBitmap& target, int x, int y) const;
    // A paletted image becomes an 8-bit TBitmap with its 256-entry colour table; true colour exports
    // as 24- or 32-bit.
    void ExportBitmap(TBitmap& target) const;

    // ---- Picture files (PngFile.cpp) ----

    // Loads a picture, its format taken from the extension, else from the content (PNG); the alpha
    // plane is kept. False for a missing, unreadable, corrupt or oversized file; the image is then
    // left as it was.
    // A picture with a side beyond maxSide counts as oversized.
    bool LoadImageFile(const std::string& fileName, int maxSide = kMaxImageSide);
    // Saves in the format of the extension (PNG): RGB 8-bit, or RGBA 8-bit when an alpha plane with a
    // value below 255 exists. Written safely: a failure leaves any previous file as it was. Raises
    // EFOpenError / EWriteError when the file cannot be written, EConvertError for an unknown format.
    void SaveImageFile(const std::string& fileName) const;

    // The grey test: every palette entry (paletted) or every pixel (true colour) has blue = green = red.
    bool IsGreyImage() const;

  private:
    void ScaleWindowFromScaled(const TImageBitmap& source, int64_t scaledW, int64_t scaledH, int64_t left,
                               int64_t top, int width, int height);
    void CheckPixel(int x, int y) const;
    void CheckRow(int y) const;
    void AllocatePixels(int width, int height, TIEPixelFormat fmt, bool fill);

    int width_ = 0;
    int height_ = 0;
    TIEPixelFormat format_ = TIEPixelFormat::ie24RGB;
    TPixelBytes pixels_;
    std::vector<uint8_t> alpha_;
    std::array<TBGR, kPaletteLength> palette_{};
};

// Index of the palette entry nearest to c by squared distance, the first of equals.
int NearestPaletteIndex(const TBGR* palette, int count, TBGR c);

} // namespace clipmint
