/*
 * Writes and patches the NETSCAPE2.0 application extension that carries a GIF's loop count.
 * PutLoopBlock emits the fixed 19-byte block. PatchGIFLoopCount copies a GIF from one stream to
 * another, stamping "89a", widening the logical screen and placing that block right after the
 * global colour table, dropping a loop block that already stood there. SetGIFLoopCount loads a
 * file into memory, patches it into a second memory stream and writes it back only when the patch
 * succeeded.
 */
#include "legacy-gifwriter/LoopCount.h"

#include <algorithm>
#include <cstring>

namespace clipmint::legacy {

namespace {

constexpr char kNetscapeId[] = "NETSCAPE2.0";

// The loop block without its count.
bool IsLoopBlock(const uint8_t* b) {
    // Bytes 16 and 17, the count, are not compared, so a loop block with any count matches.
    return b[0] == 0x21 && b[1] == 0xFF && b[2] == 0x0B && std::memcmp(b + 3, kNetscapeId, 11) == 0 &&
           b[14] == 0x03 && b[15] == 0x01 && b[18] == 0x00;
}

} // namespace

void PutLoopBlock(TBlockSink& out, uint16_t loopCount) {
    uint8_t b[kLoopBlockSize] = {0x21, 0xFF, 0x0B};
    std::memcpy(b + 3, kNetscapeId, 11);
    b[14] = 0x03;
    b[15] = 0x01;
    // The count is stored low byte first; e.g. 1000 (0x03E8) is written as E8 03.
    b[16] = static_cast<uint8_t>(loopCount & 0xFF);
    b[17] = static_cast<uint8_t>(loopCount >> 8);
    b[18] = 0x00;
    out.Put(b, kLoopBlockSize);
}

bool PatchGIFLoopCount(TStream& source, TStream& target, uint16_t loopCount, int32_t minWidth,
                       int32_t minHeight) {
    if (minWidth > kMaxGifCoordinate || minHeight > kMaxGifCoordinate)
        throw ELegacyGIFError("The logical screen does not fit a GIF file (0 to 65535)");
    uint8_t header[13];
    if (source.Read(header, 13) < 13 || std::memcmp(header, "GIF", 3) != 0)
        return false;
    std::memcpy(header + 3, "89a", 3);
    // Width and height are little-endian 16-bit fields; e.g. 40 01 reads as 320, and a minWidth of
    // 400 rewrites them as 90 01.
    const int width = std::max<int>(header[6] | header[7] << 8, minWidth);
    const int height = std::max<int>(header[8] | header[9] << 8, minHeight);
    header[6] = static_cast<uint8_t>(width & 0xFF);
    header[7] = static_cast<uint8_t>(width >> 8);
    header[8] = static_cast<uint8_t>(height & 0xFF);
    header[9] = static_cast<uint8_t>(height >> 8);

    // Everything up to the loop block goes out only once it is known to be there, so that a source
    // too short for its table leaves the target untouched.
    TMemoryStream head;
    head.WriteBuffer(header, 13);
    if ((header[10] & 0x80) != 0)
        head.CopyFrom(source, 3 * (int64_t{1} << ((header[10] & 7) + 1)));
    const int64_t p = source.Position();
    uint8_t block[kLoopBlockSize];
    const bool replace = source.Read(block, kLoopBlockSize) == kLoopBlockSize && IsLoopBlock(block);
    // When no loop block matches, the position is rewound so the 19 bytes just read go out
    // unchanged after the new block.
    source.SetPosition(replace ? p + kLoopBlockSize : p);

    head.SaveToStream(target);
    TBlockSink out(target, nullptr);
    PutLoopBlock(out, loopCount);
    const int64_t rest = source.Size() - source.Position();
    if (rest > 0)
        target.CopyFrom(source, rest);
    return true;
}

void SetGIFLoopCount(const std::string& fileName, uint16_t loopCount, int32_t minWidth, int32_t minHeight) {
    TMemoryStream source;
    source.LoadFromFile(fileName);
    TMemoryStream patched;
    if (PatchGIFLoopCount(source, patched, loopCount, minWidth, minHeight))
        patched.SaveToFile(fileName);
}

} // namespace clipmint::legacy
