/*
 * Holds a bitmap's pixels in one byte vector, with each row padded to a 32-bit boundary, in 1-,
 * 4-, 8-, 24- or 32-bit formats, and reads and writes them either as raw values or as colours.
 * Indexed formats map values through the bitmap's palette, or through the format's default palette
 * when that is empty. True-colour values are stored little-endian as blue, green, red and then
 * alpha. ReadValue and WriteValue handle the bit packing for pixel access, resizing, mask building
 * and format conversion. Allocate checks the size before SetSize or SetPixelFormat replaces the
 * store, so a failing resize or conversion leaves the bitmap unchanged.
 */
#include "platform/core/Bitmap.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/core/CheckedMath.h"
#include "platform/core/Exceptions.h"

namespace clipmint {

namespace {

[[noreturn]] void ScanLineOutOfRange() {
    throw EInvalidGraphicOperation("Scan line index out of range");
}

bool IsIndexed(TPixelFormat f) {
    return f == TPixelFormat::pf1bit || f == TPixelFormat::pf4bit || f == TPixelFormat::pf8bit;
}

// In sub-byte formats the leftmost pixel sits in the high bits: at 1 bit, x = 10 reads byte 1, bit
// 7 - 2 = 5, and at 4 bits an even x is the high nibble. Any other width than 1, 4, 8 or 24 is
// read as 4 bytes.
uint32_t ReadValue(const uint8_t* row, int x, int bits) {
    switch (bits) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8:
        return row[x];
    case 24: {
        const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 3;
        return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    }
    default: {
        const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
        return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    }
    }
}

// Only pixel x's bits change, and its neighbours in the same byte are kept. v is cut to the
// format's width, so a 4-bit write of 0x1F stores 0xF.
void WriteValue(uint8_t* row, int x, int bits, uint32_t v) {
    switch (bits) {
    case 1: {
        const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((v & 1u) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0u) | (v & 0x0Fu));
        else
            row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0Fu) | ((v & 0x0Fu) << 4));
        break;
    case 8:
        row[x] = static_cast<uint8_t>(v);
        break;
    case 24: {
        uint8_t* p = row + static_cast<ptrdiff_t>(x) * 3;
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        break;
    }
    default: {
        uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
        break;
    }
    }
}

// True-colour value (B | G << 8 | R << 16) to a TColor and back.
TColor BgrToColor(uint32_t v) {
    return RGBColor(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}
uint32_t ColorToBgr(TColor c) {
    return uint32_t{GetBValue(c)} | (uint32_t{GetGValue(c)} << 8) | (uint32_t{GetRValue(c)} << 16);
}

// An index past the palette's end reads as black instead of failing.
TColor EntryColor(const TPalette& pal, uint32_t index) {
    if (index >= pal.size())
        return clBlack;
    const TPaletteEntry& e = pal[index];
    return RGBColor(e.peRed, e.peGreen, e.peBlue);
}

// Maps colours to the nearest palette entry, remembering the answers: images repeat their colours.
class NearestCache {
  public:
    explicit NearestCache(const TPalette& pal) : pal_(pal) {}
    // The cache holds a reference to the palette, so it must not outlive it. Each distinct colour
    // costs one palette scan, and repeats cost one hash lookup.
    uint32_t Index(TColor c) {
        auto it = cache_.find(c);
        if (it != cache_.end())
            return it->second;
        const auto idx = static_cast<uint32_t>(NearestPaletteIndex(pal_, c));
        cache_.emplace(c, idx);
        return idx;
    }

  private:
    const TPalette& pal_;
    std::unordered_map<TColor, uint32_t> cache_;
};

} // namespace

int BitsPerPixelOf(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf24bit:
        return 24;
    case TPixelFormat::pf32bit:
        return 32;
    default:
        return 0;
    }
}

// The row is rounded up to whole alignment units, then converted to bytes: 10 pixels at 24 bits is
// 240 bits, plus 31 gives 271, down to 256, which is 32 bytes.
int64_t AlignedRowBytes(int64_t pixels, int bitsPerPixel, int alignmentBits) {
    const int64_t bits = pixels * bitsPerPixel + alignmentBits - 1;
    return (bits - bits % alignmentBits) / 8;
}

// The entry with the least squared RGB distance wins. On a tie the lowest index is kept, since
// only a strictly smaller distance replaces it, and an exact match ends the scan early. An empty
// palette gives 0.
int NearestPaletteIndex(const TPalette& palette, TColor color) {
    int best = 0;
    int64_t bestDist = INT64_MAX;
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].peRed - r, dg = palette[i].peGreen - g, db = palette[i].peBlue - b;
        const int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

TPalette TBitmap::DefaultPalette(TPixelFormat format) {
    TPalette pal;
    switch (format) {
    case TPixelFormat::pf1bit:
        pal = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        break;
    case TPixelFormat::pf4bit: {
        static const uint8_t vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                           {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                           {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                           {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& c : vga)
            pal.push_back({c[0], c[1], c[2], 0});
        break;
    }
    case TPixelFormat::pf8bit:
        // These are 216 entries: red, green and blue each take six steps of 51, with blue varying
        // fastest.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    pal.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                   static_cast<uint8_t>(b * 51), 0});
        // Forty greys bring the table to 256 entries. Adding 19 before dividing by 39 rounds to
        // nearest, so i = 1 gives (255 + 19) / 39 = 7.
        for (int i = 0; i < 40; ++i) {
            const auto v = static_cast<uint8_t>((i * 255 + 19) / 39);
            pal.push_back({v, v, v, 0});
        }
        break;
    default:
        break;
    }
    return pal;
}

// The stride is computed first, and stride times height is checked against kMaxBitmapBytes before
// any memory is taken. The new buffer is zeroed, which in indexed formats means index 0. Results
// go to the caller's variables, so the old store survives a throw.
void TBitmap::Allocate(int width, int height, TPixelFormat format, std::vector<uint8_t>& pixels,
                       int64_t& stride) const {
    const int bits = BitsPerPixelOf(format);
    if (bits == 0)
        throw EInvalidGraphicOperation("Unsupported pixel format");
    if (width < 0 || height < 0)
        throw EInvalidGraphicOperation("Invalid image dimensions");
    stride = AlignedRowBytes(width, bits, 32);
    if (!FitsWithin(static_cast<uint64_t>(stride), static_cast<uint64_t>(height), 1, kMaxBitmapBytes))
        throw EOutOfRange("Bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is too large");
    pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format) {
    Allocate(width, height, format, pixels_, stride_);
    width_ = width;
    height_ = height;
}

// The overlapping top-left part is kept, and new area is zero. Rows of 1 or 4 bits are copied
// pixel by pixel, so bits past the kept width stay zero instead of carrying neighbours along.
void TBitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_)
        return;
    std::vector<uint8_t> pixels;
    int64_t stride = 0;
    Allocate(width, height, format_, pixels, stride);
    const int bits = BitsPerPixel();
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    for (int y = 0; y < keepH; ++y) {
        const uint8_t* src = pixels_.data() + y * stride_;
        uint8_t* dst = pixels.data() + y * stride;
        if (bits >= 8) {
            std::copy_n(src, static_cast<size_t>(keepW) * (bits / 8), dst);
        } else {
            for (int x = 0; x < keepW; ++x)
                WriteValue(dst, x, bits, ReadValue(src, x, bits));
        }
    }
    pixels_ = std::move(pixels);
    stride_ = stride;
    width_ = width;
    height_ = height;
}

uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= height_)
        ScanLineOutOfRange();
    return pixels_.data() + static_cast<ptrdiff_t>(y) * stride_;
}

const uint8_t* TBitmap::ScanLine(int y) const {
    return const_cast<TBitmap*>(this)->ScanLine(y);
}

void TBitmap::SetPalette(const TPalette& palette) {
    if (palette.size() > static_cast<size_t>(kMaxPaletteEntries))
        throw EInvalidGraphicOperation("Palette holds more than 256 entries");
    palette_ = palette;
}

uint32_t TBitmap::PixelValue(int x, int y) const {
    if (x < 0 || x >= width_)
        ScanLineOutOfRange();
    return ReadValue(ScanLine(y), x, BitsPerPixel());
}

void TBitmap::SetPixelValue(int x, int y, uint32_t value) {
    if (x < 0 || x >= width_)
        ScanLineOutOfRange();
    WriteValue(ScanLine(y), x, BitsPerPixel(), value);
}

// An empty palette reads through the format's default, which is built afresh on each call. The
// alpha byte of 32-bit values is dropped.
TColor TBitmap::Pixel(int x, int y) const {
    const uint32_t v = PixelValue(x, y);
    if (IsIndexed(format_)) {
        const TPalette& pal = palette_.empty() ? DefaultPalette(format_) : palette_;
        return EntryColor(pal, v);
    }
    return BgrToColor(v & 0xFFFFFFu);
}

// Indexed formats store the nearest palette index, so reading the pixel back can give a different
// colour. In 32-bit, alpha is stored as 0xFF.
void TBitmap::SetPixel(int x, int y, TColor color) {
    if (IsIndexed(format_)) {
        const TPalette& pal = palette_.empty() ? DefaultPalette(format_) : palette_;
        SetPixelValue(x, y, static_cast<uint32_t>(NearestPaletteIndex(pal, color)));
    } else {
        SetPixelValue(x, y, ColorToBgr(color) | (format_ == TPixelFormat::pf32bit ? 0xFF000000u : 0u));
    }
}

// Unless the mode is fixed, the key is the bottom-left pixel (x 0, last row). An empty bitmap
// falls back to the stored colour.
TColor TBitmap::TransparentColor() const {
    if (transparentMode_ == TTransparentMode::tmFixed || Empty())
        return transparentColor_;
    return Pixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
    transparentColor_ = color & 0xFFFFFFu;
    transparentMode_ = TTransparentMode::tmFixed;
}

// The mask is 1 where a pixel equals the transparent key and stays 0 elsewhere, from the zeroed
// allocation. It carries the black-and-white default palette.
TBitmap TBitmap::MaskBitmap() const {
    TBitmap mask(width_, height_, TPixelFormat::pf1bit);
    mask.SetPalette(DefaultPalette(TPixelFormat::pf1bit));
    const TColor key = TransparentColor();
    for (int y = 0; y < height_; ++y) {
        uint8_t* dst = mask.ScanLine(y);
        for (int x = 0; x < width_; ++x)
            if (Pixel(x, y) == key)
                WriteValue(dst, x, 1, 1);
    }
    return mask;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_)
        return;
    const int newBits = BitsPerPixelOf(format);
    if (newBits == 0)
        throw EInvalidGraphicOperation("Unsupported pixel format");
    std::vector<uint8_t> pixels;
    int64_t stride = 0;
    Allocate(width_, height_, format, pixels, stride);
    const int oldBits = BitsPerPixel();
    const bool fromIndexed = IsIndexed(format_);
    // An indexed source without a palette is read through its format's default, as Pixel reads it.
    const TPalette oldPal = fromIndexed && palette_.empty() ? DefaultPalette(format_) : palette_;

    if (IsIndexed(format)) {
        const size_t capacity = size_t{1} << newBits;
        // The current palette survives only if it fits the target: a 200-entry palette fits 8 bits
        // (256 entries) but not 4 bits (16), which then gets the 16-colour default.
        const bool keepPalette = !palette_.empty() && palette_.size() <= capacity;
        const TPalette newPal = keepPalette ? palette_ : DefaultPalette(format);
        // Indexes carry over unchanged when the colour table stays and holds them.
        const bool sameTable = fromIndexed && keepPalette;
        NearestCache nearest(newPal);
        for (int y = 0; y < height_; ++y) {
            const uint8_t* src = pixels_.data() + y * stride_;
            uint8_t* dst = pixels.data() + y * stride;
            for (int x = 0; x < width_; ++x) {
                const uint32_t v = ReadValue(src, x, oldBits);
                uint32_t idx;
                // A value beyond the kept table's end is read as black through EntryColor and
                // takes the entry nearest to black.
                if (sameTable && v < newPal.size())
                    idx = v;
                else
                    idx = nearest.Index(fromIndexed ? EntryColor(oldPal, v) : BgrToColor(v & 0xFFFFFFu));
                WriteValue(dst, x, newBits, idx);
            }
        }
        palette_ = newPal;
    } else {
        // Widening to 32 bits makes every pixel opaque. Going from 32 to 24 bits drops the top
        // byte.
        const uint32_t alpha = format == TPixelFormat::pf32bit ? 0xFF000000u : 0u;
        for (int y = 0; y < height_; ++y) {
            const uint8_t* src = pixels_.data() + y * stride_;
            uint8_t* dst = pixels.data() + y * stride;
            for (int x = 0; x < width_; ++x) {
                const uint32_t v = ReadValue(src, x, oldBits);
                uint32_t out;
                if (fromIndexed)
                    out = ColorToBgr(EntryColor(oldPal, v)) | alpha;
                else if (oldBits == 32 && newBits == 24)
                    out = v & 0xFFFFFFu;
                else
                    out = v | alpha;
                WriteValue(dst, x, newBits, out);
            }
        }
    }
    pixels_ = std::move(pixels);
    stride_ = stride;
    format_ = format;
}

} // namespace clipmint
