#include "gifcodec/RleEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gifcodec/GifError.h"
#include "gifcodec/GifImage.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibOracle.h"

using namespace clipmint;
using giflibtest::Bytes;
using giftest::Hex;

namespace {

const auto Encode = &giftest::EncodeBlock<TRLEEncoder>;

// The codes of an image data block, read at the widths a decoder uses: after a clear code the first
// width; every code but the first after a clear adds a table entry, and the width grows once the
// next free entry reaches 2^width (at most 12).
std::vector<int> CodesOf(const Bytes& block) {
    const int codeSize = block[0];
    Bytes data;
    for (size_t pos = 1; pos < block.size() && block[pos] != 0; pos += 1 + block[pos])
        data.insert(data.end(), block.begin() + static_cast<long>(pos) + 1,
                    block.begin() + static_cast<long>(pos) + 1 + block[pos]);
    const int clear = 1 << codeSize, end = clear + 1;
    int width = codeSize + 1, nextFree = clear + 2;
    bool first = true;
    std::vector<int> codes;
    size_t bit = 0;
    while (bit + static_cast<size_t>(width) <= data.size() * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        codes.push_back(code);
        if (code == end)
            break;
        if (code == clear) {
            width = codeSize + 1;
            nextFree = clear + 2;
            first = true;
            continue;
        }
        if (!first && ++nextFree == (1 << width) && width < 12)
            ++width;
        first = false;
    }
    return codes;
}

Bytes Repeat(std::initializer_list<std::pair<int, int>> runs) {
    Bytes p;
    for (auto [value, count] : runs)
        p.insert(p.end(), static_cast<size_t>(count), static_cast<uint8_t>(value));
    return p;
}

} // namespace

TEST(RleEncoder, WorkedExamplesComeOutByteForByte) {
    EXPECT_EQ(Hex(Encode(8, 10, 1, false, Bytes(10, 5), 256)), "08 07 00 0b 08 1c 48 30 20 00");
    EXPECT_EQ(Hex(Encode(1, 4, 1, false, {0, 0, 1, 1}, 2)), "02 03 04 12 05 00");
    // One pixel: a clear code, the pixel and the end code.
    EXPECT_EQ(CodesOf(Encode(8, 1, 1, false, {7}, 256)), (std::vector<int>{256, 7, 257}));
}

TEST(RleEncoder, IntegerSqrtAndRunCost) {
    for (int64_t x : {0, 1, 2, 3, 4, 8, 9, 15, 16, 17, 99, 100, 4095, 1 << 20, 123456789})
        EXPECT_EQ(TRLEEncoder::IntegerSqrt(x), static_cast<int64_t>(std::floor(std::sqrt(double(x))))) << x;
    // Runs of 1, 1 + 2, 1 + 2 + 3 ... pixels after a clear cost 1, 2, 3 ... codes.
    EXPECT_EQ(TRLEEncoder::RunCost(1, 3837), 1);
    EXPECT_EQ(TRLEEncoder::RunCost(10, 3837), 4);
    EXPECT_EQ(TRLEEncoder::RunCost(11, 3837), 5);
    // A table's worth (1 + 2 + 3 = 6 with a budget of 3) costs the budget, and the rest starts over.
    EXPECT_EQ(TRLEEncoder::RunCost(6, 3), 3);
    EXPECT_EQ(TRLEEncoder::RunCost(13, 3), 3 + 3 + 1);
    // Otherwise the smallest n with 1 + 2 + ... + n >= length.
    for (int64_t length : {2, 3, 4, 5, 100, 4095, 4096, 4097, 99999, 7000000}) {
        int64_t n = 0;
        while (n * (n + 1) / 2 < length)
            ++n;
        EXPECT_EQ(TRLEEncoder::RunCost(length, 3837), n) << length;
    }
}

TEST(RleEncoder, LongRunsReuseTheLongestRunCodeUnlessRestartingIsCheaper) {
    // 10 × 5 builds 258..260 (runs of 2 to 4); a later run of 12 repeats 260 three times.
    EXPECT_EQ(CodesOf(Encode(8, 23, 1, false, Repeat({{5, 10}, {7, 1}, {5, 12}}), 256)),
              (std::vector<int>{256, 5, 258, 259, 260, 7, 260, 260, 260, 257}));
    // With only a run of 2 in the table, 100 more would take 50 codes: a clear and a fresh table
    // (1 + 2 + ... + 13 + 9) take 14.
    const std::vector<int> codes = CodesOf(Encode(8, 104, 1, false, Repeat({{5, 3}, {7, 1}, {5, 100}}), 256));
    const std::vector<int> expected = {256, 5,   258, 7,   256, 5,   258, 259, 260, 261,
                                       262, 263, 264, 265, 266, 267, 268, 269, 265, 257};
    EXPECT_EQ(codes, expected);
}

TEST(RleEncoder, SinglePixelsGetAClearCodeAfterEveryNineOr254Codes) {
    struct Case {
        uint8_t bits;
        int colors;
        size_t codesPerClear;
    };
    for (const Case c : {Case{1, 2, 9}, Case{2, 4, 9}, Case{3, 8, 9}, Case{8, 256, 254}}) {
        Bytes pixels(3000);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i % static_cast<size_t>(c.colors));
        const std::vector<int> codes = CodesOf(Encode(c.bits, 3000, 1, false, pixels, c.colors));
        const int clear = c.colors < 4 ? 4 : c.colors;
        size_t since = 0, groups = 0;
        for (size_t i = 1; i < codes.size(); ++i) {
            if (codes[i] == clear) {
                EXPECT_EQ(since, c.codesPerClear) << int(c.bits) << " at code " << i;
                since = 0;
                ++groups;
            } else if (codes[i] != clear + 1) {
                ++since;
            }
        }
        EXPECT_EQ(groups, (pixels.size() - 1) / c.codesPerClear) << int(c.bits);
    }
}

TEST(RleEncoder, GiflibReadsBackRunsOfEveryLengthForEveryColourCount) {
    std::vector<int> lengths;
    for (int n = 1; n <= 300; ++n)
        lengths.push_back(n);
    for (int n : {1000, 4000, 7371, 7381, 20000, 60000})
        lengths.push_back(n);
    for (int colors : {2, 3, 4, 5, 8, 16, 17, 100, 255, 256}) {
        std::mt19937 rng(static_cast<unsigned>(colors));
        Bytes pixels;
        // Runs of one colour next to runs of another, and the same colour again soon, so that run
        // codes are built, reused and thrown away.
        for (int n : lengths) {
            const auto v = static_cast<uint8_t>(rng() % static_cast<unsigned>(std::min(colors, 3)));
            pixels.insert(pixels.end(), static_cast<size_t>(n), v);
            pixels.push_back(static_cast<uint8_t>(rng() % static_cast<unsigned>(colors)));
        }
        const int width = 997;
        const int height = static_cast<int>((pixels.size() + width - 1) / width);
        pixels.resize(static_cast<size_t>(width) * height, 1);
        int bits = 1;
        while ((1 << bits) < colors)
            ++bits;
        for (bool interlaced : {false, true}) {
            const Bytes block = Encode(static_cast<uint8_t>(bits), width, height, interlaced, pixels, colors);
            EXPECT_EQ(giflibtest::CheckBlockLayout(block), "");
            const auto decoded = giflibtest::DecodeWithGiflib(
                giflibtest::AssembleGif(width, height, colors, interlaced, block));
            ASSERT_EQ(decoded.error, "") << colors;
            EXPECT_TRUE(decoded.pixels == pixels) << colors << (interlaced ? " interlaced" : "");
        }
    }
}

TEST(RleEncoder, ColourBeyondTheTableIsRefused) {
    EXPECT_EQ(giftest::GifErrorOf([] {
                  Encode(3, 4, 1, false, {0, 0, 1, 5}, 5);
              }),
              "Color not in color table");
}

TEST(RleEncoder, FramesOfAnImageSetToRunLengthUseIt) {
    TGIFImage image;
    image.EncoderKind = ekRunLength;
    TBitmap b(10, 1, TPixelFormat::pf8bit);
    TPalette pal(256);
    for (int i = 0; i < 256; ++i)
        pal[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), 0, 0, 0};
    b.SetPalette(pal);
    Bytes pixels(10);
    for (int x = 0; x < 10; ++x) {
        pixels[static_cast<size_t>(x)] = static_cast<uint8_t>(5 + x % 2);
        b.SetPixelValue(x, 0, 5 + x % 2);
    }
    image.AddFrame(b);
    auto written = [&] {
        TMemoryStream out;
        image.FrameAt(0).EncodePixels(out);
        return out.Bytes();
    };
    const Bytes rle = Encode(8, 10, 1, false, pixels, 256);
    EXPECT_EQ(written(), rle);
    image.EncoderKind = ekLZW;
    TMemoryStream lzw;
    TLZWEncoder().EncodeImage(lzw, 8, 10, 1, false, pixels, 256);
    EXPECT_NE(lzw.Bytes(), rle);
    EXPECT_EQ(written(), lzw.Bytes());
}
