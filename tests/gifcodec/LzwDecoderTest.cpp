#include <gtest/gtest.h>

#include <random>

#include "GifTestUtil.h"
#include "LzwDecoder.h"
#include "LzwEncoder.h"

using namespace clipmint;
using giftest::Bytes;

namespace {

Bytes Encode(const Bytes& pixels, int w, int h, int colors, bool interlaced) {
    TMemoryStream ms;
    TLZWEncoder enc;
    int bits = 1;
    while ((1 << bits) < colors) ++bits;
    enc.EncodeImage(ms, static_cast<uint8_t>(bits), w, h, interlaced, pixels, colors);
    return ms.Bytes();
}

struct Decoded {
    Bytes pixels;
    int64_t position = 0;
    std::vector<std::string> warnings;
};

Decoded Decode(const Bytes& block, int w, int h, bool interlaced, uint8_t fill = 0) {
    auto ms = giftest::StreamOf(block);
    Decoded d;
    d.pixels.assign(static_cast<size_t>(w * h), fill);
    TLZWDecoder dec;
    dec.OnWarning = [&](uint8_t, const std::string& t) { d.warnings.push_back(t); };
    dec.DecodeImage(*ms, w, h, interlaced, d.pixels);
    d.position = ms->Position();
    return d;
}

// An image data block from codes of given widths, packed least significant bit first, in
// sub-blocks of at most `sub` bytes.
Bytes Block(uint8_t codeSize, const std::vector<std::pair<int, int>>& codes, size_t sub = 255) {
    Bytes data;
    uint32_t buf = 0;
    int n = 0;
    for (auto [code, width] : codes) {
        buf |= static_cast<uint32_t>(code) << n;
        n += width;
        while (n >= 8) {
            data.push_back(static_cast<uint8_t>(buf));
            buf >>= 8;
            n -= 8;
        }
    }
    if (n > 0) data.push_back(static_cast<uint8_t>(buf));
    Bytes block{codeSize};
    for (size_t i = 0; i < data.size(); i += sub) {
        const size_t len = std::min(sub, data.size() - i);
        block.push_back(static_cast<uint8_t>(len));
        block.insert(block.end(), data.begin() + static_cast<ptrdiff_t>(i), data.begin() + static_cast<ptrdiff_t>(i + len));
    }
    block.push_back(0);
    return block;
}

} // namespace

TEST(LzwDecoder, DecodesWhatTheEncoderWrote) {
    std::mt19937 rng(7);
    struct Case {
        int w, h, colors;
        bool interlaced, noise;
    };
    const Case cases[] = {{1, 1, 2, false, true},   {7, 3, 4, true, true},     {13, 2, 5, true, true},  {64, 9, 16, true, false},
                          {300, 40, 256, false, true}, {200, 200, 256, false, false}, {97, 61, 130, true, true}};
    for (const Case& c : cases) {
        Bytes pixels(static_cast<size_t>(c.w * c.h));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(c.noise ? rng() % static_cast<unsigned>(c.colors) : (i / 37) % static_cast<size_t>(c.colors));
        Bytes block = Encode(pixels, c.w, c.h, c.colors, c.interlaced);
        block.push_back(0x3B);
        const Decoded d = Decode(block, c.w, c.h, c.interlaced);
        EXPECT_EQ(d.pixels, pixels) << c.w << "x" << c.h;
        EXPECT_EQ(d.position, static_cast<int64_t>(block.size()) - 1); // right behind the terminator
        EXPECT_TRUE(d.warnings.empty());
    }
}

TEST(LzwDecoder, HandCraftedCodeStreams) {
    // Code size 2: clear 4, end 5, first free 6; widths grow to 4 when code 8 is next.
    struct Case {
        const char* name;
        Bytes block;
        Bytes expected;
    };
    const Case cases[] = {
        {"no leading clear", Block(2, {{1, 3}, {2, 3}, {5, 3}}), {1, 2, 0, 0}},
        {"several clears", Block(2, {{4, 3}, {4, 3}, {4, 3}, {3, 3}, {5, 3}}), {3, 0, 0, 0}},
        {"code equal to the next free code", Block(2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}), {1, 1, 1, 0}},
        {"code straddles sub-blocks", Block(2, {{4, 3}, {2, 3}, {3, 3}, {1, 3}, {0, 4}, {5, 4}}, 1), {2, 3, 1, 0}},
        {"code size above 8 counts as 8", Block(9, {{256, 9}, {7, 9}, {257, 9}}), {7, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Bytes block = c.block;
        block.push_back(0x2C);
        const Decoded d = Decode(block, 4, 1, false);
        EXPECT_EQ(d.pixels, c.expected) << c.name;
        EXPECT_EQ(d.position, static_cast<int64_t>(block.size()) - 1) << c.name;
    }
}

TEST(LzwDecoder, EarlyEndsAndBrokenStreams) {
    // The terminator arrives in a sub-block of its own behind the end code: consumed as well.
    Bytes sep = Block(2, {{4, 3}, {1, 3}, {1, 3}, {5, 3}});
    sep.insert(sep.end() - 1, {1, 0});
    EXPECT_EQ(Decode(sep, 2, 1, false).position, static_cast<int64_t>(sep.size()));

    // Data that ends early: the rest keeps the fill, with a warning.
    const Decoded early = Decode(Block(3, {{8, 4}, {1, 4}, {2, 4}, {1, 4}}), 6, 1, false, 9);
    EXPECT_EQ(early.pixels, (Bytes{1, 2, 1, 9, 9, 9}));
    ASSERT_FALSE(early.warnings.empty());
    EXPECT_EQ(early.warnings.front(), "Decoder bit buffer under-run");

    // A sub-block longer than the stream: cut, with a warning.
    const Decoded cut = Decode({2, 9, 0x0C}, 2, 1, false, 7);
    EXPECT_EQ(cut.warnings.front(), "Premature end of data");

    // No code-size byte: nothing happens.
    EXPECT_EQ(Decode({}, 2, 1, false, 3).pixels, (Bytes{3, 3}));

    // A string whose chain points at itself.
    EXPECT_EQ(giftest::GifErrorOf([&] { Decode(Block(2, {{4, 3}, {0, 3}, {7, 3}, {1, 3}, {7, 4}, {5, 4}}), 8, 1, false); }),
              "Circular decoder table entry");
}

TEST(LzwDecoder, InterlacedRowOrder) {
    // One value a row, 0 to h-1 in stored order: rows are filled 0, 2, 1 for three rows.
    for (auto [h, rows] : {std::pair{2, Bytes{0, 1}}, {3, Bytes{0, 2, 1}}, {5, Bytes{0, 4, 2, 1, 3}}}) {
        std::vector<std::pair<int, int>> codes = {{4, 3}};
        // Code size 3 keeps widths simple: clear 8, end 9.
        codes.clear();
        codes.push_back({8, 4});
        for (int i = 0; i < h; ++i) codes.push_back({i, 4});
        codes.push_back({9, 4});
        const Decoded d = Decode(Block(3, codes), 1, h, true);
        Bytes expected(static_cast<size_t>(h));
        for (int i = 0; i < h; ++i) expected[rows[static_cast<size_t>(i)]] = static_cast<uint8_t>(i);
        EXPECT_EQ(d.pixels, expected) << h;
    }
}
