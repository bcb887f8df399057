// Damaged PNG files that once made the reader allocate gigabytes (a text or palette chunk whose length
// field says far more than the file holds) are refused, and refusing them costs next to no memory.
#include "platform/core/Stream.h"
#include "platform/imaging/ImageBitmap.h"
#include "platform/imaging/PngFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

using namespace clipmint;

namespace {

// Whether the work succeeded, and the growth of the peak memory while it ran. Measured in a child
// process, whose peak starts at its present size.
struct TRefusal {
    bool allRefused = false;
    long peakGrowthKb = -1;
};

TRefusal MeasureInChild(const std::function<bool()>& work) {
    return testsupport::RunInChild<TRefusal>([&] {
        TRefusal r;
        const long before = testsupport::PeakMemoryKb();
        r.allRefused = work();
        r.peakGrowthKb = testsupport::PeakMemoryKb() - before;
        return r;
    });
}

// Whether every file is refused, read from a file and from a stream.
TRefusal RefuseInChild(const std::vector<std::string>& files) {
    return MeasureInChild([&] {
        bool allRefused = true;
        for (const auto& file : files) {
            TImageBitmap image;
            allRefused = allRefused && !image.LoadImageFile(file) && image.IsEmpty();
            const std::string bytes = testsupport::ReadFile(file);
            TMemoryStream stream;
            stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            stream.SetPosition(0);
            allRefused = allRefused && !LoadPngFromStream(stream, image) && image.IsEmpty();
        }
        return allRefused;
    });
}

void PutChunk(std::string& png, const char* type, const std::string& body) {
    const auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(static_cast<uint32_t>(body.size()));
    const std::string typed = std::string(type, 4) + body;
    png += typed;
    be32(static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

std::string Deflated(const std::string& raw) {
    uLongf size = ::compressBound(raw.size());
    std::string out(size, '\0');
    ::compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                raw.size(), 9);
    out.resize(size);
    return out;
}

} // namespace

TEST(PngCrashers, RefusedWithinTheChunkLimit) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(CLIPMINT_CRASHERS_DIR "/png"))
        files.push_back(e.path().string());
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const TRefusal r = RefuseInChild({file});
        EXPECT_TRUE(r.allRefused);
        ASSERT_GE(r.peakGrowthKb, 0);
        // Nothing near the lengths the files claim (0.8 to 2 GB); well below the chunk limit too.
        EXPECT_LT(r.peakGrowthKb, static_cast<long>(kMaxPngChunkBytes / 1024));
    }
}

// A valid picture of a megabyte whose compressed text chunks would each inflate to several megabytes:
// the reader has no use for text, so it never inflates them.
TEST(PngCrashers, CompressedTextIsNeverInflated) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", std::string("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13));
    const std::string text = std::string("k\0\0", 3) + Deflated(std::string(7 << 20, ' '));
    for (int i = 0; i < 120; ++i)
        PutChunk(png, "zTXt", text);
    PutChunk(png, "IDAT", Deflated(std::string("\0\xff\0\0", 4)));
    PutChunk(png, "IEND", "");
    const testsupport::TempDir dir;
    const std::string file = dir.file("text-bomb.png");
    std::ofstream(file, std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));

    const TRefusal r = MeasureInChild([&] {
        TImageBitmap image;
        return image.LoadImageFile(file) && image.Width() == 1 && image.Pixel(0, 0) == TBGR{0, 0, 255};
    });
    EXPECT_TRUE(r.allRefused); // here: loaded, and red
    ASSERT_GE(r.peakGrowthKb, 0);
    EXPECT_LT(r.peakGrowthKb, static_cast<long>(kMaxPngChunkBytes / 1024));
}

namespace {

// A file of a side x side picture: 1-bit palette (every pixel the first entry) when whole, else RGBA
// that stops after its first bytes of image data; interlaced or not.
std::string DeclaredHugePng(uint32_t side, bool whole, bool interlaced) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    for (uint32_t v : {side, side})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<char>((v >> shift) & 0xFF));
    ihdr += whole ? std::string("\x01\x03\0\0", 4) : std::string("\x08\x06\0\0", 4);
    ihdr += static_cast<char>(interlaced ? 1 : 0);
    PutChunk(png, "IHDR", ihdr);
    if (whole) {
        PutChunk(png, "PLTE", std::string("\x20\x40\x60", 3));
        std::string raw;
        const std::string row = std::string(1, '\0') + std::string((side + 7) / 8, '\0');
        for (uint32_t y = 0; y < side; ++y)
            raw += row;
        PutChunk(png, "IDAT", Deflated(raw));
    } else {
        PutChunk(png, "IDAT", Deflated(std::string(16, '\0')));
    }
    PutChunk(png, "IEND", "");
    return png;
}

} // namespace

// A small file that declares a huge picture costs what its data deliver: rows go straight into the
// picture (no second full-size buffer), and storage is used only as rows arrive.
TEST(PngCrashers, DeclaredSizeCostsOnlyWhatTheDataDeliver) {
    const testsupport::TempDir dir;
    constexpr uint32_t kSide = 8192; // the largest picture the reader takes: kMaxPngPixels
    static_assert(int64_t{kSide} * kSide == kMaxPngPixels);

    const std::string whole = dir.file("palette-8192.png");
    const std::string png = DeclaredHugePng(kSide, true, false);
    EXPECT_LT(png.size(), 16u * 1024);
    std::ofstream(whole, std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));
    const TRefusal loaded = MeasureInChild([&] {
        TImageBitmap image;
        return image.LoadImageFile(whole) && image.Width() == int(kSide) && image.Height() == int(kSide) &&
               image.Pixel(kSide - 1, kSide - 1) == TBGR{0x60, 0x40, 0x20};
    });
    EXPECT_TRUE(loaded.allRefused); // here: loaded whole
    RecordProperty("wholePeakKb", static_cast<int>(loaded.peakGrowthKb));
    ASSERT_GE(loaded.peakGrowthKb, 0);
    EXPECT_LT(loaded.peakGrowthKb, 300L * 1024);

    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
        const std::string cut = dir.file(interlaced ? "cut-interlaced.png" : "cut.png");
        const std::string bytes = DeclaredHugePng(kSide, false, interlaced);
        EXPECT_LT(bytes.size(), 100u);
        std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const TRefusal r = RefuseInChild({cut});
        RecordProperty(interlaced ? "cutInterlacedPeakKb" : "cutPeakKb", static_cast<int>(r.peakGrowthKb));
        EXPECT_TRUE(r.allRefused);
        ASSERT_GE(r.peakGrowthKb, 0);
        EXPECT_LT(r.peakGrowthKb, 64L * 1024);
    }
}
