#pragma once
// Row access to bitmaps for the colour reduction and the frame import. TDIBReader brings a bitmap to
// a pixel format and hands out its rows; TDIBWriter builds an 8- or 24-bit device-independent bitmap
// (bottom-up rows, a 256-entry colour table for 8 bits) in memory, hands out its rows for filling,
// and loads the finished picture into a bitmap as an in-memory BMP file.
//
// Usage of the writer:
//     TDIBWriter writer(bitmap, TPixelFormat::pf8bit, width, height, &palette);
//     for (int y = 0; y < height; ++y) fill(writer.RowAddress(y));
//     writer.Finish();  // the bitmap now holds the picture
#include <cstdint>
#include <vector>

#include "platform/core/Bitmap.h"

namespace clipmint {

// Largest pixel block a writer builds (the bitmap it loads into holds no more).
inline constexpr uint64_t kMaxDIBBytes = kMaxBitmapBytes;

class TDIB {
  public:
    TDIB(TBitmap& bitmap, TPixelFormat format) : bitmap_(&bitmap), pixelFormat_(format) {}
    virtual ~TDIB() = default;
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;

    // The first byte of pixel row `row`, row 0 at the top.
    virtual uint8_t* RowAddress(int row) = 0;

    TBitmap& Bitmap() const { return *bitmap_; }
    TPixelFormat PixelFormat() const { return pixelFormat_; }

  protected:
    TBitmap* bitmap_; // borrowed
    TPixelFormat pixelFormat_;
};

// Converts the bitmap in place to the format asked for (it stays converted) and hands out its own
// row memory; a bad row raises EInvalidGraphicOperation "Scan line index out of range".
class TDIBReader final : public TDIB {
  public:
    TDIBReader(TBitmap& bitmap, TPixelFormat format);
    uint8_t* RowAddress(int row) override { return bitmap_->ScanLine(row); }
};

class TDIBWriter final : public TDIB {
  public:
    // "Unsupported PixelFormat" for formats other than 8 and 24 bits; "Invalid image dimensions"
    // for a side of 0 or less; EOutOfRange beyond kMaxDIBBytes. The palette is borrowed and may be
    // null; its first 256 entries become the colour table, black beyond them.
    TDIBWriter(TBitmap& bitmap, TPixelFormat format, int width, int height, const TPalette* palette);
    // Frees the DIB; the bitmap changes only through Finish.
    ~TDIBWriter() override = default;

    // Builds the DIB on the first call. Rows are stored bottom-up, so row 0 is the last in memory.
    uint8_t* RowAddress(int row) override;
    // Loads the picture into the bitmap (nothing when no row was ever asked for) and frees the DIB.
    void Finish();

    int64_t RowBytes() const { return rowBytes_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

  private:
    void BuildDIB();
    void ReleaseDIB();
    void EnsureDIB() {
        if (pixels_.empty())
            BuildDIB();
    }
    void StoreIntoBitmap();

    std::vector<uint8_t> header_; // BITMAPINFOHEADER, then the colour table for 8 bits
    std::vector<uint8_t> pixels_;
    int headerSize_ = 0;
    int64_t rowBytes_ = 0;
    int64_t pixelSize_ = 0;
    const TPalette* palette_;
    int height_;
    int width_;
};

// Turns palette entries (red, green, blue, flags) into colour-table entries (blue, green, red, 0).
void PaletteEntriesToQuads(const TPaletteEntry* entries, int n, TRGBQuad* quads);

} // namespace clipmint
