#pragma once
// The LZW decoder of GIF image data: reads one image data block (code-size byte, sub-blocks of codes
// packed least significant bit first, terminator) into a frame's pixel buffer.
//
// Usage, by the frame that reads itself:
//     fill pixels with the transparent index (or 0), then
//     TLZWDecoder decoder;
//     decoder.OnWarning = ...;
//     decoder.DecodePixels(stream, width, height, interlaced, pixels);
// Pixels the data do not reach keep their fill. A well-formed block leaves the stream right behind
// its terminator.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Events.h"
#include "platform/core/Stream.h"

namespace clipmint {

class TLZWDecoder {
  public:
    // Decodes the block at the stream's position into pixels: width × height bytes, rows top-down.
    // Raises "Circular decoder table entry" for a string chain that loops and "Premature end of data"
    // for sub-block data cut short; data that simply end give the warning "Decoder bit buffer
    // under-run" and leave the rest of the pixels as they were.
    void DecodePixels(TStream& stream, int32_t width, int32_t height, bool interlaced,
                      std::span<uint8_t> pixels);
    // Decodes up to count pixels in the order they are stored into out. Room for count pixels, or for a
    // large count as many as the block's codes can give if that is fewer, is set aside at once (the
    // caller checks count against its limits); the memory is touched only as the data fill it, so
    // data cut short cost no more than they hold, and no pixel is copied on the way.
    // Returns how many pixels the data gave; errors and warnings as DecodePixels.
    int64_t DecodeSequence(TStream& stream, int64_t count, std::vector<uint8_t>& out);

    // Receives the warnings, always of severity 1.
    TWarningEvent OnWarning;

  private:
    static constexpr int kMaxCodes = 4096;
    // Room for a string of the longest chain plus the value pushed before it.
    static constexpr int kStackSize = 8192;
    static constexpr int kNoData = -1;
    static constexpr int kEndOfData = -2;

    // Up to this many pixels DecodeSequence sets aside room for all of them without looking ahead at
    // the block's codes.
    static constexpr int64_t kLookAheadPixels = int64_t{4} << 20;

    // Reads past the sub-blocks at the stream's position up to and with their terminator (or to the
    // end of the stream); returns the bytes of data they claim to hold.
    static int64_t PassOverSubBlocks(TStream& stream);
    // The bytes of codes in the sub-blocks from the stream's position to the terminator (or the end of
    // the stream), without moving it.
    static int64_t CodeBytesAhead(TStream& stream);
    // Reads the code-size byte and sets up the table; false when the stream holds no byte.
    bool BeginBlock(TStream& stream);
    // Reads the end of the block after the last pixel wanted, up to its terminator.
    void EndBlock();
    // After an error: one more value, so the block is passed over as far as it goes; errors dropped.
    void PassOverAfterError() noexcept;
    // The next code of width bits, or kNoData when the data have run out.
    int ReadCodeBits(int width);
    // The first pixel value of the next string (the rest wait on the stack), kNoData, or kEndOfData.
    int DecodeNextString();
    // The same for a code already read, and for one that is neither the clear nor the end code.
    int DecodeCode(int code);
    int DecodeString(int code);
    // Enters the previous string followed by firstValue_ as the next free code.
    void AddEntry();
    // The next pixel value, kNoData or kEndOfData.
    int NextDecodedValue();
    void ResetTable();
    void SkipRemainingBlocks();
    void Warn(const char* text);

    TStream* stream_ = nullptr;
    uint8_t codeSize_ = 0;
    int codeWidth_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    int widthLimit_ = 0;
    int nextFreeCode_ = 0;
    // Entry k is the string of prefix_[k] followed by suffix_[k]. Only the low 8 bits of a value
    // ever reach a pixel, so bytes hold them.
    std::array<uint16_t, kMaxCodes> prefix_{};
    std::array<uint8_t, kMaxCodes> suffix_{};
    // The length each entry's string had when it was made. DecodeSequence writes a string straight
    // into place from it, and checks the chain on the way: an entry that pointed ahead of the table
    // (possible only in broken data) takes the general way through the stack.
    std::array<uint16_t, kMaxCodes> length_{};
    int firstValue_ = 0;
    int previousCode_ = 0;
    std::array<uint8_t, kStackSize> stack_{};
    int stackTop_ = 0;
    // The unread bytes of the previous sub-blocks (at most three: less than one code), then the
    // current one; the three bytes read for a code always lie inside.
    std::array<uint8_t, 3 + 255 + 3> bitBuffer_{};
    int validBytes_ = 0;
    int bitPosition_ = 0;
    int bitEnd_ = 0;
    bool initialClear_ = false;
    bool tableReady_ = false;
    int highestEntry_ = 0; // entries at and above it are as the last clear left them
    bool terminatorSeen_ = false;
};

} // namespace clipmint
