// The legacy LZW encoder: its worked bytes, its sub-block layout, and giflib (a decoder nobody here
// wrote) reading back what it writes at every code size, across table resets and in interlaced order.
#include "legacy-gifwriter/LzwEncoder.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "tests/gifcodec/GiflibOracle.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

using namespace clipmint;
using namespace clipmint::legacy;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Bytes& pixels, int width, int height, int bits, bool interlaced = false) {
    TMemoryStream s;
    EncodeGIFLZW(s, height, width, interlaced, pixels.data(), bits);
    return s.Bytes();
}

Bytes Noise(int count, int bits, uint32_t seed, int runs = 1) {
    testsupport::Lcg rnd(seed);
    Bytes p;
    while (static_cast<int>(p.size()) < count) {
        const auto v = static_cast<uint8_t>(rnd.Below(1 << bits));
        const int n = 1 + rnd.Below(runs);
        for (int i = 0; i < n && static_cast<int>(p.size()) < count; ++i)
            p.push_back(v);
    }
    return p;
}

TEST(LegacyLzwEncoder, WorkedBytes) {
    EXPECT_EQ(Encode({0, 1}, 2, 1, 2), (Bytes{0x02, 0x02, 0x44, 0x0A, 0x00}));
    EXPECT_EQ(Encode({0, 1}, 2, 1, 1), (Bytes{0x02, 0x02, 0x44, 0x0A, 0x00})) << "one bit codes at size 2";
    // No pixels: the clear code 4 and the end code 5, three bits each.
    EXPECT_EQ(Encode({}, 0, 0, 2), (Bytes{0x02, 0x01, 0x2C, 0x00}));
}

TEST(LegacyLzwEncoder, FirstCodeAtSizeEightIsNineBitsWide) {
    const Bytes g = Encode({7}, 1, 1, 8);
    // Clear 256, 7, end 257 at 9 bits: 0x100 | 7 << 9 | 0x101 << 18.
    EXPECT_EQ(g, (Bytes{0x08, 0x04, 0x00, 0x0F, 0x04, 0x04, 0x00}));
}

TEST(LegacyLzwEncoder, SubBlocksOf254BytesButTheLast) {
    const Bytes pixels = Noise(4000, 8, 3);
    const Bytes g = Encode(pixels, 100, 40, 8);
    size_t pos = 1, blocks = 0;
    while (g[pos] != 0) {
        const size_t n = g[pos];
        pos += 1 + n;
        ++blocks;
        if (g[pos] != 0) {
            EXPECT_EQ(n, 254u) << "block " << blocks;
        }
    }
    EXPECT_GT(blocks, 10u);
    EXPECT_EQ(pos + 1, g.size()) << "the terminator ends the data";
}

TEST(LegacyLzwEncoder, GiflibReadsBackEveryCodeSizeAndTableReset) {
    struct Case {
        int width, height, bits, runs;
    };
    // Noise at 8 bits fills the 4096 codes several times; long runs make long strings.
    for (const Case c : {Case{13, 7, 1, 1}, Case{64, 64, 2, 5}, Case{50, 30, 3, 2}, Case{97, 61, 4, 1},
                         Case{200, 150, 8, 1}, Case{300, 200, 8, 40}, Case{640, 10, 7, 3}}) {
        const Bytes pixels = Noise(c.width * c.height, c.bits, static_cast<uint32_t>(c.width));
        const Bytes data = Encode(pixels, c.width, c.height, c.bits);
        const auto gif = giflibtest::AssembleGif(c.width, c.height, 1 << std::max(2, c.bits), false, data);
        const auto decoded = giflibtest::DecodeWithGiflib(gif);
        ASSERT_EQ(decoded.error, "") << c.width << "x" << c.height << " at " << c.bits;
        EXPECT_EQ(decoded.pixels, pixels) << c.width << "x" << c.height << " at " << c.bits;
    }
}

TEST(LegacyLzwEncoder, InterlacedRowsInTheGif89aOrder) {
    for (int height : {1, 2, 3, 4, 5, 8, 9, 17}) {
        const int width = 5;
        Bytes pixels(static_cast<size_t>(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>((y * 7 + x) % 16);
        const Bytes data = Encode(pixels, width, height, 4, true);
        // Stored in interlaced order: giflib puts each stored line back in its row.
        const auto decoded =
            giflibtest::DecodeWithGiflib(giflibtest::AssembleGif(width, height, 16, true, data));
        ASSERT_EQ(decoded.error, "") << height;
        EXPECT_EQ(decoded.pixels, pixels) << height;
    }
}

TEST(LegacyLzwEncoder, IndexBeyondTheCodeSizeIsRefusedBeforeWriting) {
    TMemoryStream s;
    const Bytes pixels = {0, 4};
    EXPECT_THROW(EncodeGIFLZW(s, 1, 2, false, pixels.data(), 2), EOutOfRange);
    EXPECT_EQ(s.Size(), 0);
}

} // namespace
