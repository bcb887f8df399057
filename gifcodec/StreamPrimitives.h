#pragma once
// Small helpers every block reader and writer of the codec uses: bits for a colour count, single
// bytes, exact reads, and text carried as GIF data sub-blocks.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Bitmap.h" // AlignedRowBytes
#include "platform/core/Stream.h"

namespace clipmint {

// Lines of text, as the comment and plain-text blocks hold them (one line a data sub-block), or the
// raw sub-blocks of application data. All lines share one buffer: a file may hold millions of
// 1-byte sub-blocks, and a string object each would cost many times the bytes read.
class TStringList {
  public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string_view> lines);
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](size_t i) const;
    // Lines beyond 4 GiB of text in all raise EOutOfRange.
    void push_back(std::string_view line);
    void clear();
    friend bool operator==(const TStringList&, const TStringList&) = default;

  private:
    std::string text_;
    std::vector<uint32_t> ends_; // where each line ends in text_
};

// 0 for 0 colours, else the smallest b >= 1 with 2^b >= count (8 for 129..256).
int BitsForColors(int count);

// Writes one byte; a byte the stream does not take raises EWriteError.
void PutByte(TStream& stream, uint8_t value);
// Reads one byte; at the end of the stream raises "Premature end of data".
uint8_t GetByte(TStream& stream);
// Reads one byte if there is one; false at the end of the stream.
bool TryGetByte(TStream& stream, uint8_t& value);
// Reads exactly count bytes; fewer raise "Premature end of data".
void ReadExactly(TStream& stream, void* buffer, int64_t count);
// Skips count bytes by reading them; fewer raise "Premature end of data".
void SkipExactly(TStream& stream, int64_t count);

// Each line as sub-blocks of at most 255 bytes (an empty line writes nothing), then one 0x00.
void WriteTextBlocks(TStream& stream, const TStringList& lines);
// Clears lines, then reads sub-blocks until a 0 length byte or the end of the stream; every
// sub-block becomes one line, cut at its first zero byte. A sub-block cut short raises.
void ReadTextBlocks(TStream& stream, TStringList& lines);

// Little-endian 16-bit values as the GIF blocks store them.
inline void PutLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t GetLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace clipmint
