#pragma once
// What the first-frame writer and the frame inserter share: settling a frame's bits and work bitmap,
// its colour table and pixel indexes from the palette quantizer, the transparent and background
// indexes, and the bytes of its graphic control extension, image descriptor and image data.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gifcodec/PaletteQuantizer.h"
#include "legacy-gifwriter/IOParams.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/imaging/ImageBitmap.h"

namespace clipmint::legacy {

// Raised for a frame the legacy writer cannot write as asked.
class ELegacyGIFError : public Exception {
  public:
    using Exception::Exception;
};

// Largest size or position a GIF descriptor holds.
inline constexpr int32_t kMaxGifCoordinate = 65535;

// Where a writer's bytes go: either a short write sets the abort flag and writing goes on (checked),
// or it raises EWriteError (strict).
class TBlockSink {
  public:
    TBlockSink(TStream& stream, const TWriteProgress* checked) : stream_(stream), checked_(checked) {}
    void Put(const void* data, int64_t count);
    void PutByte(uint8_t b) { Put(&b, 1); }
    void PutWord(int32_t v); // the low 16 bits, little-endian
    TStream& Stream() { return stream_; }
    bool Strict() const { return checked_ == nullptr; }

  private:
    TStream& stream_;
    const TWriteProgress* checked_;
};

// One frame made ready to write.
class TPreparedFrame {
  public:
    // Settles bits (BitsPerSample above 8 is stored back as 8, below 1 counts as 1), the work bitmap
    // and N, and sets GifTransparent when the bitmap has an alpha plane. forInsert: a 1-bit request on
    // a picture that is not of exactly two colours is written at 8 bits. Raises before anything is
    // written for a frame that no GIF can hold or when no encoder is installed.
    TPreparedFrame(const TImageBitmap& bitmap, TIOParams& params, bool forInsert);
    TPreparedFrame(const TPreparedFrame&) = delete;
    TPreparedFrame& operator=(const TPreparedFrame&) = delete;

    // The colour table and the index of every pixel.
    void BuildIndexes();

    int Bits() const { return bits_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The transparent index of the graphic control extension; clears GifTransparent when that index
    // is a real colour of the frame that the colour did not map to.
    uint8_t TransparentIndex();
    uint8_t BackgroundIndex() const;

    // 2^bits entries R, G, B: the filled ones, zero for the rest.
    void PutColorTable(TBlockSink& out) const;
    // The graphic control extension.
    void PutGraphicControl(TBlockSink& out, uint8_t transparentIndex) const;
    // The image descriptor; withLocalTable adds the local-table bits.
    void PutDescriptor(TBlockSink& out, bool withLocalTable) const;
    // The image data, written by the frame's encoder to the sink's stream; through a strict sink a
    // short write of the encoder raises too.
    void EncodePixels(TBlockSink& out) const;

  private:
    uint8_t LookupIndex(TBGR c, bool* absent) const;

    TIOParams& params_;
    const TImageBitmap* work_ = nullptr;
    std::optional<TImageBitmap> converted_;
    int bits_ = 8;
    int n_ = 256;
    int width_ = 0, height_ = 0;
    bool hasAlpha_ = false;
    // Two-colour frames: index 0 the darker colour, 1 the other; else the pack's one-bit threshold.
    bool mono_ = false;
    std::optional<TBGR> monoDark_;
    std::array<TBGR, 256> palette_{};
    std::unique_ptr<TPaletteQuantizer> quantizer_;
    std::vector<uint8_t> indexes_;
    TLZWEncodeProc encoder_ = nullptr;
};

// The nearest of the first count entries by city-block distance over R, G and B; the first entry with a
// strictly smaller distance wins.
int NearestPaletteEntry(const TBGR* palette, int count, TBGR c);

// The graphic control extension, image descriptor, local colour table and image data of a frame that
// follows the first (prepared for insertion).
void EncodeInsertedFrame(TBlockSink& out, TPreparedFrame& frame);

} // namespace clipmint::legacy
