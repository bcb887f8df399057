/*
 * Compresses a frame's palette indexes into GIF image data. EncodeGIFLZW checks the size and every
 * index, writes the code size byte, fills a TLZWEncodeState, runs CompressPixels and writes the
 * block terminator. CompressPixels pulls pixels through NextPixel, which walks rows in plain or
 * interlaced order, looks each prefix-and-pixel pair up in the open-addressed hash table and hands
 * codes to OutputCode. OutputCode packs codes into bitBuffer, widens the code width as the
 * dictionary grows, and passes whole bytes to AddPacketByte, which writes length-prefixed
 * sub-blocks to the stream.
 */
#include "legacy-gifwriter/LzwEncoder.h"

#include <array>
#include <memory>

#include "platform/core/Exceptions.h"

namespace clipmint::legacy {

namespace {

constexpr int kHashSize = 5003;
constexpr int kMaxCodes = 4096;
constexpr int kHashShift = 4; // 8 minus the doublings that take 5003 to 65536 or more

constexpr std::array<uint32_t, 17> kMasks = {0x0000, 0x0001, 0x0003, 0x0007, 0x000F, 0x001F,
                                             0x003F, 0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF,
                                             0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF};

// The work record of one call.
struct TLZWEncodeState {
    int32_t width = 0, height = 0;
    int32_t column = 0, row = 0;
    const uint8_t* cursor = nullptr;
    int64_t pixelsLeft = 0;
    int32_t pass = 0;
    bool interlaced = false;
    const uint8_t* pixels = nullptr;
    int32_t initialWidth = 0;
    int32_t codeWidth = 0;
    int32_t largestCode = 0;
    int32_t clearCode = 0;
    int32_t endCode = 0;
    int32_t nextCode = 0;
    int32_t clearPending = 0;
    int32_t packetCount = 0;
    // Each slot holds the key (pixel << 12) + prefix of a dictionary string, or -1 when free;
    // codeTable at the same slot holds that string's code.
    std::array<int32_t, kHashSize> hashTable{};
    std::array<uint16_t, kHashSize> codeTable{};
    // bitBuffer holds bitCount bits not yet written, the oldest in the lowest bits.
    uint32_t bitBuffer = 0;
    int32_t bitCount = 0;
    std::array<uint8_t, 256> packet{};
    TStream* stream = nullptr;
    // The width codes return to after a clear code.
    int32_t clearWidth = 0;

    void ClearHashTable() { hashTable.fill(-1); }

    void FlushPacket() {
        if (packetCount > 0) {
            // The length byte goes first, then the data; packetCount never passes
            // kLegacyPacketSize here, so it fits one byte.
            const auto n = static_cast<uint8_t>(packetCount);
            stream->Write(&n, 1);
            stream->Write(packet.data(), packetCount);
            packetCount = 0;
        }
    }

    void AddPacketByte(uint8_t b) {
        packet[static_cast<size_t>(packetCount++)] = b;
        if (packetCount >= kLegacyPacketSize)
            FlushPacket();
    }

    void OutputCode(int32_t code) {
        // Masking keeps only the bitCount pending bits before the new code is placed above them;
        // e.g. with 5 bits pending and 9-bit codes, 14 bits result, one byte goes out and 6
        // remain.
        if (bitCount > 0)
            bitBuffer = (bitBuffer & kMasks[static_cast<size_t>(bitCount)]) |
                        (static_cast<uint32_t>(code) << bitCount);
        else
            bitBuffer = static_cast<uint32_t>(code);
        bitCount += codeWidth;
        while (bitCount >= 8) {
            AddPacketByte(static_cast<uint8_t>(bitBuffer & 0xFF));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
        // The width is checked after the code is written, so the code that fills the current width
        // still uses the old one. At 12 bits largestCode becomes 4096, which nextCode never
        // passes, so the width stays 12 until a clear; after a clear code, clearPending resets it
        // to clearWidth.
        if (nextCode > largestCode || clearPending != 0) {
            if (clearPending != 0) {
                codeWidth = clearWidth;
                largestCode = (1 << codeWidth) - 1;
                clearPending = 0;
            } else {
                ++codeWidth;
                largestCode = codeWidth == 12 ? kMaxCodes : (1 << codeWidth) - 1;
            }
        }
        if (code == endCode) {
            // The end code flushes the last partial byte, zero-filled above, and then the final
            // short sub-block.
            while (bitCount > 0) {
                AddPacketByte(static_cast<uint8_t>(bitBuffer & 0xFF));
                bitBuffer >>= 8;
                bitCount -= 8;
            }
            FlushPacket();
        }
    }

    void ClearBlock() {
        ClearHashTable();
        // The clear code itself goes out at the width in use; the width reset happens inside
        // OutputCode through clearPending.
        nextCode = clearCode + 2;
        clearPending = 1;
        OutputCode(clearCode);
    }

    void AdvancePixel() {
        ++column;
        ++cursor;
        if (column < width)
            return;
        column = 0;
        if (!interlaced) {
            ++row;
        } else {
            // Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every
            // 4th from 2, every 2nd from 1; e.g. height 10 gives rows 0, 8, 4, 2, 6, 1, 3, 5, 7,
            // 9. The while skips passes that have no rows in a short image.
            static constexpr int kStart[4] = {0, 4, 2, 1};
            static constexpr int kStep[4] = {8, 8, 4, 2};
            row += kStep[pass];
            while (row >= height && pass < 3) {
                ++pass;
                row = kStart[pass];
            }
        }
        // Past the last pass the cursor is left alone; pixelsLeft is 0 by then, so NextPixel reads
        // no further.
        if (row < height)
            cursor = pixels + static_cast<int64_t>(row) * width;
    }

    int NextPixel() {
        if (pixelsLeft <= 0)
            return -1;
        --pixelsLeft;
        const int c = *cursor;
        AdvancePixel();
        return c;
    }

    void CompressPixels() {
        clearWidth = initialWidth;
        codeWidth = initialWidth;
        largestCode = (1 << codeWidth) - 1;
        // E.g. 8 bits per pixel: initialWidth 9, clear code 256, end code 257, first free code
        // 258.
        clearCode = 1 << (initialWidth - 1);
        endCode = clearCode + 1;
        nextCode = clearCode + 2;
        packetCount = 0;
        clearPending = 0;

        // With no pixels prefix is -1, the loop does not run, and only the clear and end codes are
        // written.
        int32_t prefix = NextPixel();
        ClearHashTable();
        OutputCode(clearCode);
        int c;
        while ((c = NextPixel()) != -1) {
            const int32_t key = (c << 12) + prefix;
            // With pixel at most 255 and prefix at most 4095 the slot stays below 4096, inside the
            // 5003 slots.
            int i = (c << kHashShift) ^ prefix;
            if (hashTable[static_cast<size_t>(i)] == key) {
                prefix = codeTable[static_cast<size_t>(i)];
                continue;
            }
            if (hashTable[static_cast<size_t>(i)] >= 0) {
                // On a collision the probe steps down by 5003 minus i, wrapping below 0, until it
                // finds the key or a slot that ends the probe; i then marks where a new entry
                // goes.
                const int step = i == 0 ? 1 : kHashSize - i;
                bool found = false;
                do {
                    i -= step;
                    if (i < 0)
                        i += kHashSize;
                    if (hashTable[static_cast<size_t>(i)] == key) {
                        prefix = codeTable[static_cast<size_t>(i)];
                        found = true;
                        break;
                    }
                } while (hashTable[static_cast<size_t>(i)] > 0);
                if (found)
                    continue;
            }
            // No match: the longest known string goes out, and prefix plus pixel gets the next
            // code in slot i; once all 4096 codes are used the table is cleared instead.
            OutputCode(prefix);
            prefix = c;
            if (nextCode < kMaxCodes) {
                codeTable[static_cast<size_t>(i)] = static_cast<uint16_t>(nextCode++);
                hashTable[static_cast<size_t>(i)] = key;
            } else {
                ClearBlock();
            }
        }
        // Emits the string still held when the pixels run out.
        if (prefix != -1)
            OutputCode(prefix);
        OutputCode(endCode);
    }
};

} // namespace

void EncodeGIFLZW(TStream& stream, int32_t height, int32_t width, bool interlaced, const uint8_t* pixels,
                  int32_t bitsPerPixel) {
    if (width < 0 || height < 0)
        throw EOutOfRange("Invalid image size");
    // The code size is at least 2; a 1-bit image uses size 2, so indexes up to 3 pass the check
    // below.
    const int32_t codeSize = bitsPerPixel <= 1 ? 2 : bitsPerPixel;
    if (codeSize > 8)
        throw EOutOfRange("Invalid bits per pixel");
    // Computed in 64 bits so width times height cannot overflow int32.
    const int64_t count = int64_t{width} * height;
    // An index beyond the code size would make a code stream no decoder reads back.
    for (int64_t i = 0; i < count; ++i)
        if (pixels[i] >> codeSize != 0)
            throw EOutOfRange("Pixel index beyond the colour table");

    // The state is heap-allocated; its two hash arrays alone take about 30 KB.
    auto s = std::make_unique<TLZWEncodeState>();
    s->width = width;
    s->height = height;
    s->pixels = pixels;
    s->cursor = pixels;
    s->pixelsLeft = count;
    s->interlaced = interlaced;
    s->stream = &stream;

    const auto sizeByte = static_cast<uint8_t>(codeSize);
    stream.Write(&sizeByte, 1);
    s->initialWidth = codeSize + 1;
    s->CompressPixels();
    const uint8_t terminator = 0;
    stream.Write(&terminator, 1);
}

} // namespace clipmint::legacy
