#include "gifcodec/LzwEncoder.h"

#include <gtest/gtest.h>

#include <random>

#include "gifcodec/GifError.h"
#include "platform/core/Exceptions.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibOracle.h"

using namespace clipmint;
using giflibtest::Bytes;
using giftest::Hex;

namespace {

const auto Encode = &giftest::EncodeBlock<TLZWEncoder>;

Bytes Noise(size_t n, int colors, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes p(n);
    for (auto& v : p)
        v = static_cast<uint8_t>(rng() % static_cast<unsigned>(colors));
    return p;
}

// A diagonal gradient over the colours with a little ordered dither, as a reduced video frame looks.
Bytes Gradient(int width, int height, int colors) {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Bytes p(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = ((x + y) * (colors - 1) * 16 / (width + height) + kBayer[y & 3][x & 3]) / 16;
            p[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::min(v, colors - 1));
        }
    return p;
}

// Takes what a short write would: up to capacity bytes in all, then nothing.
class LimitedStream final : public TStream {
  public:
    explicit LimitedStream(int64_t capacity) : capacity_(capacity) {}
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t count) override {
        const int64_t n = std::min(count, capacity_ - static_cast<int64_t>(data.size()));
        const auto* b = static_cast<const uint8_t*>(buffer);
        data.insert(data.end(), b, b + n);
        return n;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return static_cast<int64_t>(data.size()); }
    int64_t Size() const override { return static_cast<int64_t>(data.size()); }
    void SetSize(int64_t) override {}
    Bytes data;

  private:
    int64_t capacity_;
};

} // namespace

TEST(LzwEncoder, SmallBlocksComeOutByteForByte) {
    // One pixel with a 2-colour table: clear 4, pixel 0, end 5 at width 3.
    EXPECT_EQ(Hex(Encode(1, 1, 1, false, {0}, 2)), "02 02 44 01 00");
    // No pixels with a 256-colour table: the end code 257 alone at width 9.
    EXPECT_EQ(Hex(Encode(8, 0, 0, false, {}, 256)), "08 02 01 01 00");
    EXPECT_EQ(Hex(Encode(8, 5, 5, false, {}, 256)), "08 02 01 01 00");
    EXPECT_EQ(Hex(Encode(8, 5, 0, false, Bytes(5, 0), 256)), "08 02 01 01 00");
}

TEST(LzwEncoder, CodeSizeIsAtLeastTwoAndAtMostEight) {
    EXPECT_EQ(Encode(0, 1, 1, false, {0}, 1)[0], 2);
    EXPECT_EQ(Encode(1, 1, 1, false, {0}, 2)[0], 2);
    EXPECT_EQ(Encode(5, 1, 1, false, {0}, 32)[0], 5);
    // A request beyond what GIF allows is cut to 8 and still reads back.
    const Bytes pixels = Noise(64, 256, 3);
    const Bytes block = Encode(12, 8, 8, false, pixels, 256);
    EXPECT_EQ(block[0], 8);
    const auto d = giflibtest::DecodeWithGiflib(giflibtest::AssembleGif(8, 8, 256, false, block));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.pixels, pixels);
}

struct RoundTripCase {
    const char* name;
    uint8_t bits;
    int colors;
    int width, height;
    bool interlaced;
    enum { kNoise, kGradient, kFlat } pattern;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class LzwRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(LzwRoundTrip, GiflibReadsBackTheSameIndexes) {
    const RoundTripCase& c = GetParam();
    const size_t n = static_cast<size_t>(c.width) * c.height;
    Bytes pixels;
    switch (c.pattern) {
    case RoundTripCase::kNoise:
        pixels = Noise(n, c.colors, static_cast<unsigned>(c.colors * 1000 + c.height));
        break;
    case RoundTripCase::kGradient:
        pixels = Gradient(c.width, c.height, c.colors);
        break;
    case RoundTripCase::kFlat:
        pixels.assign(n, static_cast<uint8_t>(c.colors - 1));
        break;
    }
    const Bytes block = Encode(c.bits, c.width, c.height, c.interlaced, pixels, c.colors);
    EXPECT_EQ(giflibtest::CheckBlockLayout(block), "");
    const auto decoded = giflibtest::DecodeWithGiflib(
        giflibtest::AssembleGif(c.width, c.height, c.colors, c.interlaced, block));
    ASSERT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.pixels == pixels);
}

// Noise of 300 × 300 needs far more than 4094 codes, so those frames go through several clear codes.
INSTANTIATE_TEST_SUITE_P(
    Frames, LzwRoundTrip,
    testing::Values(RoundTripCase{"OneColor", 0, 1, 16, 16, false, RoundTripCase::kFlat},
                    RoundTripCase{"Bits1Noise", 1, 2, 300, 300, false, RoundTripCase::kNoise},
                    RoundTripCase{"Bits2ThreeColors", 2, 3, 300, 300, false, RoundTripCase::kNoise},
                    RoundTripCase{"Bits3FiveColors", 3, 5, 300, 300, false, RoundTripCase::kNoise},
                    RoundTripCase{"Bits4Noise", 4, 16, 300, 300, false, RoundTripCase::kNoise},
                    RoundTripCase{"Bits5Noise", 5, 32, 300, 300, false, RoundTripCase::kNoise},
                    RoundTripCase{"Bits6Noise", 6, 64, 300, 300, false, RoundTripCase::kNoise},
                    RoundTripCase{"Bits7Of100", 7, 100, 300, 300, false, RoundTripCase::kNoise},
                    RoundTripCase{"Bits8Noise", 8, 256, 300, 300, false, RoundTripCase::kNoise},
                    RoundTripCase{"Bits8Gradient", 8, 256, 640, 360, false, RoundTripCase::kGradient},
                    RoundTripCase{"Bits4Gradient", 4, 16, 640, 360, false, RoundTripCase::kGradient},
                    RoundTripCase{"LargeFlat", 8, 256, 2000, 1500, false, RoundTripCase::kFlat},
                    RoundTripCase{"TallNarrowInterlaced", 8, 256, 3, 400, true, RoundTripCase::kNoise},
                    RoundTripCase{"OnePixel", 8, 256, 1, 1, false, RoundTripCase::kNoise}),
    [](const testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

class LzwInterlaced : public testing::TestWithParam<int> {};

TEST_P(LzwInterlaced, RowsComeInInterlaceOrder) {
    const int height = GetParam(), width = 5;
    // Each row a colour of its own, so any row out of place shows.
    Bytes pixels;
    for (int r = 0; r < height; ++r)
        pixels.insert(pixels.end(), width, static_cast<uint8_t>(r * 7 + 1));
    const Bytes block = Encode(8, width, height, true, pixels, 256);
    const auto decoded =
        giflibtest::DecodeWithGiflib(giflibtest::AssembleGif(width, height, 256, true, block));
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.pixels, pixels);
}

INSTANTIATE_TEST_SUITE_P(Heights, LzwInterlaced, testing::Range(1, 10));

TEST(LzwEncoder, CodeStreamOf255And256BytesSplitsWithoutAnEmptySubBlock) {
    // Every pixel of 0, 1, 2, ... starts a new string, so n pixels cost n + 2 codes of 9 bits:
    // 224 pixels make 2034 bits (255 bytes), 225 pixels 2043 bits (256 bytes).
    for (const int n : {224, 225}) {
        Bytes pixels(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        const Bytes block = Encode(8, n, 1, false, pixels, 256);
        if (n == 224) {
            ASSERT_EQ(block.size(), 1u + 1 + 255 + 1);
            EXPECT_EQ(block[1], 255);
        } else {
            ASSERT_EQ(block.size(), 1u + 1 + 255 + 1 + 1 + 1);
            EXPECT_EQ(block[1], 255);
            EXPECT_EQ(block[257], 1);
        }
        EXPECT_EQ(block.back(), 0);
        const auto decoded = giflibtest::DecodeWithGiflib(giflibtest::AssembleGif(n, 1, 256, false, block));
        ASSERT_EQ(decoded.error, "");
        EXPECT_EQ(decoded.pixels, pixels);
    }
}

TEST(LzwEncoder, ColorBeyondTheTableStopsTheBlockWithoutTerminator) {
    // The limit is the table's entry count: index 5 fails in a 5-entry table although it fits 3 bits.
    TMemoryStream out;
    TLZWEncoder encoder;
    try {
        encoder.EncodeImage(out, 3, 3, 1, false, Bytes{0, 1, 5}, 5);
        FAIL() << "no error";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color not in color table");
    }
    // Code size, then the whole bytes written so far as a last sub-block: clear 8 and pixel 0 at
    // width 4 make the byte 0x08. No terminator.
    EXPECT_EQ(Hex(out.Bytes()), "03 01 08");

    // The first pixel is checked as well.
    TMemoryStream out2;
    TLZWEncoder encoder2;
    EXPECT_THROW(encoder2.EncodeImage(out2, 1, 1, 1, false, Bytes{2}, 2), GIFException);
}

TEST(LzwEncoder, ShortPixelBufferIsRefusedBeforeWriting) {
    TMemoryStream out;
    TLZWEncoder encoder;
    try {
        encoder.EncodeImage(out, 8, 10, 10, false, Bytes(99, 0), 256);
        FAIL() << "no error";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Invalid image dimensions");
    }
    EXPECT_EQ(out.Size(), 0);
}

TEST(LzwEncoder, EveryShortWriteIsReported) {
    const Bytes pixels = Noise(40000, 256, 9);
    const Bytes whole = Encode(8, 200, 200, false, pixels, 256);
    // Code-size byte, first sub-block, a later sub-block, the last sub-block, the terminator.
    for (const int64_t capacity :
         {int64_t{0}, int64_t{1}, int64_t{200}, int64_t{5000}, static_cast<int64_t>(whole.size()) - 3,
          static_cast<int64_t>(whole.size()) - 1}) {
        LimitedStream out(capacity);
        TLZWEncoder encoder;
        EXPECT_THROW(encoder.EncodeImage(out, 8, 200, 200, false, pixels, 256), EWriteError) << capacity;
    }
    LimitedStream exact(static_cast<int64_t>(whole.size()));
    TLZWEncoder encoder;
    encoder.EncodeImage(exact, 8, 200, 200, false, pixels, 256);
    EXPECT_EQ(exact.data, whole);
}

// An encoder that writes each pixel it reads as a code of its own, to see the pixel order.
class PixelOrderEncoder final : public TGIFEncoder {
  public:
    std::vector<uint8_t> seen;

  protected:
    void EncodeAll() override {
        do {
            seen.push_back(*cursor_++);
        } while (StepPixel());
    }
};

TEST(GifEncoder, StepPixelWalksRowsInInterlaceOrder) {
    for (int height = 1; height <= 20; ++height) {
        const int width = 3;
        Bytes pixels(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i / width);
        Bytes expected;
        for (int r : giflibtest::InterlacedRowOrder(height))
            expected.insert(expected.end(), width, static_cast<uint8_t>(r));
        TMemoryStream out;
        PixelOrderEncoder interlaced;
        interlaced.EncodeImage(out, 8, width, height, true, pixels, 256);
        EXPECT_EQ(interlaced.seen, expected) << height;
        PixelOrderEncoder plain;
        plain.EncodeImage(out, 8, width, height, false, pixels, 256);
        EXPECT_EQ(plain.seen, pixels) << height;
    }
}

TEST(HashTable, LookupsEndEvenWhenTheProbeCycleIsFull) {
    // The doubling probe only reaches the slots 2^k mod 8009 (half of them); fill more keys than that
    // half holds, all hashing into it, so that only a bounded probe can end.
    std::vector<bool> inCycle(THashTable::kSlotCount, false);
    for (uint32_t s = 1; !inCycle[s]; s = THashTable::NextProbeSlot(s))
        inCycle[s] = true;
    std::vector<uint32_t> keys;
    uint32_t absent = 0;
    for (uint32_t key = 0; key < (1u << 20) && (keys.size() < 4100 || absent == 0); ++key) {
        if (!inCycle[THashTable::HashSlot(key)])
            continue;
        if (keys.size() < 4100) {
            keys.push_back(key);
        } else {
            absent = key;
        }
    }
    ASSERT_EQ(keys.size(), 4100u);
    THashTable table;
    for (size_t i = 0; i < keys.size(); ++i)
        table.StoreCode(keys[i], static_cast<uint16_t>(i & 0xFFF));
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(table.FindCode(keys[i]), static_cast<int16_t>(i & 0xFFF));
    EXPECT_EQ(table.FindCode(absent), -1);
    // A second store of a key keeps the code a lookup meets first.
    table.StoreCode(keys[0], 99);
    EXPECT_EQ(table.FindCode(keys[0]), 0);
    table.ResetSlots();
    EXPECT_EQ(table.FindCode(keys[0]), -1);
}

TEST(HashTable, ProbeDoublesTheSlotModuloTheTableSize) {
    EXPECT_EQ(THashTable::NextProbeSlot(0), 8008u);
    EXPECT_EQ(THashTable::NextProbeSlot(1), 2u);
    EXPECT_EQ(THashTable::NextProbeSlot(4004), 8008u);
    EXPECT_EQ(THashTable::NextProbeSlot(4005), 1u);
    for (uint32_t key = 0; key < (1u << 20); ++key)
        ASSERT_EQ(THashTable::HashSlot(key), (key ^ (key >> 4)) % 8009u) << key;
}
