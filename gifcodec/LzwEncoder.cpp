#include "LzwEncoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Exceptions.h"
#include "GifError.h"

namespace clipmint {

namespace {
// The doubling probe returns to its start after this many steps (the order of 2 modulo 8009), so it
// reaches only half of the slots.
constexpr uint32_t kDoublingCycle = 4004;
// Codes are at most 12 bits wide; 4095 is never assigned, so a clear code goes out instead.
constexpr int kLastAssignableCode = 4094;
constexpr size_t kRecentCount = 4096;
constexpr uint32_t kNoRecent = 0xFFFF0000u;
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

int THashTable::ProbeSlowly(uint32_t key, uint32_t& slot) const {
    // Once the doubling probe has gone round its cycle, the search walks every slot in order, so that
    // it ends even when all the slots the cycle reaches are taken.
    auto check = [&](uint32_t h, int& result) {
        const uint32_t s = slots_[h];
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
    int result = -1;
    uint32_t h = HashSlot(key);
    for (uint32_t i = 0; i < kDoublingCycle; ++i, h = NextProbeSlot(h))
        if (check(h, result)) return result;
    for (h = 0; h < kSlotCount; ++h)
        if (check(h, result)) return result;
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
    packer_ = TCodePacker{};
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
    TCodePacker& p = packer_;
    while (p.count >= 8 || (roundUp && p.count > 0)) {
        bytes_[p.fill++] = static_cast<uint8_t>(p.bits);
        p.bits >>= 8;
        p.count -= 8;
    }
    if (p.count <= 0) {
        p.count = 0;
        p.bits = 0;
    }
}

void TGIFEncoder::FlushBytes() {
    const size_t n = packer_.fill;
    // Counted as gone before the write, so that nothing goes out twice after a failed write.
    packer_.fill = 0;
    if (n > 0) writer_->Write(bytes_.data(), static_cast<int64_t>(n));
}

// ---- LZW encoder ----

void TLZWEncoder::EmitCode(int code) {
    TGIFEncoder::EmitCode(code);
    AdjustWidth();
}

void TLZWEncoder::EmitClear() {
    TGIFEncoder::EmitClear();
    ResetDictionary();
    nextFreeCode_ = firstFreeCode_;
}

void TLZWEncoder::ResetDictionary() {
    if (table_) table_->ResetSlots();
    if (recent_) std::fill_n(recent_, kRecentCount, kNoRecent);
}

void TLZWEncoder::EncodeAll() {
    THashTable table;
    std::vector<uint32_t> recent(kRecentCount, kNoRecent);
    table_ = &table;
    recent_ = recent.data();
    try {
        EmitClear();
        EncodeSpans(table, recent.data());
        EmitCode(currentString_);
    } catch (...) {
        table_ = nullptr;
        recent_ = nullptr;
        throw;
    }
    table_ = nullptr;
    recent_ = nullptr;
}

// The pixels come in spans that are contiguous in memory: the whole frame, or one row at a time in
// interlace order. The packer, code width and next free code live in locals here and go back to the
// members before anything else runs.
void TLZWEncoder::EncodeSpans(THashTable& table, uint32_t* recent) {
    const uint32_t colorLimit = colorLimit_ > 0 ? static_cast<uint32_t>(colorLimit_) : 0;
    const int64_t spanLength = interlaced_ ? width_ : static_cast<int64_t>(width_) * height_;
    int32_t row = 0;
    int pass = 0;
    const uint8_t* p = pixels_;
    const uint8_t* end = p + spanLength;
    uint8_t* const bytes = bytes_.data();

    TCodePacker packer = packer_;
    int width = codeWidth_;
    int limit = codeLimit_;
    int nextFree = nextFreeCode_;
    auto save = [&] {
        packer_ = packer;
        codeWidth_ = width;
        codeLimit_ = limit;
        nextFreeCode_ = nextFree;
    };
    auto load = [&] {
        packer = packer_;
        width = codeWidth_;
        limit = codeLimit_;
        nextFree = nextFreeCode_;
    };

    uint32_t current = *p++;
    if (current >= colorLimit) RaiseGifError(gifmsg::sInvalidColor);
    for (;;) {
        for (; p != end; ++p) {
            const uint32_t pixel = *p;
            if (pixel >= colorLimit) {
                save();
                RaiseGifError(gifmsg::sInvalidColor);
            }
            const uint32_t last = recent[current];
            if ((last >> 16) == pixel) {
                current = last & 0xFFFF;
                continue;
            }
            const uint32_t key = (current << 8) | pixel;
            uint32_t slot;
            const int code = table.Probe(key, slot);
            if (code >= 0) {
                recent[current] = (pixel << 16) | static_cast<uint32_t>(code);
                current = static_cast<uint32_t>(code);
                continue;
            }
            // The string ends here: its code goes out, and the string plus this pixel gets the next
            // free code (unless the table is full, which starts it over).
            if (packer.Put(current, width, bytes)) {
                save();
                FlushBytes();
                load();
            }
            if (nextFree > limit) {
                ++width;
                limit = width == 12 ? 4096 : LargestCodeForWidth(width);
            }
            if (nextFree >= kLastAssignableCode + 1) {
                save();
                EmitClear();
                load();
            } else {
                table.StoreAt(slot, key, static_cast<uint16_t>(nextFree));
                recent[current] = (pixel << 16) | static_cast<uint32_t>(nextFree);
                ++nextFree;
            }
            current = pixel;
        }
        if (!interlaced_) break;
        row = NextInterlacedRow(row, pass, height_);
        if (row < 0) break;
        p = pixels_ + static_cast<int64_t>(row) * width_;
        end = p + width_;
    }
    save();
    currentString_ = static_cast<int>(current);
}

} // namespace clipmint
