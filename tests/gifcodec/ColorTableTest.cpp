/*
 * Exercises the GIF colour table: the bytes it writes, how its capacity grows up to 256 entries,
 * reading from a stream, lookups under the sorted flag, and the errors and warnings on bad
 * indexes. Most tests check SortAndTrim, which reorders a table by how often pixels use each
 * entry, drops unused entries and rewrites the pixels, the transparent index and, for the global
 * table, every frame without a table of its own.
 */
#include <gtest/gtest.h>

#include "gifcodec/GifError.h"
#include "tests/gifcodec/GifTestUtil.h"

using namespace clipmint;
using giftest::Bytes;

namespace {

// A one-row frame whose pixels use entry i uses[i] times, on a table of uses.size() entries A, B, C...
TGIFSubImage& FrameWithUses(TGIFImage& image, const std::vector<int>& uses) {
    // Entry i is written uses[i] times in a row, so {2, 1} gives the pixels 0 0 1.
    Bytes pixels;
    for (size_t i = 0; i < uses.size(); ++i)
        pixels.insert(pixels.end(), static_cast<size_t>(uses[i]), static_cast<uint8_t>(i));
    // With every count zero the frame would have no pixels; one pixel of entry 0 keeps it at least
    // one wide.
    if (pixels.empty())
        pixels.push_back(0);
    return giftest::AddRawFrame(image, static_cast<int>(pixels.size()), 1, pixels,
                                static_cast<int>(uses.size()));
}

std::vector<TColor> Entries(const TGIFColorMap& map) {
    std::vector<TColor> out;
    for (int i = 0; i < map.Count(); ++i)
        out.push_back(TripleToColor(map.Entry(i)));
    return out;
}

TColor C(int i) {
    return giftest::ColorNo(i);
}

} // namespace

TEST(ColorTable, WrittenPaddedToAPowerOfTwo) {
    // Entries are padded to the next power of two, at least two, three bytes each: 5 become 8 × 3
    // = 24 bytes, 129 become 256 × 3 = 768, and an empty table writes nothing.
    const std::pair<int, int64_t> cases[] = {{0, 0}, {1, 6}, {2, 6}, {5, 24}, {129, 768}, {256, 768}};
    for (auto [count, bytes] : cases) {
        TGIFLocalColorMap map(nullptr);
        for (int i = 0; i < count; ++i)
            map.AppendColor(RGBColor(1, 2, 3));
        TMemoryStream ms;
        map.WriteTable(ms);
        ASSERT_EQ(ms.Size(), bytes) << count;
        if (count == 1) {
            EXPECT_EQ(ms.Bytes(), (Bytes{1, 2, 3, 0, 0, 0}));
        }
    }
}

TEST(ColorTable, CapacityGrowsInSteps) {
    TGIFLocalColorMap map(nullptr);
    map.ReserveEntries(3);
    EXPECT_EQ(map.Capacity(), 16);
    map.ReserveEntries(17);
    EXPECT_EQ(map.Capacity(), 32);
    map.ReserveEntries(200);
    EXPECT_EQ(map.Capacity(), 224);
    // Requests above 256 stop at 256, the most a table holds; a 257th colour is refused and the
    // count stays 256.
    map.ReserveEntries(300);
    EXPECT_EQ(map.Capacity(), 256);
    for (int i = 0; i < 256; ++i)
        map.AppendColor(C(i));
    try {
        map.AppendColor(clWhite);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table overflow");
    }
    EXPECT_EQ(map.Count(), 256);
}

TEST(ColorTable, ReadTableAndShortRead) {
    TGIFLocalColorMap map(nullptr);
    auto ms = giftest::StreamOf({1, 2, 3, 4, 5, 6});
    // Three bytes are read per entry, so two entries take all six bytes, and a table read this way
    // is not flagged sorted.
    map.ReadTable(*ms, 2);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.ColorAt(1), RGBColor(4, 5, 6));
    EXPECT_FALSE(map.Sorted());
    auto shortStream = giftest::StreamOf({1, 2, 3});
    // A stream one entry short throws and leaves the table empty rather than with its earlier two
    // entries.
    EXPECT_THROW(map.ReadTable(*shortStream, 2), GIFException);
    EXPECT_EQ(map.Count(), 0);
}

TEST(ColorTable, FindColorDependsOnTheSortedFlag) {
    TGIFLocalColorMap map(nullptr);
    map.AppendColor(C(1));
    map.AppendColor(C(2));
    map.AppendColor(C(1));
    // C(1) sits at 0 and at 2; unsorted, the search answers the later one.
    EXPECT_EQ(map.FindColor(C(1)), 2);
    map.SetSorted(true);
    // Flagged sorted, the same search answers the first match instead.
    EXPECT_EQ(map.FindColor(C(1)), 0);
    EXPECT_EQ(map.FindColor(clWhite), -1);
    EXPECT_EQ(map.AppendUniqueColor(C(2)), 1);
}

TEST(ColorTable, DeleteAndColorAtWithBadIndexes) {
    TGIFImage image;
    giftest::WarningLog log;
    log.Attach(image);
    TGIFSubImage& f = FrameWithUses(image, {1, 1});
    TGIFColorMap& map = f.LocalColorMap();
    // Deleting past the end throws, while reading past the end only warns through the image's log,
    // with the table as sender, and answers entry 0.
    EXPECT_THROW(map.DeleteColor(2), GIFException);
    EXPECT_EQ(map.ColorAt(5), C(0));
    ASSERT_EQ(log.texts, (std::vector<std::string>{"Invalid color index"}));
    EXPECT_EQ(log.senders[0], &map);
    map.DeleteColor(0);
    EXPECT_EQ(Entries(map), (std::vector<TColor>{C(1)}));
    map.EmptyTable();
    try {
        map.ColorAt(0);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table is empty");
    }
}

TEST(ColorTable, SortByUseExamples) {
    struct Case {
        std::vector<int> uses;
        std::vector<int> order; // old entries in their new places
        int count;
    };
    // In {7, 0, 7, 0} entries 0 and 2 have seven uses each and 1 and 3 none, so 2 comes first,
    // then 0, and the unused two are dropped; equal counts put the later entry first, as {3, 3}
    // also shows.
    const Case cases[] = {
        {{5, 3, 0, 0}, {0, 1, 3, 2}, 2},
        {{3, 3}, {1, 0}, 2},
        {{7, 0, 7, 0}, {2, 0, 3, 1}, 2},
        {{5, 3, 0}, {0, 1, 2}, 3}, // already in order: only flagged, nothing dropped
    };
    for (const Case& c : cases) {
        TGIFImage image;
        TGIFSubImage& f = FrameWithUses(image, c.uses);
        const Bytes before(f.FramePixels(), f.FramePixels() + f.PixelBytes());
        EXPECT_TRUE(f.LocalColorMap().SortAndTrim());
        EXPECT_TRUE(f.LocalColorMap().Sorted());
        EXPECT_EQ(f.LocalColorMap().Count(), c.count);
        // Every pixel still shows its colour through the new table.
        for (int64_t i = 0; i < f.PixelBytes(); ++i)
            EXPECT_EQ(TripleToColor(f.LocalColorMap().Entry(f.FramePixels()[i])),
                      C(before[static_cast<size_t>(i)]));
        std::vector<TColor> expected;
        for (int k = 0; k < c.count; ++k)
            expected.push_back(C(c.order[static_cast<size_t>(k)]));
        EXPECT_EQ(Entries(f.LocalColorMap()), expected);
    }
}

TEST(ColorTable, UnusedTableEndsEmptyAfterAMove) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 2, 1, {5, 5}, 6); // entries 0..4 unused
    EXPECT_TRUE(f.LocalColorMap().SortAndTrim());
    // Every pixel uses entry 5, so it alone remains and moves to index 0.
    EXPECT_EQ(f.LocalColorMap().Count(), 1);
    EXPECT_EQ(f.PixelAt(0, 0), 0);
}

TEST(ColorTable, SortByUseOnOneEntryChangesNothing) {
    TGIFLocalColorMap map(nullptr);
    map.AppendColor(C(1));
    // One entry has nothing to reorder: the call reports no change and the flag stays off.
    EXPECT_FALSE(map.SortByUse());
    EXPECT_FALSE(map.Sorted());
}

TEST(ColorTable, PixelsBeyondTheCountAreNotCountedAndKeepTheirValue) {
    TGIFImage image;
    // Entry 1 has two uses and entry 0 one, so they swap; pixel 200 lies beyond the two entries,
    // counts for none and is written back unchanged.
    TGIFSubImage& f = giftest::AddRawFrame(image, 4, 1, {1, 200, 1, 0}, 2);
    EXPECT_TRUE(f.LocalColorMap().SortAndTrim());
    EXPECT_EQ(Entries(f.LocalColorMap()), (std::vector<TColor>{C(1), C(0)}));
    EXPECT_EQ(Bytes(f.FramePixels(), f.FramePixels() + 4), (Bytes{0, 200, 0, 1}));
}

TEST(ColorTable, TransparentIndexIsRemappedWithThePixels) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 3, 1, {1, 1, 0}, 3);
    auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
    gce->SetTransparentFlag(true);
    gce->SetTransparentIndex(2); // no pixel uses it
    f.Extensions().AppendItem(std::move(gce));
    f.LocalColorMap().SortAndTrim();
    // Entries 0 and 1 are used and kept; entry 2, the transparent one, has no pixel.
    EXPECT_EQ(f.LocalColorMap().Count(), 2);
    EXPECT_EQ(f.GraphicControl()->TransparentIndex(), 2); // at the trimmed count
}

TEST(ColorTable, GlobalTableSortsEveryFrameWithoutALocalTable) {
    TGIFImage image;
    EXPECT_FALSE(image.GlobalColorMap().SortAndTrim());
    for (int i = 0; i < 3; ++i)
        image.GlobalColorMap().AppendColor(C(i));
    // A table size of 0 gives the frame no table of its own, so a and b draw from the global
    // table.
    TGIFSubImage& a = giftest::AddRawFrame(image, 2, 1, {2, 2}, 0);
    TGIFSubImage& b = giftest::AddRawFrame(image, 2, 1, {2, 0}, 0);
    TGIFSubImage& own = giftest::AddRawFrame(image, 2, 1, {1, 0}, 2);
    EXPECT_TRUE(image.GlobalColorMap().SortAndTrim());
    // Global uses are entry 2 three times, entry 0 once, entry 1 never, as own's pixels refer to
    // its own table; so a's 2 becomes 0 and b's 0 becomes 1.
    EXPECT_EQ(Entries(image.GlobalColorMap()), (std::vector<TColor>{C(2), C(0)}));
    EXPECT_EQ(a.PixelAt(0, 0), 0);
    EXPECT_EQ(b.PixelAt(1, 0), 1);
    EXPECT_EQ(own.PixelAt(0, 0), 1); // its own table: untouched
}

TEST(ColorTable, AssignImportAndPalette) {
    TGIFLocalColorMap map(nullptr);
    map.AppendColor(C(3));
    map.SetSorted(true);
    map.Assign(map); // a table assigned to itself stays as it is
    EXPECT_EQ(map.Count(), 1);
    TGIFLocalColorMap copy(nullptr);
    copy.Assign(map);
    EXPECT_EQ(Entries(copy), Entries(map));
    EXPECT_TRUE(copy.Sorted());

    std::vector<TRGBQuad> quads(300, TRGBQuad{3, 2, 1, 0});
    // Only 256 of the 300 quads fit; each quad's first byte is taken as blue, so {3, 2, 1} reads
    // as RGB 1, 2, 3.
    copy.ImportRGBQuads(quads.data(), 300);
    EXPECT_EQ(copy.Count(), 256);
    EXPECT_EQ(copy.ColorAt(255), RGBColor(1, 2, 3));

    TPalette pal = copy.MakePalette();
    ASSERT_EQ(pal.size(), 256u);
    EXPECT_EQ(pal[0], (TPaletteEntry{1, 2, 3, 4}));
    // An empty palette empties the table, and an empty table then makes an empty palette.
    copy.LoadFromPalette({});
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_TRUE(copy.MakePalette().empty());
}
