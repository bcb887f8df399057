#include "gifcodec/StreamPrimitives.h"

#include <algorithm>
#include <cstring>

#include "gifcodec/GifError.h"

namespace clipmint {

int BitsForColors(int count) {
    if (count <= 0)
        return 0;
    int bits = 1;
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
    for (const std::string& line : lines) {
        size_t done = 0;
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
    while (TryGetByte(stream, n) && n != 0) {
        ReadExactly(stream, data, n);
        lines.emplace_back(data, ::strnlen(data, n));
    }
}

} // namespace clipmint
