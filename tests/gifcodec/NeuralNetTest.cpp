#include "gifcodec/NeuralNet.h"

#include "gifcodec/GifError.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

using namespace clipmint;
using testsupport::CityBlock;
using testsupport::MakePicture;
using testsupport::Picture;

TEST(NeuralNet, SamplingFactorTable) {
    const struct {
        int64_t pixels;
        int32_t factor;
    } bySize[] = {
        {0, 1},          {1999, 1},    {2000, 2},    {76000, 8},      {320 * 180, 7},        {640 * 360, 22},
        {640 * 480, 29}, {315076, 29}, {315077, 30}, {660 * 480, 30}, {int64_t{1} << 40, 30}};
    for (const auto& c : bySize)
        EXPECT_EQ(AutoSampleFactor(c.pixels), c.factor) << c.pixels;

    const struct {
        int32_t quality;
        int32_t factor;
    } byQuality[] = {{100, 1},  {50, 15},     {0, 30},  {-1, 22},    {101, 1},
                     {1000, 1}, {INT_MAX, 1}, {-2, 30}, {-1000, 30}, {INT_MIN, 30}};
    for (const auto& c : byQuality)
        EXPECT_EQ(SampleFactorFor(c.quality, 640 * 360), c.factor) << c.quality;
}

// Every lookup must land on an entry at the smallest city-block distance, whatever the picture.
TEST(NeuralNet, LookupsFindTheNearestEntry) {
    for (Picture kind : {Picture::PhotoLike, Picture::FlatAreas, Picture::Saturated, Picture::Grey})
        for (int n : {256, 128, 37, 9, 2, 1}) {
            SCOPED_TRACE(testsupport::PictureName(kind) + " N=" + std::to_string(n));
            const TImageBitmap img = MakePicture(kind, 83, 67, static_cast<uint32_t>(n));
            std::array<TBGR, 256> pal{};
            const auto net = CreateNeuralNet(img, pal.data(), n, -1);
            testsupport::Lcg rnd(static_cast<uint32_t>(n) * 31u);
            for (int k = 0; k < 4000; ++k) {
                const TBGR c = k % 2 == 0 ? img.Pixel(rnd.Below(img.Width()), rnd.Below(img.Height()))
                                          : TBGR{static_cast<uint8_t>(rnd.Below(256)),
                                                 static_cast<uint8_t>(rnd.Below(256)),
                                                 static_cast<uint8_t>(rnd.Below(256))};
                const int i = NeuralNetIndex(*net, c);
                ASSERT_GE(i, 0);
                ASSERT_LT(i, n);
                int best = INT_MAX;
                for (int e = 0; e < n; ++e)
                    best = std::min(best, CityBlock(pal[static_cast<size_t>(e)], c));
                ASSERT_EQ(CityBlock(pal[static_cast<size_t>(i)], c), best);
            }
        }
}

TEST(NeuralNet, SmallAndStrangeImagesStillGiveAPalette) {
    // Fewer pixels than the sampling step, and (at quality 0) fewer than the sampling factor: no samples.
    for (int q : {-1, 0, 100}) {
        const TImageBitmap img = MakePicture(Picture::PhotoLike, 5, 3, 4);
        std::array<TBGR, 256> pal{};
        const auto net = CreateNeuralNet(img, pal.data(), 4, q);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_LT(NeuralNetIndex(*net, img.Pixel(x, y)), 4);
    }
    std::array<TBGR, 256> pal{};
    EXPECT_THROW(CreateNeuralNet(MakePicture(Picture::PhotoLike, 5, 3), pal.data(), 0, -1), GIFException);
}

TEST(NeuralNet, EqualDistancesFavourTheLowerNeuron) {
    TNeuralNet net;
    net.netSize = 3;
    net.network = {{100, 100, 100, 0}, {300, 300, 300, 1}, {300, 300, 300, 2}};
    net.bias = {0, 0, 0};
    net.freq = {1 << 14, 1 << 14, 1 << 14};
    // All three are 300 away: the lowest is nearest and, with equal biases, the winner.
    EXPECT_EQ(FindWinningNeuron(net, 200, 200, 200), 0);
    EXPECT_EQ(net.freq, (std::vector<int32_t>{16368 + 64, 16368, 16368}));
    EXPECT_EQ(net.bias, (std::vector<int32_t>{16384 - 65536, 16384, 16384}));
    // Neurons 1 and 2 tie again; neuron 1 is nearest and winner and pays for it.
    EXPECT_EQ(FindWinningNeuron(net, 400, 400, 400), 1);
    EXPECT_EQ(net.freq, (std::vector<int32_t>{16416, 16353 + 64, 16353}));
    EXPECT_EQ(net.bias, (std::vector<int32_t>{-32768, 31744 - 65536, 31744}));
}

// The winner search of the training, step by step against the rule written as one plain loop: the
// same nearest neuron and winner (the first of equals), and the same frequencies and biases after,
// on networks full of ties and with biases of both signs.
TEST(NeuralNet, WinnerSearchFollowsThePlainRule) {
    const auto plainRule = [](TNeuralNet& net, int32_t b, int32_t g, int32_t r) {
        int32_t bestDist = INT_MAX, bestBiasDist = INT_MAX;
        int bestPos = -1, bestBiasPos = -1;
        for (int i = 0; i < net.netSize; ++i) {
            const auto& e = net.network[static_cast<size_t>(i)];
            const int32_t dist = std::abs(e[0] - b) + std::abs(e[1] - g) + std::abs(e[2] - r);
            if (dist < bestDist) {
                bestDist = dist;
                bestPos = i;
            }
            const int32_t bias = net.bias[static_cast<size_t>(i)];
            const int32_t biasDist = dist - (bias < 0 ? -((-(bias + 1)) / 4096) - 1 : bias / 4096);
            if (biasDist < bestBiasDist) {
                bestBiasDist = biasDist;
                bestBiasPos = i;
            }
            const auto f =
                static_cast<int32_t>(static_cast<uint32_t>(net.freq[static_cast<size_t>(i)]) / 1024);
            net.freq[static_cast<size_t>(i)] -= f;
            net.bias[static_cast<size_t>(i)] += f * 1024;
        }
        net.freq[static_cast<size_t>(bestPos)] += 64;
        net.bias[static_cast<size_t>(bestPos)] -= 65536;
        return bestBiasPos;
    };
    testsupport::Lcg rnd(7);
    for (int n : {1, 2, 7, 16, 128, 255, 256}) {
        TNeuralNet fast;
        fast.netSize = n;
        for (int i = 0; i < n; ++i) {
            // Few distinct values, so that distances and biased distances often tie.
            const auto v = [&rnd] { return static_cast<int32_t>(rnd.Below(6)) * 800; };
            fast.network.push_back({v(), v(), v(), i});
            fast.bias.push_back(static_cast<int32_t>(rnd.Below(1 << 20)) - (1 << 19));
            fast.freq.push_back(static_cast<int32_t>(rnd.Below(1 << 17)));
        }
        TNeuralNet plain = fast;
        for (int k = 0; k < 3000; ++k) {
            SCOPED_TRACE("N=" + std::to_string(n) + " sample " + std::to_string(k));
            const auto c = [&rnd] { return static_cast<int32_t>(rnd.Below(9)) * 500; };
            const int32_t b = c(), g = c(), r = c();
            ASSERT_EQ(FindWinningNeuron(fast, b, g, r), plainRule(plain, b, g, r));
            ASSERT_EQ(fast.freq, plain.freq);
            ASSERT_EQ(fast.bias, plain.bias);
        }
    }
}

TEST(NeuralNet, SmallNetworksHaveNoNeighbourRadius) {
    // With N below 16 the radius in neurons is 0 from the start.
    for (int n : {1, 8, 15}) {
        const TImageBitmap img = MakePicture(Picture::PhotoLike, 30, 30, 2);
        std::array<TBGR, 256> pal{};
        const auto net = CreateNeuralNet(img, pal.data(), n, 100);
        EXPECT_EQ(net->initRad, n >> 3);
        EXPECT_EQ(net->radPower.size(), static_cast<size_t>(n >> 3));
    }
}

namespace {

// Pictures of a real clip: frames of the ffmpeg tool's fractal and test-card sources, as 24-bit images.
std::vector<TImageBitmap> ClipFrames(int w, int h) {
    const testsupport::TempDir dir;
    const std::string raw = dir.file("frames.bgr");
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const auto r = testsupport::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -i mandelbrot=size=" + size +
        ":rate=5 -f lavfi -i testsrc2=size=" + size +
        ":rate=5 -filter_complex \"[0][1]blend=all_mode=average,format=yuv420p\" -t 1.2 -pix_fmt bgr24 "
        "-f rawvideo '" +
        raw + "' 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string bytes = testsupport::ReadFile(raw);
    std::vector<TImageBitmap> frames;
    const size_t frameBytes = static_cast<size_t>(w) * h * 3;
    for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        TImageBitmap img;
        img.Allocate(w, h, TIEPixelFormat::ie24RGB);
        std::copy_n(bytes.data() + at, frameBytes, reinterpret_cast<char*>(img.Bits()));
        frames.push_back(std::move(img));
    }
    return frames;
}

void ExpectLookupMatchesPlainSearch(const TNeuralNet& net, const std::vector<TBGR>& colours) {
    TNeuralNetLookup lookup(net);
    for (size_t k = 0; k < colours.size(); ++k) {
        const TBGR c = colours[k];
        ASSERT_EQ(lookup.Index(c), NeuralNetIndex(net, c))
            << "colour " << int{c.b} << "," << int{c.g} << "," << int{c.r} << " at " << k;
    }
}

} // namespace

// The per-picture lookup must give the plain search's index for every pixel, ties included, in the
// order a picture is mapped (each search starting from the previous answer) and in random order.
TEST(NeuralNet, PictureLookupGivesThePlainSearchIndexes) {
    const std::vector<TImageBitmap> frames = ClipFrames(320, 180);
    ASSERT_EQ(frames.size(), 6u);
    for (size_t f = 0; f < frames.size(); f += 2)
        for (int n : {256, 128}) {
            SCOPED_TRACE("frame " + std::to_string(f) + " N=" + std::to_string(n));
            std::array<TBGR, 256> pal{};
            const auto net = CreateNeuralNet(frames[f], pal.data(), n, -1);
            std::vector<TBGR> pixels;
            for (int y = 0; y < frames[f].Height(); ++y)
                for (int x = 0; x < frames[f].Width(); ++x)
                    pixels.push_back(frames[f].Pixel(x, y));
            ExpectLookupMatchesPlainSearch(*net, pixels);
        }
    // Few colours in a large network leave many neurons alike, so equal distances are common.
    for (Picture kind : {Picture::FewColors, Picture::Saturated, Picture::Grey, Picture::PhotoLike})
        for (int n : {256, 37, 2, 1}) {
            SCOPED_TRACE(testsupport::PictureName(kind) + " N=" + std::to_string(n));
            std::array<TBGR, 256> pal{};
            const auto net = CreateNeuralNet(MakePicture(kind, 64, 48, 3), pal.data(), n, 100);
            std::vector<TBGR> colours;
            testsupport::Lcg rnd(static_cast<uint32_t>(n) + 5u);
            for (int k = 0; k < 30000; ++k) {
                const auto v = [&] { return static_cast<uint8_t>(rnd.Below(256)); };
                colours.push_back(k % 3 == 0 ? pal[static_cast<size_t>(rnd.Below(n))] : TBGR{v(), v(), v()});
            }
            ExpectLookupMatchesPlainSearch(*net, colours);
        }
}

namespace {

// A large pink frame, as the fractal source's background, with a 16 x 14 block of white: 224 pixels,
// fewer than 1 in 4000, like a white watermark text on a 1280 x 720 frame.
TImageBitmap PinkFrameWithWhiteBlock(int w, int h) {
    TImageBitmap img;
    img.Allocate(w, h, TIEPixelFormat::ie24RGB);
    testsupport::Lcg rnd(7);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = img.ScanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int shade = (x + y) * 60 / (w + h);
            p[0] = static_cast<uint8_t>(250 - shade + static_cast<int>(rnd.Below(4)));      // blue
            p[1] = static_cast<uint8_t>(110 + y * 40 / h + static_cast<int>(rnd.Below(4))); // green
            p[2] = static_cast<uint8_t>(200 + shade / 2 + static_cast<int>(rnd.Below(4)));  // red
            if (x >= 40 && x < 56 && y >= 30 && y < 44)
                p[0] = p[1] = p[2] = 255;
        }
    }
    return img;
}

} // namespace

// However few training samples fall on it, a solid area of a colour unlike the rest keeps its colour.
TEST(NeuralNet, SmallWhiteAreaOnALargeFrameStaysWhite) {
    const TImageBitmap img = PinkFrameWithWhiteBlock(1280, 720);
    for (int n : {256, 128}) {
        SCOPED_TRACE("N=" + std::to_string(n));
        std::array<TBGR, 256> pal{};
        const auto net = CreateNeuralNet(img, pal.data(), n, -1);
        const TBGR white{255, 255, 255};
        const TBGR got = pal[static_cast<size_t>(NeuralNetIndex(*net, white))];
        EXPECT_LE(CityBlock(got, white), 24) << int{got.r} << "," << int{got.g} << "," << int{got.b};
    }
}

// Which far colours take over a neuron: a network of 16 neurons on the grey diagonal (0, 17, ..., 255;
// the nearest two are 51 apart) and a grey picture of a neuron's colour with a few areas of other colours.
TEST(NeuralNet, FarColoursOfAFewDozenPixelsTakeOverANeuron) {
    struct Area {
        int pixels;
        TBGR colour;
    };
    const TBGR red{0, 0, 255}, blue{255, 0, 0}, green{0, 255, 0}, cyan{255, 255, 0}, magenta{255, 0, 255};
    // Forty far colours of 20 pixels each, 64 apart in every channel: many, but each too few.
    std::vector<Area> speckles;
    for (int k = 0; speckles.size() < 40; ++k) {
        const TBGR c{static_cast<uint8_t>(k % 4 * 64), static_cast<uint8_t>(k / 4 % 4 * 64),
                     static_cast<uint8_t>(k / 16 % 4 * 64 + 63)};
        if (c.b != c.g || c.g != c.r)
            speckles.push_back({20, c});
    }
    const struct {
        const char* what;
        int n;
        std::vector<Area> areas;
        std::vector<TBGR> kept; // colours that must have become neurons; no other neuron changes
    } cases[] = {
        {"a far area of 64 pixels", 16, {{64, red}}, {red}},
        {"a far colour of 32 pixels, a few letters", 16, {{32, red}}, {red}},
        {"31 pixels are too few", 16, {{31, red}}, {}},
        {"neighbouring colours count together, kept as their mean",
         16,
         {{16, red}, {16, TBGR{0, 0, 224}}},
         {TBGR{0, 0, 240}}},
        {"colours 48 apart are no group", 16, {{16, red}, {16, TBGR{0, 0, 207}}}, {}},
        {"many far colours, each too few", 16, speckles, {}},
        {"48 from a neuron is near enough", 16, {{500, TBGR{0, 0, 48}}}, {}},
        {"no two neurons nearer each other than the area is", 16, {{500, TBGR{0, 0, 50}}}, {}},
        {"one in 4 neurons: the larger areas win",
         16,
         {{40, magenta}, {100, red}, {90, blue}, {80, green}, {70, cyan}},
         {red, blue, green, cyan}},
        {"all in a network of 32", 32, {{40, magenta}, {100, red}, {90, blue}}, {magenta, red, blue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TNeuralNet net;
        net.netSize = c.n;
        for (int i = 0; i < c.n; ++i) {
            const int v = i * 255 / (c.n - 1);
            net.network.push_back({v, v, v, i});
        }
        const auto before = net.network;
        TImageBitmap img;
        img.Allocate(40, 40, TIEPixelFormat::ie24RGB);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                img.SetPixel(x, y, TBGR{34, 34, 34});
        int at = 0;
        for (const Area& a : c.areas)
            for (int k = 0; k < a.pixels; ++k, ++at)
                img.SetPixel(at % 40, at / 40, a.colour);

        KeepFarColours(net, img);
        std::vector<TBGR> changed;
        for (int i = 0; i < c.n; ++i) {
            const auto& e = net.network[static_cast<size_t>(i)];
            EXPECT_EQ(e[3], i);
            if (e != before[static_cast<size_t>(i)])
                changed.push_back(
                    TBGR{static_cast<uint8_t>(e[0]), static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2])});
        }
        ASSERT_EQ(changed.size(), c.kept.size());
        for (const TBGR& k : c.kept)
            EXPECT_NE(std::find(changed.begin(), changed.end(), k), changed.end())
                << int{k.r} << "," << int{k.g} << "," << int{k.b};
    }
}

namespace {

// Frame 25 of the ffmpeg tool's fractal source, 1280 x 720, with a white 16-pixel "(c) 2026 clip" at
// the given drawtext place, through 4:2:0 chroma as a video clip holds it; and where the label's
// strokes lie (the same text on black, not zero).
struct LabelledFrame {
    TImageBitmap picture;
    std::vector<bool> label;
};

std::vector<LabelledFrame> LabelledFractalFrames(const std::vector<std::string>& places) {
    constexpr int kW = 1280, kH = 720;
    const testsupport::TempDir dir;
    const std::string text = "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:"
                             "text='(c) 2026 clip':fontsize=16:fontcolor=white:";
    std::string graph = "[0]select=eq(n\\,25),split=" + std::to_string(places.size());
    for (size_t i = 0; i < places.size(); ++i)
        graph += "[f" + std::to_string(i) + "]";
    graph += ";[1]split=" + std::to_string(places.size());
    for (size_t i = 0; i < places.size(); ++i)
        graph += "[m" + std::to_string(i) + "]";
    std::string maps;
    for (size_t i = 0; i < places.size(); ++i) {
        const std::string n = std::to_string(i);
        graph += ";[f" + n + "]" + text + places[i] + ",format=yuv420p,format=bgr24[pf" + n + "];[m" + n +
                 "]" + text + places[i] + ",format=gray[pm" + n + "]";
        maps += " -map '[pf" + n + "]' -frames:v 1 -f rawvideo '" + dir.file("f" + n) + "' -map '[pm" + n +
                "]' -frames:v 1 -f rawvideo '" + dir.file("m" + n) + "'";
    }
    const auto r =
        testsupport::Run("ffmpeg -nostdin -v error -y -f lavfi -i mandelbrot=size=1280x720:rate=25 "
                         "-f lavfi -i color=black:size=1280x720:rate=25 -filter_complex \"" +
                         graph + "\"" + maps + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<LabelledFrame> frames;
    for (size_t i = 0; i < places.size(); ++i) {
        const std::string pixels = testsupport::ReadFile(dir.file("f" + std::to_string(i)));
        const std::string mask = testsupport::ReadFile(dir.file("m" + std::to_string(i)));
        if (pixels.size() != size_t{kW} * kH * 3 || mask.size() != size_t{kW} * kH) {
            ADD_FAILURE() << "no frame for " << places[i];
            return {};
        }
        LabelledFrame f;
        f.picture.Allocate(kW, kH, TIEPixelFormat::ie24RGB);
        std::copy(pixels.begin(), pixels.end(), reinterpret_cast<char*>(f.picture.Bits()));
        for (char m : mask)
            f.label.push_back(m != 0);
        frames.push_back(std::move(f));
    }
    return frames;
}

bool IsWhite(TBGR c) {
    return std::min({c.b, c.g, c.r}) >= 200;
}

} // namespace

// The everyday watermark: a short white label on a colourful frame is far too small for the network to
// learn, yet the white core of its strokes (every channel at least 200) stays white wherever it stands.
TEST(NeuralNet, SmallWhiteLabelStaysWhiteWhereverItStands) {
    const std::vector<std::string> places = {"x=10:y=10", "x=w-tw-10:y=10", "x=(w-tw)/2:y=(h-th)/2",
                                             "x=(w-tw)/2:y=h-th-10"};
    const std::vector<LabelledFrame> frames = LabelledFractalFrames(places);
    ASSERT_EQ(frames.size(), places.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const TImageBitmap& img = frames[i].picture;
        SCOPED_TRACE(places[i]);
        std::array<TBGR, 256> pal{};
        const auto net = CreateNeuralNet(img, pal.data(), 256, -1);
        int core = 0, white = 0;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                const TBGR c = img.Pixel(x, y);
                if (!frames[i].label[static_cast<size_t>(y * img.Width() + x)] || !IsWhite(c))
                    continue;
                ++core;
                white += IsWhite(pal[static_cast<size_t>(NeuralNetIndex(*net, c))]) ? 1 : 0;
            }
        ASSERT_GT(core, 100);
        EXPECT_GE(white * 100, core * 85) << white << " of " << core << " core pixels stay white";
    }
}
