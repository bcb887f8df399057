/*
 * Builds 8- or 24-bit bitmaps row by row, and loads uncompressed BMP images held in memory.
 * TDIBWriter checks the size up front and builds, through BuildDIB, a 40-byte info header, a
 * 256-entry colour table for 8 bits and a zeroed bottom-up pixel buffer. RowAddress calls
 * EnsureDIB before handing out rows by top-down number. Finish wraps the header and pixels in a
 * BMP file image, which LoadBmpInto parses back into the bitmap. TDIBReader only converts its
 * bitmap to the wanted format.
 */
#include "gifcodec/Dib.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "gifcodec/GifError.h"
#include "platform/core/CheckedMath.h"
#include "platform/core/Exceptions.h"

namespace clipmint {

namespace {

// These are the sizes of the BMP file header and of the BITMAPINFOHEADER.
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kColorTableEntries = 256;

// Little-endian, as BMP fields are.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
uint32_t Get32(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

[[noreturn]] void RaiseBadBmp() {
    throw EInvalidGraphicOperation("Invalid bitmap");
}

// Loads an uncompressed 8- or 24-bit BMP file held in memory into the bitmap.
void LoadBmpInto(TBitmap& target, const std::vector<uint8_t>& file) {
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        RaiseBadBmp();
    const uint8_t* info = file.data() + kFileHeaderSize;
    const uint32_t offset = Get32(file.data() + 10);
    const auto width = static_cast<int32_t>(Get32(info + 4));
    const auto height = static_cast<int32_t>(Get32(info + 8));
    const int bits = info[14] | (info[15] << 8);
    // Accepts only a 40-byte info header, a positive width, a non-zero height other than INT32_MIN
    // (which cannot be negated), 8 or 24 bits, and compression 0.
    if (Get32(info) != kInfoHeaderSize || width <= 0 || height == 0 || height == INT32_MIN ||
        (bits != 8 && bits != 24) || Get32(info + 16) != 0)
        RaiseBadBmp();
    // A negative height marks rows stored top-down.
    const int rows = height < 0 ? -height : height;
    const int64_t rowBytes = AlignedRowBytes(width, bits, 32);
    // Rows are padded to 4 bytes; for example, 3 pixels at 24 bits are 9 bytes, stored as 12. The
    // offset is checked against the file size first, so file.size() - offset cannot wrap.
    if (!FitsWithin(static_cast<uint64_t>(rowBytes), static_cast<uint64_t>(rows), 1, kMaxDIBBytes) ||
        offset > file.size() || static_cast<uint64_t>(rowBytes) * rows > file.size() - offset)
        RaiseBadBmp();
    TBitmap result(width, rows, bits == 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
    if (bits == 8) {
        // The colour count sits at info + 32, and 0 or more than 256 means 256. The table must end
        // before the pixel data.
        uint32_t n = Get32(info + 32);
        if (n == 0 || n > kColorTableEntries)
            n = kColorTableEntries;
        const uint8_t* quads = info + kInfoHeaderSize;
        if (quads + 4 * n > file.data() + offset)
            RaiseBadBmp();
        TPalette palette(n);
        for (uint32_t i = 0; i < n; ++i)
            palette[i] = {quads[4 * i + 2], quads[4 * i + 1], quads[4 * i], 0};
        result.SetPalette(palette);
    }
    // When the stored row is longer, copies no more than one bitmap row holds.
    const auto copyBytes = static_cast<size_t>(std::min<int64_t>(rowBytes, result.Stride()));
    for (int y = 0; y < rows; ++y) {
        // Bottom-up files store the top row last: with 10 rows, y = 0 reads stored row 9.
        const int stored = height > 0 ? rows - 1 - y : y;
        std::memcpy(result.ScanLine(y), file.data() + offset + static_cast<size_t>(stored) * rowBytes,
                    copyBytes);
    }
    // The target is replaced only after the whole file has parsed, so a failure leaves it
    // unchanged.
    target = std::move(result);
}

} // namespace

void PaletteEntriesToQuads(const TPaletteEntry* entries, int n, TRGBQuad* quads) {
    for (int i = 0; i < n; ++i)
        quads[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
}

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat format) : TDIB(bitmap, format) {
    // The bitmap refuses a size beyond its own limit before it allocates the converted pixels.
    bitmap.SetPixelFormat(format);
}

// Format, size and the byte limit are checked before anything is allocated.
TDIBWriter::TDIBWriter(TBitmap& bitmap, TPixelFormat format, int width, int height, const TPalette* palette)
    : TDIB(bitmap, format), palette_(palette), height_(height), width_(width) {
    if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit)
        RaiseGifError(gifmsg::sUnsupportedPixelFormat);
    if (width <= 0 || height <= 0)
        RaiseGifError(gifmsg::sInvalidImageDimensions);
    rowBytes_ = AlignedRowBytes(width, BitsPerPixelOf(format), 32);
    if (!FitsWithin(static_cast<uint64_t>(rowBytes_), static_cast<uint64_t>(height), 1, kMaxDIBBytes))
        throw EOutOfRange("Bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels is too large");
}

uint8_t* TDIBWriter::RowAddress(int row) {
    EnsureDIB();
    if (pixels_.empty())
        RaiseGifError(gifmsg::sImageHasNoDIB);
    if (row < 0 || row >= height_)
        throw EInvalidGraphicOperation("Scan line index out of range");
    // Row 0 is the top and is stored last: for a height of 10 it starts at 9 × rowBytes_.
    return pixels_.data() + static_cast<int64_t>(height_ - 1 - row) * rowBytes_;
}

void TDIBWriter::Finish() {
    StoreIntoBitmap();
    ReleaseDIB();
}

// For 8 bits the header says 256 colours used and n important. The table has 256 slots, so
// LoadBmpInto reads 256 entries, black after n.
void TDIBWriter::BuildDIB() {
    ReleaseDIB();
    const bool indexed = pixelFormat_ == TPixelFormat::pf8bit;
    headerSize_ = indexed ? kInfoHeaderSize + 4 * kColorTableEntries : kInfoHeaderSize;
    try {
        header_.assign(static_cast<size_t>(headerSize_), 0);
        uint8_t* h = header_.data();
        Put32(h, kInfoHeaderSize);
        Put32(h + 4, static_cast<uint32_t>(width_));
        Put32(h + 8, static_cast<uint32_t>(height_)); // positive: rows stored bottom-up
        Put16(h + 12, 1);
        Put16(h + 14, indexed ? 8 : 24);
        if (indexed) {
            int n = 0;
            if (palette_ && !palette_->empty()) {
                n = static_cast<int>(std::min<size_t>(palette_->size(), kColorTableEntries));
                PaletteEntriesToQuads(palette_->data(), n, reinterpret_cast<TRGBQuad*>(h + kInfoHeaderSize));
            }
            // Entries from n on stay black.
            Put32(h + 32, kColorTableEntries);
            Put32(h + 36, static_cast<uint32_t>(n));
        }
        pixelSize_ = rowBytes_ * height_;
        pixels_.assign(static_cast<size_t>(pixelSize_), 0);
    } catch (const std::bad_alloc&) {
        ReleaseDIB();
        throw EOutOfMemory(gifmsg::sFailedToAllocateDIB);
    } catch (...) {
        ReleaseDIB();
        throw;
    }
}

void TDIBWriter::ReleaseDIB() {
    header_.clear();
    header_.shrink_to_fit();
    pixels_.clear();
    pixels_.shrink_to_fit();
}

// Nothing is stored without a built buffer. Only the signature, the file size and the pixel offset
// are filled in, and LoadBmpInto reads no other file-header field.
void TDIBWriter::StoreIntoBitmap() {
    if (pixels_.empty())
        return;
    const auto offset = static_cast<uint32_t>(kFileHeaderSize + headerSize_);
    std::vector<uint8_t> file(offset + static_cast<size_t>(pixelSize_));
    file[0] = 'B';
    file[1] = 'M';
    Put32(file.data() + 2, static_cast<uint32_t>(file.size()));
    Put32(file.data() + 10, offset);
    std::memcpy(file.data() + kFileHeaderSize, header_.data(), header_.size());
    std::memcpy(file.data() + offset, pixels_.data(), pixels_.size());
    LoadBmpInto(*bitmap_, file);
}

} // namespace clipmint
