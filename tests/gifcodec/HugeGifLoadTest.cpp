// Hostile and huge GIF files, made at test time: frames with a zero side behind data that expand to a
// billion pixels, large legal frames, a frame whose data stop early, and files of hundreds of thousands
// of empty blocks. Each load runs in a child process, the large ones under a memory limit, which
// measures their peak.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gifcodec/GifError.h"
#include "gifcodec/GifImage.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibFile.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/ChildProcess.h"

using namespace clipmint;
using giftest::Bytes;
using testsupport::CpuSecondsSince;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true; // the sanitizers reserve terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr int64_t kMB = int64_t{1} << 20;

void Put16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// "GIF89a", a screen of w x h and a global table of 256 entries.
Bytes Header(int w, int h) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, w);
    Put16(b, h);
    b.insert(b.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    return b;
}

Bytes Descriptor(int w, int h, bool interlaced) {
    Bytes b = {0x2C, 0, 0, 0, 0};
    Put16(b, w);
    Put16(b, h);
    b.push_back(interlaced ? 0x40 : 0);
    return b;
}

// Image data of 8-bit codes that expand as far as LZW can: each new code is the string before it plus
// one pixel, up to strings of 3839 pixels, which then repeat. `pixels` pixels in all, then the end
// code; data that stop early hold only the first `stopAfter` pixels and lack the end code.
Bytes MaximalData(int64_t pixels, int64_t stopAfter = -1) {
    const bool cut = stopAfter >= 0;
    const int64_t wanted = cut ? stopAfter : pixels;
    Bytes stream;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code, int width) {
        bits |= static_cast<uint32_t>(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            stream.push_back(static_cast<uint8_t>(bits));
    };
    auto widthFor = [](int nextFree) {
        return nextFree < 512 ? 9 : nextFree < 1024 ? 10 : nextFree < 2048 ? 11 : 12;
    };
    put(256, 9); // clear
    put(0, 9);
    int64_t done = 1;
    int nextFree = 258; // code c stands for c - 256 pixels
    while (done < wanted) {
        const int64_t left = wanted - done;
        const int longest = nextFree < 4096 ? nextFree - 256 : 3839;
        int code;
        if (left >= longest)
            code = nextFree < 4096 ? nextFree : 4095;
        else
            code = left == 1 ? 0 : static_cast<int>(256 + left);
        put(code, widthFor(nextFree));
        done += code == 0 ? 1 : code - 256;
        if (nextFree < 4096)
            ++nextFree;
    }
    if (!cut)
        put(257, widthFor(nextFree));
    if (count > 0)
        stream.push_back(static_cast<uint8_t>(bits));
    Bytes block = {8};
    for (size_t pos = 0; pos < stream.size(); pos += 255) {
        const size_t n = std::min<size_t>(255, stream.size() - pos);
        block.push_back(static_cast<uint8_t>(n));
        block.insert(block.end(), stream.begin() + static_cast<long>(pos),
                     stream.begin() + static_cast<long>(pos + n));
    }
    block.push_back(0);
    return block;
}

void Append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

int64_t AddressSpaceBytes() {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return int64_t{pages} * ::sysconf(_SC_PAGESIZE);
}

struct TChildLoad {
    bool ran = false;    // the child reported back
    char error[96] = {}; // the load's error text, empty when it loaded
    long peakGrowthKb = -1;
    int frames = 0;
    int64_t pixelBytes = 0;
    int warnings = 0;
};

// Loads the file in a child process whose address space may grow by at most addressLimit bytes (not
// under a sanitizer, which reserves its own), and reports how far its peak resident memory grew.
TChildLoad LoadInChild(const Bytes& file, int64_t addressLimit) {
    return testsupport::RunInChild<TChildLoad>([&] {
        ::alarm(120); // a load that runs away ends here
        if (!kSanitized) {
            const auto limit = static_cast<rlim_t>(AddressSpaceBytes() + addressLimit);
            const rlimit r{limit, limit};
            ::setrlimit(RLIMIT_AS, &r);
        }
        TChildLoad r;
        r.ran = true;
        const long before = testsupport::PeakMemoryKb();
        {
            auto stream = giftest::StreamOf(file);
            TGIFImage image;
            image.WarningHandler = [&](const void*, uint8_t, const std::string&) { ++r.warnings; };
            try {
                image.LoadFromStream(*stream);
            } catch (const std::exception& e) {
                std::snprintf(r.error, sizeof r.error, "%s", e.what());
            }
            r.frames = image.FrameCount();
            for (int i = 0; i < image.FrameCount(); ++i)
                r.pixelBytes += image.FrameAt(i).PixelBytes();
        }
        r.peakGrowthKb = testsupport::PeakMemoryKb() - before;
        return r;
    });
}

// Image data of one pixel of the index, on an 8-bit table: the clear code, the index and the end
// code, 9 bits each.
Bytes OnePixel(uint8_t index) {
    const uint32_t codes = 256u | (uint32_t{index} << 9) | (257u << 18);
    return {8,
            4,
            static_cast<uint8_t>(codes),
            static_cast<uint8_t>(codes >> 8),
            static_cast<uint8_t>(codes >> 16),
            static_cast<uint8_t>(codes >> 24),
            0};
}

} // namespace

TEST(HugeGifLoad, FramesWithAZeroSideHoldNoPixels) {
    // A screen of 65535 x 16384 (just under the pixel limit), and frames of 0 x 0, 0 x 16384 and
    // 65535 x 0, each followed by data that would fill the whole screen.
    const int64_t screen = int64_t{65535} * 16384;
    const Bytes data = MaximalData(screen);
    Bytes file = Header(65535, 16384);
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 16384}, std::pair{65535, 0}}) {
        Append(file, Descriptor(w, h, false));
        Append(file, data);
    }
    Append(file, Descriptor(2, 1, false));
    Append(file, MaximalData(2));
    file.push_back(0x3B);

    const TChildLoad r = LoadInChild(file, 100 * kMB);
    ASSERT_TRUE(r.ran);
    EXPECT_STREQ(r.error, "");
    EXPECT_EQ(r.frames, 4);
    EXPECT_EQ(r.pixelBytes, 2);
    EXPECT_EQ(r.warnings, 3);
    EXPECT_LT(r.peakGrowthKb, 100 * 1024);
}

TEST(HugeGifLoad, LoadsPeakNearThePixelsTheyHold) {
    // Peak memory within the pixels held plus 15 % and 64 MB. A frame whose data stop early holds, at
    // its peak, the pixels its data gave: never a buffer grown ahead of them, nor a copy.
    struct Case {
        const char* name;
        int width, height;
        bool interlaced;
        int64_t stopAfter; // -1 for complete data
        const char* error;
    };
    const Case cases[] = {
        {"16384 x 16384", 16384, 16384, false, -1, ""},
        {"16384 x 8192 interlaced", 16384, 8192, true, -1, ""},
        {"16384 x 16384 whose data stop early", 16384, 16384, false, (int64_t{1} << 26) + (1 << 20),
         "Premature end of data"},
    };
    {
        // The generator writes legal data, as giflib reads them: here past the point where the code
        // table is full and the longest strings repeat.
        Bytes small = Header(3000, 3000);
        Append(small, Descriptor(3000, 3000, false));
        Append(small, MaximalData(int64_t{3000} * 3000));
        small.push_back(0x3B);
        const giflibtest::SlurpedFile g = giflibtest::SlurpWithGiflib(small);
        ASSERT_EQ(g.error, "");
        ASSERT_EQ(g.frames.size(), 1u);
        EXPECT_EQ(std::count(g.frames[0].indexes.begin(), g.frames[0].indexes.end(), 0),
                  int64_t{3000} * 3000);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t declared = int64_t{c.width} * c.height;
        Bytes file = Header(c.width, c.height);
        Append(file, Descriptor(c.width, c.height, c.interlaced));
        Append(file, MaximalData(declared, c.stopAfter));
        file.push_back(0x3B);

        const bool complete = c.stopAfter < 0;
        const int64_t held = complete ? declared : c.stopAfter;
        // AddressSanitizer marks every freed byte in its shadow memory, an eighth of a byte each, also
        // where the refused frame's buffer was never touched.
        const int64_t shadow = kSanitized && !complete ? declared / 8 : 0;
        const int64_t limit = held + held * 15 / 100 + 64 * kMB + shadow;
        // The address space holds the whole frame however little of it the data fill.
        const TChildLoad r = LoadInChild(file, std::max(limit, declared + 64 * kMB));
        ASSERT_TRUE(r.ran);
        EXPECT_STREQ(r.error, c.error);
        EXPECT_EQ(r.pixelBytes, complete ? declared : 0);
        EXPECT_LE(r.peakGrowthKb, limit / 1024);
    }
}

TEST(HugeGifLoad, ManyEmptyBlocksLoadAndFreeInLinearTime) {
    // Five times the blocks take about five times the processor time, not twenty-five; the factor left
    // between the two allows for a busy machine.
    struct Case {
        const char* name;
        int count;
        bool blocksAreFrames;
        std::function<Bytes(int)> file;
    };
    const Case cases[] = {
        {"empty comments", 100000, false,
         [](int n) {
             Bytes b = Header(1, 1);
             for (int i = 0; i < n; ++i)
                 b.insert(b.end(), {0x21, 0xFE, 0});
             b.push_back(0x3B);
             return b;
         }},
        {"1 x 1 frames", 60000, true,
         [](int n) {
             Bytes b = Header(1, 1);
             const Bytes frame = [] {
                 Bytes f = Descriptor(1, 1, false);
                 Append(f, MaximalData(1));
                 return f;
             }();
             for (int i = 0; i < n; ++i)
                 Append(b, frame);
             b.push_back(0x3B);
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The best of three rounds, in a child process like the other loads.
        auto seconds = [&](int n) {
            const Bytes file = c.file(n);
            return testsupport::RunInChild<double>([&] {
                ::alarm(120);
                double best = 1e9;
                for (int round = 0; round < 3; ++round) {
                    auto stream = giftest::StreamOf(file);
                    const std::clock_t start = std::clock();
                    {
                        TGIFImage image;
                        image.LoadFromStream(*stream);
                        if (image.FrameCount() != (c.blocksAreFrames ? n : 1))
                            return -1.0;
                    }
                    best = std::min(best, CpuSecondsSince(start));
                }
                return best;
            });
        };
        const double one = seconds(c.count), five = seconds(5 * c.count);
        ASSERT_GT(one, 0.0);
        ASSERT_GT(five, 0.0);
        EXPECT_LT(five, 12 * one) << one << " s for " << c.count << ", " << five
                                  << " s for five times as many";
    }
}

TEST(HugeGifLoad, ManyFramesWithoutTablesSaveInLinearTime) {
    // Each frame without a table of its own is written with the code size of the widest table: five
    // times the frames take about five times as long to write, not twenty-five.
    auto seconds = [](int n) {
        Bytes file = Header(1, 1);
        Bytes frame = Descriptor(1, 1, false);
        Append(frame, MaximalData(1));
        for (int i = 0; i < n; ++i)
            Append(file, frame);
        file.push_back(0x3B);
        return testsupport::RunInChild<double>([&] {
            ::alarm(120);
            auto stream = giftest::StreamOf(file);
            TGIFImage image;
            image.LoadFromStream(*stream);
            if (image.FrameCount() != n)
                return -1.0;
            double best = 1e9;
            for (int round = 0; round < 2; ++round) {
                TMemoryStream out;
                const std::clock_t start = std::clock();
                image.SaveToStream(out);
                best = std::min(best, CpuSecondsSince(start));
                if (out.Size() < int64_t{n} * 10)
                    return -1.0;
            }
            return best;
        });
    };
    const int count = 10000;
    const double one = seconds(count), five = seconds(5 * count);
    ASSERT_GT(one, 0.0);
    ASSERT_GT(five, 0.0);
    EXPECT_LT(five, 12 * one) << one << " s for " << count << " frames, " << five
                              << " s for five times as many";
}

TEST(HugeGifLoad, ManyFramesOptimiseAndSaveInLinearTime) {
    // 1 x 1 frames on the global table, with no block of their own, optimised as the converter does
    // and saved: all of one colour (every frame after the first is masked and dropped), or in pairs
    // a a b b (every second frame goes, between frames that stay). Eight times the frames take about
    // eight times as long, not sixty-four; the factor left between the two allows for a busy machine.
    // The save runs length-encoded, whose frames cost little each, so that the LZW encoder's table of
    // every frame does not hide what the frame list costs.
    struct Times {
        double optimise = -1, save = -1;
    };
    for (const bool pairs : {false, true}) {
        SCOPED_TRACE(pairs ? "pairs" : "one colour");
        auto seconds = [&](int n) {
            Bytes file = Header(1, 1);
            for (int i = 0; i < n; ++i) {
                Append(file, Descriptor(1, 1, false));
                Append(file, OnePixel(pairs ? static_cast<uint8_t>(i / 2 % 2) : 0));
            }
            file.push_back(0x3B);
            // The best of two rounds, in a child process like the loads.
            return testsupport::RunInChild<Times>([&] {
                ::alarm(120);
                Times best{1e9, 1e9};
                for (int round = 0; round < 2; ++round) {
                    auto stream = giftest::StreamOf(file);
                    TGIFImage image;
                    image.LoadFromStream(*stream);
                    std::clock_t start = std::clock();
                    image.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables,
                                         0);
                    best.optimise = std::min(best.optimise, CpuSecondsSince(start));
                    if (image.FrameCount() != (pairs ? n / 2 : 1))
                        return Times{};
                    image.EncoderKind = ekRunLength;
                    TMemoryStream saved;
                    start = std::clock();
                    image.SaveToStream(saved);
                    best.save = std::min(best.save, CpuSecondsSince(start));
                }
                return best;
            });
        };
        const Times one = seconds(5000), eight = seconds(40000);
        ASSERT_GT(one.optimise, 0.0);
        ASSERT_GT(eight.optimise, 0.0);
        EXPECT_LT(eight.optimise, 16 * one.optimise)
            << one.optimise << " s for 5000 frames, " << eight.optimise << " s for 40000";
        if (pairs) { // (a single frame left saves in no measurable time)
            EXPECT_LT(eight.save, 16 * one.save)
                << one.save << " s for 5000 frames, " << eight.save << " s for 40000";
        }
    }
}
