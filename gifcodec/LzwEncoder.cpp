#include "LzwEncoder.h"

#include <algorithm>
#include <cstring>

#include "Exceptions.h"
#include "GifError.h"

namespace clipmint {

namespace {
// The doubling probe returns to its start after this many steps (the order of 2 modulo 8009), so it
// reaches only half of the slots.
constexpr uint32_t kDoublingCycle = 4004;
// Codes are at most 12 bits wide; 4095 is never assigned, so a clear code goes out instead.
constexpr int kLastAssignableCode = 4094;
} // namespace

// ---- string dictionary ----

THashTable::THashTable() : slots_(new uint32_t[kSlotCount]) { ResetSlots(); }

void THashTable::ResetSlots() { std::memset(slots_.get(), 0xFF, kSlotCount * sizeof(uint32_t)); }

void THashTable::StoreCode(uint32_t key, uint16_t code) {
    uint32_t slot;
    // A key stored twice keeps its first code, the one a lookup would meet first.
    if (Probe(key, slot) < 0) StoreAt(slot, key, code);
}

void THashTable::RaiseFull() { throw EOutOfRange("LZW string table is full"); }

int THashTable::ProbeOn(uint32_t key, uint32_t h, uint32_t& slot) const {
    // Once the doubling probe has gone round its cycle, the search walks every slot in order, so that
    // it ends even when all the slots the cycle reaches are taken.
    for (uint32_t i = 1; i < kDoublingCycle; ++i) {
        h = NextProbeSlot(h);
        const uint32_t s = slots_[h];
        if ((s >> 12) == key) return static_cast<int>(s & 0xFFF);
        if ((s >> 12) == kEmptyKey) {
            slot = h;
            return -1;
        }
    }
    for (h = 0; h < kSlotCount; ++h) {
        const uint32_t s = slots_[h];
        if ((s >> 12) == key) return static_cast<int>(s & 0xFFF);
        if ((s >> 12) == kEmptyKey) {
            slot = h;
            return -1;
        }
    }
    slot = kNoSlot;
    return -1;
}

// ---- encoder base ----

void TGIFEncoder::EncodeImage(TStream& target, uint8_t bitsPerPixel, int32_t width, int32_t height, bool interlaced,
                              std::span<const uint8_t> pixels, int32_t colorLimit) {
    const bool hasPixels = !pixels.empty() && width > 0 && height > 0;
    if (hasPixels && static_cast<int64_t>(pixels.size()) < static_cast<int64_t>(width) * height)
        RaiseGifError(gifmsg::sInvalidImageDimensions);

    // GIF allows code sizes of 2 to 8; a larger request is cut to 8, as the reader does.
    codeSize_ = std::clamp<uint8_t>(bitsPerPixel, 2, 8);
    firstWidth_ = codeSize_ + 1;
    colorLimit_ = colorLimit;
    target_ = &target;
    width_ = width;
    height_ = height;
    interlaced_ = interlaced;
    pixels_ = hasPixels ? pixels.data() : nullptr;

    target.WriteBuffer(&codeSize_, 1);

    codeWidth_ = firstWidth_;
    codeLimit_ = LargestCodeForWidth(firstWidth_);
    clearCode_ = 1 << codeSize_;
    endCode_ = clearCode_ + 1;
    firstFreeCode_ = clearCode_ + 2;
    resetFlag_ = false;
    bitBuffer_ = 0;
    bitCount_ = 0;
    byteCount_ = 0;
    pixelsLeft_ = interlaced ? width : static_cast<int64_t>(width) * height;
    currentRow_ = 0;
    pass_ = 0;
    cursor_ = pixels_;

    writer_ = std::make_unique<TGIFWriter>(target);
    try {
        if (hasPixels) EncodeAll();
        EmitCode(endCode_);
        writer_->Finish();
    } catch (...) {
        // The whole bytes encoded up to the error still go out as a last sub-block; a failure on the
        // way gives way to the first error. No terminator follows.
        try {
            DrainBits(false);
            FlushBytes();
            writer_->Finish();
        } catch (...) {
        }
        writer_.reset();
        throw;
    }
    writer_.reset();
    const uint8_t terminator = 0;
    target.WriteBuffer(&terminator, 1);
}

void TGIFEncoder::EmitCode(int code) {
    PackCode(static_cast<uint32_t>(code));
    if (code == endCode_) {
        DrainBits(true);
        FlushBytes();
    }
}

void TGIFEncoder::EmitClear() {
    resetFlag_ = true;
    EmitCode(clearCode_);
}

int32_t TGIFEncoder::NextInterlacedRow(int32_t row, int& pass, int32_t height) {
    static constexpr int32_t kFirstRow[4] = {0, 4, 2, 1};
    static constexpr int32_t kRowStep[4] = {8, 8, 4, 2};
    row += kRowStep[pass];
    while (row >= height) {
        if (++pass > 3) return -1;
        row = kFirstRow[pass];
    }
    return row;
}

bool TGIFEncoder::StepPixel() {
    if (--pixelsLeft_ > 0) return true;
    if (!interlaced_ || currentRow_ < 0) return false;
    pixelsLeft_ = width_;
    currentRow_ = NextInterlacedRow(currentRow_, pass_, height_);
    if (currentRow_ < 0) return false;
    cursor_ = pixels_ + static_cast<int64_t>(currentRow_) * width_;
    return true;
}

void TGIFEncoder::DrainBits(bool roundUp) {
    while (bitCount_ >= 8 || (roundUp && bitCount_ > 0)) {
        bytes_[byteCount_++] = static_cast<uint8_t>(bitBuffer_);
        bitBuffer_ >>= 8;
        bitCount_ -= 8;
    }
    if (bitCount_ <= 0) {
        bitCount_ = 0;
        bitBuffer_ = 0;
    }
}

void TGIFEncoder::FlushBytes() {
    const size_t n = byteCount_;
    // Counted as gone before the write, so that nothing goes out twice after a failed write.
    byteCount_ = 0;
    if (n > 0) writer_->Write(bytes_.data(), static_cast<int64_t>(n));
}

// ---- LZW encoder ----

void TLZWEncoder::EmitCode(int code) {
    TGIFEncoder::EmitCode(code);
    AdjustWidth();
}

void TLZWEncoder::EmitClear() {
    TGIFEncoder::EmitClear();
    if (table_) table_->ResetSlots();
    nextFreeCode_ = firstFreeCode_;
}

void TLZWEncoder::EncodeAll() {
    THashTable table;
    table_ = &table;
    try {
        EmitClear();
        EncodeSpans(table);
        EmitCode(currentString_);
    } catch (...) {
        table_ = nullptr;
        throw;
    }
    table_ = nullptr;
}

// The pixels come in spans that are contiguous in memory: the whole frame, or one row at a time in
// interlace order.
void TLZWEncoder::EncodeSpans(THashTable& table) {
    const uint32_t limit = colorLimit_ > 0 ? static_cast<uint32_t>(colorLimit_) : 0;
    const int64_t spanLength = interlaced_ ? width_ : static_cast<int64_t>(width_) * height_;
    int32_t row = 0;
    int pass = 0;
    const uint8_t* p = pixels_;
    const uint8_t* end = p + spanLength;

    uint32_t current = *p++;
    if (current >= limit) RaiseGifError(gifmsg::sInvalidColor);
    for (;;) {
        for (; p != end; ++p) {
            const uint32_t pixel = *p;
            if (pixel >= limit) RaiseGifError(gifmsg::sInvalidColor);
            const uint32_t key = (current << 8) | pixel;
            uint32_t slot;
            const int code = table.Probe(key, slot);
            if (code >= 0) {
                current = static_cast<uint32_t>(code);
                continue;
            }
            PackCode(current);
            AdjustWidth();
            current = pixel;
            if (nextFreeCode_ >= kLastAssignableCode + 1) {
                EmitClear();
            } else {
                table.StoreAt(slot, key, static_cast<uint16_t>(nextFreeCode_));
                ++nextFreeCode_;
            }
        }
        if (!interlaced_) break;
        row = NextInterlacedRow(row, pass, height_);
        if (row < 0) break;
        p = pixels_ + static_cast<int64_t>(row) * width_;
        end = p + width_;
    }
    currentString_ = static_cast<int>(current);
}

} // namespace clipmint
