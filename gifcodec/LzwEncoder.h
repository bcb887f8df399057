#pragma once
// The GIF image-data encoders: the base that frames an image data block and packs codes into
// sub-blocks, the LZW string dictionary, and the LZW encoder a frame writes its pixels with.
//
// Usage (one encoder per frame and save):
//     TLZWEncoder encoder;
//     encoder.EncodeImage(stream, bitsPerPixel, width, height, interlaced, pixels, colorCount);
// writes the code-size byte, the codes in sub-blocks and the 0x00 terminator. pixels holds width ×
// height colour indexes, rows top-down without padding; every index must be below colorCount
// (GIFException "Color not in color table" otherwise).
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "Events.h"
#include "GifWriter.h"
#include "Stream.h"

namespace clipmint {

// The LZW string dictionary: a key (prefix code shl 8 or pixel) maps to a 12-bit code. Key and code
// share one 32-bit slot (key in bits 31..12, code in bits 11..0); a slot whose key bits are all ones is
// empty. Keys never reach all ones, since codes stay below 4095.
class THashTable {
public:
    static constexpr uint32_t kSlotCount = 8009; // a prime, so the keys spread evenly
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
    static constexpr uint32_t kEmptyKey = kEmptySlot >> 12;
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

    THashTable();
    THashTable(const THashTable&) = delete;
    THashTable& operator=(const THashTable&) = delete;

    void ResetSlots();
    // Stores key with code.
    void StoreCode(uint32_t key, uint16_t code);
    // The key's code, or -1 when it is not in the table.
    int16_t FindCode(uint32_t key) const {
        uint32_t slot;
        return static_cast<int16_t>(Probe(key, slot));
    }

    static uint32_t HashSlot(uint32_t key) { return (key ^ (key >> 4)) % kSlotCount; }
    // Doubles the slot modulo the slot count; 0 goes to the last slot.
    static uint32_t NextProbeSlot(uint32_t h) {
        if (h == 0) return kSlotCount - 1;
        const uint32_t d = 2 * h;
        return d >= kSlotCount ? d - kSlotCount : d;
    }

    // Looks the key up. Returns its code, or -1 with slot set to the empty slot where the key belongs
    // (kNoSlot when every slot is taken).
    int Probe(uint32_t key, uint32_t& slot) const {
        uint32_t h = HashSlot(key);
        const uint32_t s = slots_[h];
        if ((s >> 12) == key) return static_cast<int>(s & 0xFFF);
        if ((s >> 12) == kEmptyKey) {
            slot = h;
            return -1;
        }
        return ProbeOn(key, h, slot);
    }
    // Fills the empty slot that Probe gave for key. Callers keep the table under half full, so a
    // full table is a fault of the caller.
    void StoreAt(uint32_t slot, uint32_t key, uint16_t code) {
        if (slot == kNoSlot) RaiseFull();
        slots_[slot] = (key << 12) | (code & 0xFFFu);
    }

private:
    int ProbeOn(uint32_t key, uint32_t h, uint32_t& slot) const;
    [[noreturn]] static void RaiseFull();

    std::unique_ptr<uint32_t[]> slots_;
};

// The base of the image-data encoders: frames the block (code-size byte, sub-blocks, terminator),
// packs codes least significant bit first and walks the pixels row by row or in interlace order.
class TGIFEncoder {
public:
    TGIFEncoder() = default;
    virtual ~TGIFEncoder() = default;
    TGIFEncoder(const TGIFEncoder&) = delete;
    TGIFEncoder& operator=(const TGIFEncoder&) = delete;

    // Writes one complete image data block to target. An encoder object encodes one image only.
    // No pixels, or a width or height of 0 or less, gives a block holding only the end code. A pixel
    // buffer shorter than width × height raises "Invalid image dimensions" before anything is written.
    void EncodeImage(TStream& target, uint8_t bitsPerPixel, int32_t width, int32_t height, bool interlaced,
                     std::span<const uint8_t> pixels, int32_t colorLimit);

    // Bound by the frame to the image's warning report; the LZW encoder has nothing to warn about.
    TWarningEvent OnWarning;

protected:
    // Appends one code at the current code width; the end code also flushes the last bits.
    virtual void EmitCode(int code);
    // Appends the clear code; the next code goes out at the first width again.
    virtual void EmitClear();
    // Encodes all pixels.
    virtual void EncodeAll() = 0;

    static int LargestCodeForWidth(int width) { return static_cast<int>(static_cast<uint16_t>((1u << width) - 1)); }

    // Moves on to the next pixel in encoding order (the caller has already advanced cursor_ past the
    // pixel it read); false when every pixel has been read.
    bool StepPixel();
    // The next row in interlace order after row in the given pass (pass moves on as needed), or -1
    // when none is left.
    static int32_t NextInterlacedRow(int32_t row, int& pass, int32_t height);

    // Packs code at the current width; full 32-bit words go to the byte buffer.
    void PackCode(uint32_t code) {
        bitBuffer_ |= static_cast<uint64_t>(code) << bitCount_;
        bitCount_ += codeWidth_;
        if (bitCount_ >= 32) {
            const auto w = static_cast<uint32_t>(bitBuffer_);
            uint8_t* o = bytes_.data() + byteCount_;
            o[0] = static_cast<uint8_t>(w);
            o[1] = static_cast<uint8_t>(w >> 8);
            o[2] = static_cast<uint8_t>(w >> 16);
            o[3] = static_cast<uint8_t>(w >> 24);
            byteCount_ += 4;
            bitBuffer_ >>= 32;
            bitCount_ -= 32;
            if (byteCount_ >= kByteFlushMark) FlushBytes();
        }
    }

    int32_t colorLimit_ = 0;
    uint8_t codeSize_ = 2;
    TStream* target_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool interlaced_ = false;
    const uint8_t* pixels_ = nullptr;

    bool resetFlag_ = false;
    int codeWidth_ = 3;
    int firstWidth_ = 3;
    int codeLimit_ = 7;
    int clearCode_ = 4;
    int endCode_ = 5;
    int firstFreeCode_ = 6;

    const uint8_t* cursor_ = nullptr;
    int64_t pixelsLeft_ = 0;
    int32_t currentRow_ = 0;
    int pass_ = 0;

private:
    static constexpr size_t kByteFlushMark = 4096;

    // Moves the packed bytes on to the sub-block writer.
    void FlushBytes();
    // Moves the whole bytes of the bit buffer to the byte buffer; with roundUp, a last partial byte too.
    void DrainBits(bool roundUp);

    std::unique_ptr<TGIFWriter> writer_;
    uint64_t bitBuffer_ = 0;
    int bitCount_ = 0;
    std::array<uint8_t, kByteFlushMark + 8> bytes_{};
    size_t byteCount_ = 0;
};

// The LZW encoder: grows the string dictionary until code 4094 is assigned, then starts over with a
// clear code; the code width grows as soon as the next code to assign no longer fits.
class TLZWEncoder final : public TGIFEncoder {
protected:
    void EmitCode(int code) override;
    void EmitClear() override;
    void EncodeAll() override;

private:
    // Widens the code once the next free code passes the current limit, or goes back to the first
    // width after a clear code.
    void AdjustWidth() {
        if (nextFreeCode_ > codeLimit_ || resetFlag_) {
            if (resetFlag_) {
                codeWidth_ = firstWidth_;
                codeLimit_ = LargestCodeForWidth(firstWidth_);
                resetFlag_ = false;
            } else {
                ++codeWidth_;
                codeLimit_ = codeWidth_ == 12 ? 4096 : LargestCodeForWidth(codeWidth_);
            }
        }
    }
    void EncodeSpans(THashTable& table);

    int currentString_ = 0;
    int nextFreeCode_ = 0;
    THashTable* table_ = nullptr;
};

} // namespace clipmint
