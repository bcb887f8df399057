#pragma once
// Single-frame GIF files put together by hand around image data under test, and giflib (a decoder
// nobody here wrote) to read them back.
#include "tests/gifcodec/GiflibMemory.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace giflibtest {

using Bytes = std::vector<uint8_t>;

// Rows of a frame in the order an interlaced GIF stores them.
inline std::vector<int> InterlacedRowOrder(int height) {
    std::vector<int> rows;
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int r = start[pass]; r < height; r += step[pass])
            rows.push_back(r);
    return rows;
}

// GIF87a with a global table of tableSize grey entries (padded to a power of two, at least 2), one
// image descriptor covering the screen, the given image data block and the trailer.
inline Bytes AssembleGif(int width, int height, int tableSize, bool interlaced, const Bytes& imageData) {
    int bits = 1;
    while ((1 << bits) < tableSize)
        ++bits;
    Bytes g = {'G', 'I', 'F', '8', '7', 'a'};
    auto put16 = [&](int v) {
        g.push_back(static_cast<uint8_t>(v));
        g.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(width);
    put16(height);
    g.push_back(static_cast<uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
    g.push_back(0);
    g.push_back(0);
    for (int i = 0; i < (1 << bits); ++i)
        for (int c = 0; c < 3; ++c)
            g.push_back(static_cast<uint8_t>(i));
    g.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    g.push_back(interlaced ? 0x40 : 0x00);
    g.insert(g.end(), imageData.begin(), imageData.end());
    g.push_back(0x3B);
    return g;
}

struct Decoded {
    std::string error;           // empty when giflib read the whole file
    std::vector<uint8_t> pixels; // rows top-down
};

// Reads the first frame with giflib, line by line in stored order, placing interlaced lines in their
// rows, and checks that the file ends with the trailer right after the frame.
inline Decoded DecodeWithGiflib(const Bytes& file) {
    GiflibMemorySource src{&file};
    Decoded out;
    int err = 0;
    GifFileType* gif = OpenGifOrError(src, out.error);
    if (!gif)
        return out;
    auto fail = [&](const char* where) { out.error = GiflibErrorText(where, gif); };
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK || type != IMAGE_DESC_RECORD_TYPE) {
        fail("record");
    } else if (DGifGetImageDesc(gif) != GIF_OK) {
        fail("descriptor");
    } else {
        const int w = gif->Image.Width, h = gif->Image.Height;
        out.pixels.assign(static_cast<size_t>(w) * h, 0);
        std::vector<int> rows;
        if (gif->Image.Interlace) {
            rows = InterlacedRowOrder(h);
        } else {
            for (int r = 0; r < h; ++r)
                rows.push_back(r);
        }
        for (int r : rows) {
            if (DGifGetLine(gif, out.pixels.data() + static_cast<size_t>(r) * w, w) != GIF_OK) {
                fail("line");
                break;
            }
        }
        if (out.error.empty() && (DGifGetRecordType(gif, &type) != GIF_OK || type != TERMINATE_RECORD_TYPE))
            out.error = "no trailer right after the frame";
    }
    DGifCloseFile(gif, &err);
    return out;
}

// The sub-block layout of an image data block: empty when it is well formed (code-size byte, sub-blocks
// of 255 bytes but the last of 1 to 255, the terminator as the very last byte), else what is wrong.
inline std::string CheckBlockLayout(const Bytes& block) {
    if (block.size() < 2)
        return "too short";
    size_t pos = 1;
    for (;;) {
        if (pos >= block.size())
            return "no terminator";
        const size_t n = block[pos];
        if (n == 0)
            return pos + 1 == block.size() ? "" : "bytes after the terminator";
        if (pos + 1 + n > block.size())
            return "sub-block runs past the end";
        pos += 1 + n;
        if (n != 255 && (pos >= block.size() || block[pos] != 0))
            return "short sub-block before the last";
    }
}

} // namespace giflibtest
