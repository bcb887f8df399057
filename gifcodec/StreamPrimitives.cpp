/*
 * Byte-level helpers for GIF streams: single bytes and exact-length reads that raise the
 * out-of-data error at an early end, and text as sub-blocks of at most 255 bytes closed by a zero
 * byte.
 */
#include "gifcodec/StreamPrimitives.h"

#include <algorithm>
#include <cstring>

#include "gifcodec/GifError.h"
#include "platform/core/Exceptions.h"

namespace clipmint {

TStringList::TStringList(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines)
        push_back(line);
}

std::string_view TStringList::operator[](size_t i) const {
    const size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

void TStringList::push_back(std::string_view line) {
    // Offsets are 32-bit, so the whole text stays within 4 GiB.
    if (line.size() > UINT32_MAX - text_.size())
        throw EOutOfRange("Text of more than 4 GiB");
    text_.append(line);
    ends_.push_back(static_cast<uint32_t>(text_.size()));
}

void TStringList::clear() {
    text_.clear();
    text_.shrink_to_fit();
    ends_.clear();
    ends_.shrink_to_fit();
}

int BitsForColors(int count) {
    if (count <= 0)
        return 0;
    int bits = 1;
    // Smallest width of at least 1 whose 2^bits holds count: 5 gives 3, while 1 and 2 give 1;
    // capped at 31.
    while (bits < 31 && (1 << bits) < count)
        ++bits;
    return bits;
}

void PutByte(TStream& stream, uint8_t value) {
    stream.WriteBuffer(&value, 1);
}

bool TryGetByte(TStream& stream, uint8_t& value) {
    return stream.Read(&value, 1) == 1;
}

uint8_t GetByte(TStream& stream) {
    uint8_t b = 0;
    if (!TryGetByte(stream, b))
        RaiseGifError(gifmsg::sOutOfData);
    return b;
}

void ReadExactly(TStream& stream, void* buffer, int64_t count) {
    if (count <= 0)
        return;
    if (stream.Read(buffer, count) != count)
        RaiseGifError(gifmsg::sOutOfData);
}

void SkipExactly(TStream& stream, int64_t count) {
    uint8_t scratch[256];
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, sizeof scratch);
        ReadExactly(stream, scratch, n);
        count -= n;
    }
}

void WriteTextBlocks(TStream& stream, const TStringList& lines) {
    uint8_t block[256];
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        size_t done = 0;
        // Lines go out with no separator, so a 300-byte line gives blocks of 255 and 45 bytes and
        // an empty line writes nothing.
        while (done < line.size()) {
            const size_t n = std::min<size_t>(255, line.size() - done);
            block[0] = static_cast<uint8_t>(n);
            std::memcpy(block + 1, line.data() + done, n);
            stream.WriteBuffer(block, static_cast<int64_t>(n + 1));
            done += n;
        }
    }
    PutByte(stream, 0);
}

void ReadTextBlocks(TStream& stream, TStringList& lines) {
    lines.clear();
    uint8_t n = 0;
    char data[255];
    // Each block becomes one line, cut at its first zero byte; the stream's end stops quietly, but
    // a short block raises the out-of-data error.
    while (TryGetByte(stream, n) && n != 0) {
        ReadExactly(stream, data, n);
        lines.push_back(std::string_view(data, ::strnlen(data, n)));
    }
}

} // namespace clipmint
