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

#include "gifcodec/GifWriter.h"
#include "gifcodec/Interlace.h"
#include "platform/core/Events.h"
#include "platform/core/Stream.h"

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
    // The doubling probe returns to its start after this many steps (the order of 2 modulo 8009), so
    // it reaches only half of the slots.
    static constexpr uint32_t kDoublingCycle = 4004;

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

    // (key xor (key shr 4)) mod 8009 for keys of up to 20 bits, the remainder taken by a multiply
    // rather than a division, since it sits on the encoder's critical path.
    static uint32_t HashSlot(uint32_t key) {
        const uint32_t x = key ^ (key >> 4);
        const auto quotient = static_cast<uint32_t>((static_cast<uint64_t>(x) * 268134u) >> 31);
        return x - quotient * kSlotCount;
    }
    // Doubles the slot modulo the slot count; 0 goes to the last slot. Written so that it compiles
    // without branches, which would go either way at random.
    static uint32_t NextProbeSlot(uint32_t h) {
        const uint32_t d = 2 * h;
        const uint32_t next = d - (d >= kSlotCount ? kSlotCount : 0);
        return h == 0 ? kSlotCount - 1 : next;
    }

    // The table as a plain pointer to its slots: what the encoder's inner loop works with, so that
    // the compiler keeps the address in a register.
    struct TView {
        uint32_t* cells;

        // Looks the key up. Returns its code, or -1 with slot set to the empty slot where the key belongs
        // (kNoSlot when every slot is taken). The first two slots of the probe are read together and
        // chosen between without a branch; longer probes take the slow path.
        int Probe(uint32_t key, uint32_t& slot) const {
            const uint32_t h1 = HashSlot(key);
            const uint32_t h2 = NextProbeSlot(h1);
            const uint32_t s1 = cells[h1];
            const uint32_t s2 = cells[h2];
            // All ones when the first slot holds the key or is empty; masks rather than a conditional,
            // which compilers tend to turn back into a branch.
            const uint32_t first =
                0u - static_cast<uint32_t>(((s1 >> 12) == key) | ((s1 >> 12) == kEmptyKey));
            const uint32_t s = (s1 & first) | (s2 & ~first);
            if ((s >> 12) == key)
                return static_cast<int>(s & 0xFFF);
            if ((s >> 12) == kEmptyKey) {
                slot = (h1 & first) | (h2 & ~first);
                return -1;
            }
            return ProbeSlowly(key, slot);
        }
        // Fills the empty slot that Probe gave for key. Callers keep the table under half full, so a
        // full table is a fault of the caller.
        void StoreAt(uint32_t slot, uint32_t key, uint16_t code) {
            if (slot == kNoSlot)
                RaiseFull();
            cells[slot] = (key << 12) | (code & 0xFFFu);
        }

        // The whole probe: doubling round its cycle, then every slot in order.
        int ProbeSlowly(uint32_t key, uint32_t& slot) const {
            auto check = [&](uint32_t h, int& result) {
                const uint32_t s = cells[h];
                if ((s >> 12) == key) {
                    result = static_cast<int>(s & 0xFFF);
                    return true;
                }
                if ((s >> 12) == kEmptyKey) {
                    slot = h;
                    result = -1;
                    return true;
                }
                return false;
            };
            // Once the doubling probe has gone round its cycle, the search walks every slot in order, so
            // that it ends even when all the slots the cycle reaches are taken.
            int result = -1;
            uint32_t h = HashSlot(key);
            for (uint32_t i = 0; i < kDoublingCycle; ++i, h = NextProbeSlot(h))
                if (check(h, result))
                    return result;
            for (h = 0; h < kSlotCount; ++h)
                if (check(h, result))
                    return result;
            slot = kNoSlot;
            return -1;
        }
    };
    TView View() const { return TView{slots_.get()}; }

    // Looks the key up. Returns its code, or -1 with slot set to the empty slot where the key belongs
    // (kNoSlot when every slot is taken).
    int Probe(uint32_t key, uint32_t& slot) const { return View().Probe(key, slot); }
    // Fills the empty slot that Probe gave for key.
    void StoreAt(uint32_t slot, uint32_t key, uint16_t code) { View().StoreAt(slot, key, code); }

  private:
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

    static int LargestCodeForWidth(int width) {
        return static_cast<int>(static_cast<uint16_t>((1u << width) - 1));
    }

    // Moves [begin, end) on to the span of pixels that follows row in encoding order: the whole frame
    // is one span, an interlaced frame has a span a row; false when no span is left.
    bool NextSpan(int32_t& row, int& pass, const uint8_t*& begin, const uint8_t*& end) const {
        if (!interlaced_)
            return false;
        row = NextInterlacedRow(row, pass, height_);
        if (row < 0)
            return false;
        begin = pixels_ + static_cast<int64_t>(row) * width_;
        end = begin + width_;
        return true;
    }

    // Moves on to the next pixel in encoding order (the caller has already advanced cursor_ past the
    // pixel it read); false when every pixel has been read.
    bool StepPixel();

    // Packs code at the current width.
    void PackCode(uint32_t code) {
        if (packer_.Put(code, codeWidth_, bytes_.data()))
            FlushBytes();
    }
    // Moves the packed bytes on to the sub-block writer.
    void FlushBytes();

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

    // Packs codes least significant bit first. Every whole byte goes to the byte buffer at once,
    // without branches: eight bytes are stored and the fill advances by the whole ones.
    struct TCodePacker {
        uint64_t bits = 0;
        int count = 0; // below 8 between calls
        size_t fill = 0;
        // Returns true when the byte buffer is due to be flushed.
        bool Put(uint32_t code, int width, uint8_t* bytes) {
            bits |= static_cast<uint64_t>(code) << count;
            count += width;
            uint8_t* o = bytes + fill;
            for (int i = 0; i < 8; ++i)
                o[i] = static_cast<uint8_t>(bits >> (8 * i));
            const int whole = count >> 3;
            fill += static_cast<size_t>(whole);
            bits >>= 8 * whole;
            count &= 7;
            return fill >= kByteFlushMark;
        }
    };
    static constexpr size_t kByteFlushMark = 4096;

    TCodePacker packer_;
    std::array<uint8_t, kByteFlushMark + 8> bytes_{};

  private:
    // Moves the whole bytes of the bit buffer to the byte buffer; with roundUp, a last partial byte too.
    void DrainBits(bool roundUp);

    std::unique_ptr<TGIFWriter> writer_;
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
    void EncodeSpans(THashTable& table, uint32_t* recent);
    void ResetDictionary();

    // What the inner loop keeps in registers; it goes back to the members whenever the loop stops.
    struct TRun {
        const uint8_t* next;
        uint32_t current;
        TCodePacker packer;
        int width;
        int nextFree;
    };
    enum class TRunStop { kSpanEnd, kFlush, kClear };
    // Encodes pixels up to stop; returns early after a pixel that filled the byte buffer or the table.
    static TRunStop RunSpan(TRun& run, const uint8_t* stop, THashTable& table, uint32_t* recent,
                            uint8_t* bytes);

    int currentString_ = 0;
    int nextFreeCode_ = 0;
    // Both live for the duration of EncodeAll. recent_[code] holds the pixel (bits 31..16) and code
    // (bits 15..0) of the string's latest extension, so that runs are found without hashing; a pixel
    // of 0xFFFF marks none.
    THashTable* table_ = nullptr;
    uint32_t* recent_ = nullptr;
};

} // namespace clipmint
