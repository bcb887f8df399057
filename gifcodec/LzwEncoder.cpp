#include "gifcodec/LzwEncoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gifcodec/GifError.h"
#include "platform/core/Exceptions.h"

namespace clipmint {

namespace {
// Codes are at most 12 bits wide; 4095 is never assigned, so a clear code goes out instead.
constexpr int kLastAssignableCode = 4094;
constexpr size_t kRecentCount = 4096;
constexpr uint32_t kNoRecent = 0xFFFF0000u;

// The first pixel of [begin, end) that is not below limit, or end.
const uint8_t* FirstOutsideTable(const uint8_t* begin, const uint8_t* end, uint32_t limit) {
    if (limit > 255)
        return end;
    uint8_t highest = 0;
    for (const uint8_t* q = begin; q != end; ++q)
        highest = std::max(highest, *q);
    if (highest < limit)
        return end;
    return std::find_if(begin, end, [limit](uint8_t v) { return v >= limit; });
}
} // namespace

// ---- string dictionary ----

THashTable::THashTable() : slots_(new uint32_t[kSlotCount]) {
    ResetSlots();
}

void THashTable::ResetSlots() {
    std::memset(slots_.get(), 0xFF, kSlotCount * sizeof(uint32_t));
}

void THashTable::StoreCode(uint32_t key, uint16_t code) {
    uint32_t slot;
    // A key stored twice keeps its first code, the one a lookup would meet first.
    if (Probe(key, slot) < 0)
        StoreAt(slot, key, code);
}

void THashTable::RaiseFull() {
    throw EOutOfRange("LZW string table is full");
}

// ---- encoder base ----

void TGIFEncoder::EncodeImage(TStream& target, uint8_t bitsPerPixel, int32_t width, int32_t height,
                              bool interlaced, std::span<const uint8_t> pixels, int32_t colorLimit) {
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
        if (hasPixels)
            EncodeAll();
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

bool TGIFEncoder::StepPixel() {
    if (--pixelsLeft_ > 0)
        return true;
    if (!interlaced_ || currentRow_ < 0)
        return false;
    pixelsLeft_ = width_;
    currentRow_ = NextInterlacedRow(currentRow_, pass_, height_);
    if (currentRow_ < 0)
        return false;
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
    if (n > 0)
        writer_->Write(bytes_.data(), static_cast<int64_t>(n));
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
    if (table_)
        table_->ResetSlots();
    if (recent_)
        std::fill_n(recent_, kRecentCount, kNoRecent);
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
// interlace order.
void TLZWEncoder::EncodeSpans(THashTable& table, uint32_t* recent) {
    const uint32_t colorLimit = colorLimit_ > 0 ? static_cast<uint32_t>(colorLimit_) : 0;
    const int64_t spanLength = interlaced_ ? width_ : static_cast<int64_t>(width_) * height_;
    int32_t row = 0;
    int pass = 0;
    const uint8_t* p = pixels_;
    const uint8_t* end = p + spanLength;

    uint32_t current = *p++;
    if (current >= colorLimit)
        RaiseGifError(gifmsg::sInvalidColor);
    for (;;) {
        // Colours are checked a span ahead, so that the loop itself needs no check; encoding stops
        // at the first pixel outside the table.
        const uint8_t* const stop = FirstOutsideTable(p, end, colorLimit);
        TRun run{p, current, packer_, codeWidth_, nextFreeCode_};
        for (;;) {
            const TRunStop why = RunSpan(run, stop, table, recent, bytes_.data());
            packer_ = run.packer;
            codeWidth_ = run.width;
            codeLimit_ = codeWidth_ == 12 ? 4096 : LargestCodeForWidth(codeWidth_);
            nextFreeCode_ = run.nextFree;
            if (packer_.fill >= kByteFlushMark)
                FlushBytes();
            if (why == TRunStop::kClear)
                EmitClear();
            if (why == TRunStop::kSpanEnd)
                break;
            run.packer = packer_;
            run.width = codeWidth_;
            run.nextFree = nextFreeCode_;
        }
        current = run.current;
        if (stop != end)
            RaiseGifError(gifmsg::sInvalidColor);
        if (!NextSpan(row, pass, p, end))
            break;
    }
    currentString_ = static_cast<int>(current);
}

// The hot loop: it calls nothing that returns, so that its state stays in registers.
TLZWEncoder::TRunStop TLZWEncoder::RunSpan(TRun& run, const uint8_t* stop, THashTable& table,
                                           uint32_t* recent, uint8_t* bytes) {
    const uint8_t* p = run.next;
    uint32_t current = run.current;
    TCodePacker packer = run.packer;
    int width = run.width;
    int nextFree = run.nextFree;
    TRunStop why = TRunStop::kSpanEnd;
    // A local view of the table, so that the compiler keeps its address in a register.
    THashTable::TView dict = table.View();
    while (p != stop) {
        const uint32_t pixel = *p++;
        const uint32_t last = recent[current];
        if ((last >> 16) == pixel) {
            current = last & 0xFFFF;
            continue;
        }
        const uint32_t key = (current << 8) | pixel;
        uint32_t slot;
        const int code = dict.Probe(key, slot);
        if (code >= 0) {
            recent[current] = (pixel << 16) | static_cast<uint32_t>(code);
            current = static_cast<uint32_t>(code);
            continue;
        }
        // The string ends here: its code goes out, and the string plus this pixel gets the next free
        // code, unless the table is full, which starts it over.
        const bool full = packer.Put(current, width, bytes);
        // Below width 12 the limit is 2^width - 1; at 12 the next free code never reaches 4096.
        if ((nextFree >> width) != 0)
            ++width;
        if (nextFree >= kLastAssignableCode + 1) {
            current = pixel;
            why = TRunStop::kClear;
            break;
        }
        dict.StoreAt(slot, key, static_cast<uint16_t>(nextFree));
        recent[current] = (pixel << 16) | static_cast<uint32_t>(nextFree);
        ++nextFree;
        current = pixel;
        if (full) {
            why = TRunStop::kFlush;
            break;
        }
    }
    run.next = p;
    run.current = current;
    run.packer = packer;
    run.width = width;
    run.nextFree = nextFree;
    return why;
}

} // namespace clipmint
