// The design file: what is saved reads back exactly; anything malformed or beyond the limits is
// refused whole, before anything large is allocated; saving never leaves half a file.
#include "platform/views/VectorDesign.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

using namespace clipmint;

namespace {

// The sample has a negative left edge, a multi-byte UTF-8 text and non-default font fields. It
// also has a negative angle and a second object left mostly at defaults. The odd pixel in the last
// corner catches swapped rows and columns.
TVectorDesign SampleDesign() {
    TVectorDesign d;
    d.Layer.Allocate(5, 3, TIEPixelFormat::ie24RGB);
    d.Layer.FillArea(0, 0, 4, 2, TBGR{0, 0, 255});
    d.Layer.SetPixel(4, 2, TBGR{1, 2, 3});
    d.Transparency = 200;
    TVectorObject a;
    a.Text = "Clipmint \xE2\x9C\x93";
    a.Left = -7;
    a.Top = 12;
    a.Width = 120;
    a.Height = 40;
    a.Font = {"DejaVu Sans", 24, 0x123456, true, false, true};
    a.AngleTenths = -455;
    a.Shadow = true;
    TVectorObject b;
    b.Text = "second";
    b.Font.Italic = true;
    d.Objects = {a, b};
    return d;
}

// Sizes are asserted first so the pixel loop never reads past the smaller layer.
void ExpectSame(const TVectorDesign& a, const TVectorDesign& b) {
    ASSERT_EQ(a.Layer.Width(), b.Layer.Width());
    ASSERT_EQ(a.Layer.Height(), b.Layer.Height());
    for (int y = 0; y < a.Layer.Height(); ++y)
        for (int x = 0; x < a.Layer.Width(); ++x)
            EXPECT_EQ(a.Layer.Pixel(x, y), b.Layer.Pixel(x, y));
    EXPECT_EQ(a.Transparency, b.Transparency);
    EXPECT_EQ(a.Objects, b.Objects);
}

// Writes v little-endian, low byte first, into four bytes that must already exist.
void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Offsets in the sample's bytes: offset(4) magic(4) version(2) width(4) height(4) x(4) y(4) alpha(1).
constexpr size_t kWidthAt = 10;
constexpr size_t kHeightAt = 14;
// 4 + 4 + 2 + 4 + 4 + 4 + 4 + 1 = 27 header bytes. The 5 x 3 pixels at 3 bytes each then end at
// 72, where the object part's magic starts. Its count follows at 76.
constexpr size_t kPixelsAt = 27;
constexpr size_t kCountAt = kPixelsAt + 5 * 3 * 3 + 4;
// After the count comes the first object's one-byte kind, so its text length starts at 81.
constexpr size_t kFirstTextLengthAt = kCountAt + 4 + 1;

} // namespace

TEST(VectorDesign, SavedDesignReadsBackExactly) {
    const TVectorDesign d = SampleDesign();
    const std::vector<uint8_t> bytes = WriteVectorDesign(d);
    // The first field is the offset of the object part.
    uint32_t offset = 0;
    // The copy reads the offset as a host integer, which matches the little-endian file only on a
    // little-endian machine.
    std::memcpy(&offset, bytes.data(), 4);
    EXPECT_EQ(offset, kCountAt - 4);
    TVectorDesign back;
    ASSERT_TRUE(ReadVectorDesign(bytes, back));
    ExpectSame(d, back);

    testsupport::TempDir dir;
    SaveVectorDesignFile(dir.file("w.tmp"), d);
    TVectorDesign fromFile;
    ASSERT_TRUE(LoadVectorDesignFile(dir.file("w.tmp"), fromFile));
    ExpectSame(d, fromFile);
}

// Every prefix shorter than the whole file must fail. The target keeps its Transparency of 17 and
// its empty layer, so a failed read writes nothing into it.
TEST(VectorDesign, EveryTruncationIsRefusedAndLeavesTheDesign) {
    const std::vector<uint8_t> bytes = WriteVectorDesign(SampleDesign());
    for (size_t n = 0; n < bytes.size(); ++n) {
        TVectorDesign d;
        d.Transparency = 17;
        EXPECT_FALSE(ReadVectorDesign(std::span(bytes.data(), n), d)) << n;
        EXPECT_EQ(d.Transparency, 17);
        EXPECT_TRUE(d.Layer.IsEmpty());
    }
}

TEST(VectorDesign, HostileFieldsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // A 65535 x 65535 layer would need about 12.9 GB of pixels from a file of under 200 bytes.
    // 0xFFFFFFFF is -1 as a signed height. 900 objects of at least 48 bytes each would need 43200
    // bytes. Offset 3 points into the header. f[4] is the first byte of the header magic.
    const Case cases[] = {
        {"layer wider than 65535", [](auto& f) { PutU32(f, kWidthAt, 65536); }},
        {"layer of 65535 x 65535 the file cannot hold",
         [](auto& f) {
             PutU32(f, kWidthAt, 65535);
             PutU32(f, kHeightAt, 65535);
         }},
        {"negative height", [](auto& f) { PutU32(f, kHeightAt, 0xFFFFFFFF); }},
        {"object count beyond the limit", [](auto& f) { PutU32(f, kCountAt, kMaxDesignObjects + 1); }},
        {"object count the file cannot hold", [](auto& f) { PutU32(f, kCountAt, 900); }},
        {"text longer than the file", [](auto& f) { PutU32(f, kFirstTextLengthAt, 0xFFFFFFF0); }},
        {"text beyond the limit", [](auto& f) { PutU32(f, kFirstTextLengthAt, kMaxObjectTextBytes + 1); }},
        {"bad magic", [](auto& f) { f[4] = 'X'; }},
        {"object offset elsewhere", [](auto& f) { PutU32(f, 0, 3); }},
        {"bytes after the end", [](auto& f) { f.push_back(0); }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so only one field is wrong at a time.
        std::vector<uint8_t> bytes = WriteVectorDesign(SampleDesign());
        c.spoil(bytes);
        TVectorDesign d;
        EXPECT_FALSE(ReadVectorDesign(bytes, d)) << c.what;
    }
}

TEST(VectorDesign, ObjectValuesOutOfRangeAreRefused) {
    // Each lambda puts one value in object 1 that the reader must refuse. 901 tenths is 90.1
    // degrees, and 16385 text bytes is one more than 16384.
    const std::function<void(TVectorObject&)> spoil[] = {
        [](TVectorObject& o) { o.AngleTenths = 901; },
        [](TVectorObject& o) { o.AngleTenths = -901; },
        [](TVectorObject& o) { o.Font.Height = 0; },
        [](TVectorObject& o) { o.Font.Height = 1001; },
        [](TVectorObject& o) { o.Font.Name.assign(257, 'a'); },
        [](TVectorObject& o) { o.Width = -1; },
        [](TVectorObject& o) { o.Left = kMaxObjectCoordinate + 1; },
        [](TVectorObject& o) { o.Text.assign(16385, 'x'); },
    };
    for (size_t i = 0; i < std::size(spoil); ++i) {
        TVectorDesign d = SampleDesign();
        spoil[i](d.Objects[1]);
        TVectorDesign back;
        EXPECT_FALSE(ReadVectorDesign(WriteVectorDesign(d), back)) << i;
    }
}

// A folder named like the target cannot be replaced by the new file.
TEST(VectorDesign, FailedSaveKeepsTheOldFile) {
    testsupport::TempDir dir;
    TVectorDesign other = SampleDesign();
    other.Objects.clear();
    // The target is a folder: the new file cannot replace it, and nothing is left beside it.
    std::filesystem::create_directory(dir.file("w.tmp"));
    EXPECT_ANY_THROW(SaveVectorDesignFile(dir.file("w.tmp"), other));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("w.tmp")));
    // A count of one entry shows that the failed save left no other file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // A save into a folder that does not exist must also throw.
    EXPECT_ANY_THROW(SaveVectorDesignFile(dir.file("missing/w.tmp"), other));
}
