/*
 * Checks the GIF header, trailer and frame list against the bytes they write or read. Header tests
 * compare the thirteen-byte screen descriptor and any global table byte for byte, or load fields
 * from StreamOf buffers. The trailer and frame-list tests attach a WarningLog, because bad input
 * there only warns, and check where reading leaves the stream.
 */
#include <gtest/gtest.h>

#include "gifcodec/GifError.h"
#include "tests/gifcodec/GifTestUtil.h"

using namespace clipmint;
using giftest::Bytes;

TEST(GifHeader, ThirteenBytesOfA89aImage) {
    TGIFImage image;
    image.SetWidth(100);
    image.SetHeight(80);
    // Expected bytes: GIF89a, width 100 and height 80 little-endian, flags 0x77 with the
    // global-table bit clear, then background and aspect 0.
    TGIFSubImage& f = giftest::AddRawFrame(image, 10, 10, Bytes(100, 0), 200);
    f.Extensions().AppendItem(std::make_unique<TGIFCommentExtension>(f));
    TMemoryStream ms;
    image.Header().SaveToStream(ms);
    EXPECT_EQ(ms.Bytes(),
              (Bytes{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x64, 0x00, 0x50, 0x00, 0x77, 0x00, 0x00}));
}

TEST(GifHeader, SortedGlobalTable) {
    TGIFImage image;
    for (int i = 0; i < 4; ++i)
        image.GlobalColorMap().AppendColor(giftest::ColorNo(i));
    image.GlobalColorMap().SetSorted(true);
    giftest::AddRawFrame(image, 2, 2, {0, 1, 2, 3}, 0);
    TMemoryStream ms;
    image.Header().SaveToStream(ms);
    // 0x99 means a global table, sorted, with size field 1, so 2^(1+1) = 4 entries: the 12 bytes
    // after the 13-byte descriptor.
    ASSERT_EQ(ms.Size(), 13 + 12);
    EXPECT_EQ(image.Header().ScreenFlags, 0x99);
    EXPECT_EQ(ms.Bytes()[13], 0); // entry 0: ColorNo(0)
    EXPECT_EQ(ms.Bytes()[14], 255);
}

TEST(GifHeader, NoFramesNoBytes) {
    TGIFImage image;
    TMemoryStream ms;
    try {
        // With no frames, saving must throw and write nothing; the stream size is checked below.
        image.Header().SaveToStream(ms);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported GIF version");
    }
    EXPECT_EQ(ms.Size(), 0);
}

TEST(GifHeader, SignatureAndGlobalTableWhenReading) {
    // Width 2, height 3, a flags byte replaced per case, background 5 and aspect 49.
    const Bytes descriptor87 = {2, 0, 3, 0, 0x87, 5, 49};
    struct Case {
        Bytes prefix;
        std::string sig;
        uint8_t flags;
        int tableEntries; // -1: "Invalid GIF signature"
    };
    // The table size follows the low flag bits: 0x87 gives 2^(7+1) = 256 entries, 0x80 gives 2 and
    // 0x81 gives 4. The signature is still found four bytes in, but not five.
    const Case cases[] = {
        {{}, "GIF89a", 0x87, 256}, {{1, 2, 3, 4}, "GIF87a", 0x80, 2}, {{1, 2, 3, 4, 5}, "GIF89a", 0x80, -1},
        {{}, "gif12x", 0x00, 0},   {{}, "GIF89a", 0x81, 4},
    };
    for (const Case& c : cases) {
        Bytes data = c.prefix;
        data.insert(data.end(), c.sig.begin(), c.sig.end());
        Bytes d = descriptor87;
        d[4] = c.flags;
        data.insert(data.end(), d.begin(), d.end());
        // 768 filler bytes cover the largest table, 256 entries of 3 bytes.
        data.resize(data.size() + 768, 9);
        auto ms = giftest::StreamOf(data);
        TGIFHeader header(nullptr);
        // The stale white entry shows that loading replaces the table, for example 0 entries for
        // flags 0x00.
        header.GlobalColorMap().AppendColor(clWhite);
        if (c.tableEntries < 0) {
            try {
                header.LoadFromStream(*ms);
                FAIL();
            } catch (const GIFException& e) {
                EXPECT_STREQ(e.what(), "Invalid GIF signature");
            }
            continue;
        }
        header.LoadFromStream(*ms);
        EXPECT_EQ(header.LogicalScreenWidth, 2);
        EXPECT_EQ(header.LogicalScreenHeight, 3);
        EXPECT_EQ(header.BackgroundIndex, 5);
        EXPECT_EQ(header.PixelAspect, 49);
        EXPECT_EQ(header.GlobalColorMap().Count(), c.tableEntries) << c.sig;
        EXPECT_EQ(header.RequiredVersion(), 2); // the aspect byte needs 89a
    }
}

TEST(GifTrailer, WritesAndChecksTheByte) {
    TGIFImage image;
    giftest::WarningLog log;
    log.Attach(image);
    TGIFTrailer trailer(&image);
    TMemoryStream ms;
    // Writing gives the single byte 0x3B, and reading it back adds no warning.
    trailer.SaveToStream(ms);
    EXPECT_EQ(ms.Bytes(), Bytes{0x3B});
    ms.SetPosition(0);
    trailer.LoadFromStream(ms);
    trailer.LoadFromStream(ms); // the end of the stream: silent
    auto wrong = giftest::StreamOf({0x3C});
    trailer.LoadFromStream(*wrong);
    EXPECT_EQ(log.texts, (std::vector<std::string>{"Invalid Image trailer"}));
}

TEST(GifImageList, WalksBlocksSkippingZerosAndStopsAtUnknownBlocks) {
    TGIFImage image;
    giftest::WarningLog log;
    log.Attach(image);
    // Two frames made only of comment blocks, zero bytes between, then an unknown block.
    auto ms = giftest::StreamOf({0x21, 0xFE, 1, 'a', 0, 0, 0, 0x21, 0xFE, 0, 0x00, 0x99, 0x3B});
    // Reading stops at the unknown byte 0x99, after two frames built from the two comment blocks.
    image.Frames().LoadFromStream(*ms, image);
    EXPECT_EQ(image.FrameCount(), 2);
    // The zero bytes behind a frame's extensions are not introducers: the extension reader says so.
    EXPECT_EQ(log.texts,
              (std::vector<std::string>{"Invalid extension introducer", "Invalid extension introducer",
                                        "Unknown GIF block type"}));
    EXPECT_EQ(log.senders.back(), &image.Frames());
    EXPECT_EQ(ms->Position(), 11); // at the unknown byte
    // The one-byte sub-block 'a' becomes the comment's only line.
    auto& comment = static_cast<TGIFCommentExtension&>(image.FrameAt(0).Extensions().ExtensionAt(0));
    EXPECT_EQ(comment.CommentLines, (TStringList{"a"}));

    auto toTrailer = giftest::StreamOf({0, 0x3B});
    // The list is cleared so the count reflects only this load, where the leading zero is skipped
    // and no frame is made.
    image.Frames().ClearItems();
    image.Frames().LoadFromStream(*toTrailer, image);
    EXPECT_EQ(image.FrameCount(), 0);
    EXPECT_EQ(toTrailer->Position(), 1); // the trailer is left for its reader
}
