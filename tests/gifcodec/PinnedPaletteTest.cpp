// The palettes the variance box split and the neural network make for a few small pictures, pinned:
// a changed cut score, learning rate, sampling step or sort order moves them. Each palette is pinned by
// a hash of all its entries, with its first and last entries to show what moved. The pictures stay
// under 2000 pixels, where the network samples every pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "gifcodec/BoxSplitQuantizer.h"
#include "gifcodec/NeuralNet.h"

using namespace clipmint;

namespace {

uint8_t Clamp8(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

TImageBitmap Picture(int w, int h, const std::function<TBGR(int x, int y)>& colour) {
    TImageBitmap bmp;
    bmp.Allocate(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.SetPixel(x, y, colour(x, y));
    return bmp;
}

// The pictures, written out here so that nothing outside this file moves the pins.
TImageBitmap MakePinnedPicture(const std::string& name) {
    if (name == "gradient")
        return Picture(32, 24, [](int x, int y) {
            return TBGR{Clamp8((x + y) * 4), Clamp8(y * 11), Clamp8(x * 8)};
        });
    if (name == "noise") {
        uint32_t s = 12345;
        return Picture(30, 30, [s](int, int) mutable {
            s = s * 1664525u + 1013904223u;
            return TBGR{static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16),
                        static_cast<uint8_t>(s >> 8)};
        });
    }
    if (name == "flat areas")
        return Picture(36, 24, [](int x, int y) {
            const int cell = x / 12 + 3 * (y / 12);
            const int speck = (x * 7 + y * 13) % 11 == 0 ? 40 : 0;
            return TBGR{Clamp8(cell * 40 + speck), Clamp8(250 - cell * 35), Clamp8((cell % 3) * 110 + speck)};
        });
    // Saturated hues around the colour wheel, darker towards the bottom.
    return Picture(40, 20, [](int x, int y) {
        const int hue = x * 6 % 256, fade = 255 - y * 9;
        return TBGR{Clamp8(hue * fade / 255), Clamp8((255 - hue) * fade / 255), Clamp8(x < 20 ? fade : 40)};
    });
}

uint64_t HashOf(const std::array<TBGR, 256>& palette, int n) {
    uint64_t h = 14695981039346656037u;
    for (int i = 0; i < n; ++i)
        for (uint8_t v : {palette[static_cast<size_t>(i)].r, palette[static_cast<size_t>(i)].g,
                          palette[static_cast<size_t>(i)].b}) {
            h ^= v;
            h *= 1099511628211u;
        }
    return h;
}

std::string Hex(TBGR c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

enum class Engine { BoxSplit, NeuralNet };

} // namespace

TEST(PinnedPalettes, SmallPicturesGiveTheirKnownPalettes) {
    struct Pin {
        const char* picture;
        Engine engine;
        int n;
        uint64_t hash;
        const char* first; // entry 0 as rrggbb
        const char* last;  // entry n - 1
    };
    const Pin pins[] = {
        {"gradient", Engine::BoxSplit, 4, 0x2b81272671cbd21du, "404038", "b03068"},
        {"gradient", Engine::BoxSplit, 16, 0x8053af5b57a993b5u, "202020", "b8e0b0"},
        {"gradient", Engine::BoxSplit, 100, 0x177519b220d9f76du, "100808", "08f860"},
        {"noise", Engine::BoxSplit, 4, 0x438f70a5046353f5u, "585858", "50d858"},
        {"noise", Engine::BoxSplit, 16, 0x962a7917da574895u, "384038", "88d838"},
        {"noise", Engine::BoxSplit, 100, 0xb67286a09a96ef2du, "281818", "d0f868"},
        {"flat areas", Engine::BoxSplit, 4, 0xb04540b8fbf83065u, "38e018", "009078"},
        {"flat areas", Engine::BoxSplit, 16, 0xf5e28a22b0d000b5u, "00f800", "000000"},
        {"hues", Engine::BoxSplit, 16, 0x8534404423eb747du, "302838", "288078"},
        {"hues", Engine::BoxSplit, 100, 0x4d2d92dddfcb4675u, "281038", "886820"},
        {"gradient", Engine::NeuralNet, 4, 0x4092c30f0a6bbf21u, "3d3833", "ba3f74"},
        {"gradient", Engine::NeuralNet, 16, 0x8d1cec7bf085b1a1u, "1f221c", "e2ecc7"},
        {"gradient", Engine::NeuralNet, 100, 0x4aef10bdf2c2ed25u, "09441d", "e7f0cb"},
        {"noise", Engine::NeuralNet, 4, 0x903ba750f0138f80u, "be3f96", "c8be6e"},
        {"noise", Engine::NeuralNet, 16, 0xaa3480e62eb13051u, "1e3934", "d077d5"},
        {"noise", Engine::NeuralNet, 100, 0xacbfeb8f17288731u, "bf9677", "e5e38f"},
        // At 4 colours one neuron may go to a far colour of 32 pixels or more; at 16, four.
        {"flat areas", Engine::NeuralNet, 4, 0x96a8daced4a52635u, "59c641", "736fa5"},
        {"flat areas", Engine::NeuralNet, 16, 0x2dcaae163058eaadu, "000000", "f0f0f0"},
        {"hues", Engine::NeuralNet, 16, 0xc28a1ab14d2e2f3fu, "283939", "f2e60c"},
        {"hues", Engine::NeuralNet, 100, 0x28b85ac6e3dc1afeu, "287e73", "f3d919"},
    };
    for (const Pin& p : pins) {
        const std::string what = std::string(p.picture) +
                                 (p.engine == Engine::BoxSplit ? ", box split, " : ", network, ") +
                                 std::to_string(p.n) + " colours";
        const TImageBitmap picture = MakePinnedPicture(p.picture);
        ASSERT_LT(picture.Width() * picture.Height(), 2000) << what;
        std::array<TBGR, 256> palette{};
        if (p.engine == Engine::BoxSplit)
            CreateBoxSplit(picture, palette.data(), p.n);
        else
            CreateNeuralNet(picture, palette.data(), p.n, -1);
        EXPECT_EQ(HashOf(palette, p.n), p.hash) << what;
        EXPECT_EQ(Hex(palette[0]), p.first) << what;
        EXPECT_EQ(Hex(palette[static_cast<size_t>(p.n - 1)]), p.last) << what;
    }
}
