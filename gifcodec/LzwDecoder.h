#pragma once
// The LZW decoder of GIF image data: reads one image data block (code-size byte, sub-blocks,
// terminator) into a caller's buffer of one colour index per pixel, row by row or interlaced.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "Stream.h"

namespace clipmint {

class TLZWDecoder {
public:
    // Warnings ("Premature end of data", "Decoder bit buffer under-run"), severity 1.
    std::function<void(uint8_t severity, const std::string& text)> OnWarning;

    // Decodes the block at the stream position into pixels (width x height bytes, already filled
    // with the value that pixels the data does not reach keep). Leaves the stream behind the block's
    // terminator when the block is whole. Raises "Premature end of data" for a sub-block cut short
    // and "Circular decoder table entry" for a string chain that loops.
    void DecodeImage(TStream& stream, int width, int height, bool interlaced, std::span<uint8_t> pixels);

private:
    static constexpr int kTableSize = 4096;
    static constexpr int kStackSize = 8192;

    int ReadCodeBits(int width);
    int DecodeNextString();
    int NextDecodedValue();
    void Warn(const char* text);
    void Push(int value);
    void SkipRemainingBlocks();

    TStream* stream_ = nullptr;
    int codeSize_ = 0, codeWidth_ = 0, clearCode_ = 0, endCode_ = 0, widthLimit_ = 0, nextFree_ = 0;
    int firstValue_ = 0, previousCode_ = 0;
    std::array<uint16_t, kTableSize> prefix_{};
    std::array<uint8_t, kTableSize> suffix_{};
    std::array<uint8_t, kStackSize> stack_{};
    int stackTop_ = 0;
    std::array<uint8_t, 2 + 255> bits_{};
    int validBytes_ = 2, bitPos_ = 0, bitEnd_ = 0;
    bool initialClear_ = true, terminatorSeen_ = false;
};

} // namespace clipmint
