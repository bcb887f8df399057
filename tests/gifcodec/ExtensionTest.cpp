/*
 * Checks how GIF extension blocks are written and read: graphic control, looping and unknown
 * application blocks, comments and plain text. Writing goes through giftest::Saved on one block.
 * Reading goes through a frame's extension list via ReadList, which also reports how far the
 * stream advanced. The first graphic control block appended to a frame becomes the frame's link
 * and the source of its transparency, and deleting it clears that link. Failures come back either
 * as thrown GIF errors, caught by GifErrorOf, or as warnings, collected by WarningLog.
 */
#include <gtest/gtest.h>

#include "gifcodec/GifError.h"
#include "tests/gifcodec/GifTestUtil.h"

using namespace clipmint;
using giftest::Bytes;

namespace {

// Reads one frame's extension list from the bytes; returns the stream position afterwards.
int64_t ReadList(TGIFSubImage& frame, const Bytes& bytes) {
    // The list stops in front of the first byte that is not an extension, so the returned position
    // counts only extension bytes; in the graphic control test it is 8, pointing at the following
    // 0x2C.
    auto ms = giftest::StreamOf(bytes);
    frame.Extensions().LoadFromStream(*ms, frame);
    return ms->Position();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes the characters without a terminating zero, so an 11-character identifier gives exactly 11
// bytes.
Bytes Text(const std::string& s) {
    return {s.begin(), s.end()};
}

} // namespace

TEST(GraphicControlExtension, BytesOfNewAndConfiguredBlocks) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 2, 1, {0, 1}, 8);
    TGIFGraphicControlExtension fresh(f);
    // Introducer 0x21, label 0xF9, size 4, then flags, delay low and high byte, transparent index,
    // and the zero terminator.
    EXPECT_EQ(giftest::Saved(fresh), (Bytes{0x21, 0xF9, 4, 0, 0, 0, 0, 0}));

    TGIFGraphicControlExtension g(f);
    g.SetFrameDelay(7);
    g.SetTransparentFlag(true);
    g.SetTransparentIndex(5);
    g.SetDisposalMethod(dpRestoreBackground);
    // Flags 0x09 combine disposal 2 shifted left by two (0x08) with the transparency bit; delay 7
    // is stored little-endian as 7, 0.
    EXPECT_EQ(giftest::Saved(g), (Bytes{0x21, 0xF9, 4, 0x09, 7, 0, 5, 0}));
    g.SetDisposalMethod(9); // only the low three bits count
    EXPECT_EQ(g.DisposalMethod(), 1);
    // The flags become (1 << 2) | 1 = 0x05: the new disposal in bits 2 to 4, the transparency bit
    // unchanged.
    EXPECT_EQ(g.ControlFlags(), 0x05);
    EXPECT_EQ(g.RequiredVersion(), 2);
}

TEST(GraphicControlExtension, TransparentIndexIsCheckedAgainstTheEffectiveTable) {
    TGIFImage image;
    giftest::WarningLog log;
    log.Attach(image);
    TGIFSubImage& withTable = giftest::AddRawFrame(image, 1, 1, {0}, 16);
    TGIFGraphicControlExtension g(withTable);
    g.SetTransparentIndex(200);
    // 200 lies outside the frame's 16-entry table, so the setter keeps 0 and emits one warning
    // instead of throwing.
    EXPECT_EQ(g.TransparentIndex(), 0);
    EXPECT_EQ(log.texts, (std::vector<std::string>{"Invalid color index"}));
    TGIFSubImage& noTable = giftest::AddRawFrame(image, 1, 1, {0}, 0);
    TGIFGraphicControlExtension h(noTable);
    h.SetTransparentIndex(200);
    // With no local table and no global one there is nothing to check against, so any byte is
    // stored.
    EXPECT_EQ(h.TransparentIndex(), 200);
}

TEST(GraphicControlExtension, LinksTheFrameAndUnlinksWhenFreed) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 1, 1, {0}, 2);
    const int first = f.Extensions().AppendItem(std::make_unique<TGIFGraphicControlExtension>(f));
    auto& g = static_cast<TGIFGraphicControlExtension&>(f.Extensions().ExtensionAt(first));
    f.Extensions().AppendItem(std::make_unique<TGIFGraphicControlExtension>(f));
    EXPECT_EQ(f.GraphicControl(), &g); // the first one stays the link
    g.SetTransparentFlag(true);
    EXPECT_TRUE(f.HasTransparency());
    f.Extensions().DeleteItem(&g);
    // Deleting the linked block clears the link, and transparency goes with it, though the second
    // block stays in the list.
    EXPECT_EQ(f.GraphicControl(), nullptr);
    EXPECT_FALSE(f.HasTransparency());
    EXPECT_EQ(f.Extensions().ItemCount(), 1);
}

TEST(GraphicControlExtension, TransparencyFlagWithoutALinkedBlockCountsAsOpaque) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 1, 1, {0}, 2);
    f.Extensions().AppendItem(std::make_unique<TGIFGraphicControlExtension>(f));
    auto second = std::make_unique<TGIFGraphicControlExtension>(f);
    second->SetTransparentFlag(true);
    f.Extensions().AppendItem(std::move(second));
    f.Extensions().DeleteItem(0); // the linked one goes; the flag of the other stays set
    EXPECT_EQ(f.GraphicControl(), nullptr);
    // Only the linked block decides transparency; the remaining block's set flag is ignored.
    EXPECT_FALSE(f.HasTransparency());
    f.LocalColorMap().SortAndTrim(); // remapping must not reach for the missing link
}

TEST(GraphicControlExtension, ReadingKeepsValuesAndWritesTheCanonicalForm) {
    TGIFImage image;
    giftest::WarningLog log;
    log.Attach(image);
    TGIFSubImage& f = giftest::AddRawFrame(image, 1, 1, {0}, 2);
    EXPECT_EQ(ReadList(f, {0x21, 0xF9, 5, 0x01, 0x10, 0x00, 0x01, 0x07, 0x2C}), 8);
    auto& g = static_cast<TGIFGraphicControlExtension&>(f.Extensions().ExtensionAt(0));
    EXPECT_EQ(g.FrameDelay(), 16);
    EXPECT_TRUE(f.HasTransparency());
    // Written back with the canonical size 4 and a terminator; the fifth byte read in is not kept.
    EXPECT_EQ(giftest::Saved(g), (Bytes{0x21, 0xF9, 4, 0x01, 0x10, 0x00, 0x01, 0x00}));

    TGIFSubImage& cut = giftest::AddRawFrame(image, 1, 1, {0}, 2);
    // The block ends after one data byte; called without GifErrorOf, the shortfall arrives as a
    // warning and the call returns.
    ReadList(cut, {0x21, 0xF9, 4, 1});
    EXPECT_EQ(log.texts, (std::vector<std::string>{"Premature end of data"}));
}

TEST(LoopExtension, Bytes) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 1, 1, {0}, 2);
    TGIFAppExtNSLoop loop(f);
    const Bytes netscape = Concat({{0x21, 0xFF, 0x0B}, Text("NETSCAPE2.0")});
    EXPECT_EQ(giftest::Saved(loop), Concat({netscape, {3, 1, 0, 0, 0}}));
    loop.BufferBytes = 4096;
    loop.LoopCount = 0x0102;
    // Loop count 0x0102 is written low byte first as 2, 1; a non-zero BufferBytes adds sub-block 2
    // with 4096 as the little-endian bytes 0, 0x10, 0, 0, after the loop sub-block.
    EXPECT_EQ(giftest::Saved(loop), Concat({netscape, {3, 1, 2, 1, 5, 2, 0, 0x10, 0, 0, 0}}));
}

TEST(ApplicationExtension, IdentifiersPickTheClassAndDataRoundTrips) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 1, 1, {0}, 2);
    const Bytes anim = Concat({{0x21, 0xFF, 0x0B}, Text("ANIMEXTS1.0"), {3, 1, 5, 0, 0}});
    const Bytes unknown = Concat({{0x21, 0xFF, 0x0B}, Text("XMP DataXMP"), {2, 'h', 'i', 1, 'x', 0}});
    const Bytes netscape = Concat({{0x21, 0xFF, 0x0B}, Text("NETSCAPE2.0"), {3, 1, 9, 0, 0}});
    ReadList(f, Concat({anim, unknown, netscape, {0x3B}}));
    ASSERT_EQ(f.Extensions().ItemCount(), 3);
    auto* a = dynamic_cast<TGIFAppExtNSLoop*>(&f.Extensions().ExtensionAt(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->LoopCount, 5);
    // ANIMEXTS1.0 is read by the loop class too; AppIdentifier gives only the first eight
    // identifier characters.
    EXPECT_EQ(a->AppIdentifier(), "ANIMEXTS");
    auto* u = dynamic_cast<TGIFUnknownAppExtension*>(&f.Extensions().ExtensionAt(1));
    ASSERT_NE(u, nullptr);
    // An unrecognised identifier keeps its sub-blocks as read, so it is written back byte for
    // byte.
    EXPECT_EQ(giftest::Saved(*u), unknown);
    auto* n = dynamic_cast<TGIFAppExtNSLoop*>(&f.Extensions().ExtensionAt(2));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(giftest::Saved(*n), netscape);
}

TEST(ApplicationExtension, OddSizesAndCutBlocks) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 1, 1, {0}, 2);
    // A 10-byte identifier: exactly 10 bytes belong to it, and it is written back with size 11.
    EXPECT_EQ(ReadList(f, Concat({{0x21, 0xFF, 10}, Text("ABCDEFGHIJ"), {1, 'z', 0, 0x2C}})), 16);
    auto& ten = dynamic_cast<TGIFUnknownAppExtension&>(f.Extensions().ExtensionAt(0));
    // The eleventh identifier byte, which the file did not supply, is zero and is written as such.
    EXPECT_EQ(ten.Identifier[10], 0);
    ASSERT_EQ(ten.DataBlocks.size(), 1u);
    EXPECT_EQ(ten.DataBlocks[0], "z");
    EXPECT_EQ(giftest::Saved(ten), Concat({{0x21, 0xFF, 11}, Text("ABCDEFGHIJ"), {0, 1, 'z', 0}}));
    // Data set by a program: an entry longer than a sub-block is split, an empty one left out.
    ten.DataBlocks.clear();
    ten.DataBlocks.push_back(std::string(300, 'q'));
    ten.DataBlocks.push_back(std::string());
    // 300 bytes become a full 255-byte sub-block plus one of 45; the empty entry adds nothing
    // before the terminator.
    EXPECT_EQ(
        giftest::Saved(ten),
        Concat({{0x21, 0xFF, 11}, Text("ABCDEFGHIJ"), {0, 255}, Bytes(255, 'q'), {45}, Bytes(45, 'q'), {0}}));

    struct Case {
        Bytes bytes;
        std::string error;
    };
    const Case cases[] = {
        {{0x21, 0xFF, 3, 'a', 'b', 'c', 0}, "Unsupported Application Extension block size"},
        {Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0"), {3, 1, 0}}),
         "Premature end of data"}, // cut in a sub-block
        {Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0"), {3, 1, 0, 0}}),
         "Premature end of data"}, // no terminator
        {Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0"), {1, 1, 0}}), "Invalid GIF data"},
        {Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0"), {3, 2, 0, 0, 0}}), "Invalid GIF data"},
        {{0x21, 0x02, 0}, "Unknown extension type"},
        {{0x21}, "Unknown extension type"},
    };
    for (const Case& c : cases) {
        TGIFSubImage& g = giftest::AddRawFrame(image, 1, 1, {0}, 2);
        EXPECT_EQ(giftest::GifErrorOf([&] { ReadList(g, c.bytes); }), c.error);
        // A block that fails to read is not added to the list.
        EXPECT_EQ(g.Extensions().ItemCount(), 0);
    }
}

TEST(CommentAndTextExtensions, RoundTrip) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 1, 1, {0}, 2);
    TGIFCommentExtension c(f);
    c.CommentLines = {std::string(300, 'c')};
    const Bytes bytes = giftest::Saved(c);
    // 2 header bytes, a length byte plus 255 characters, a length byte plus 45, and the
    // terminator: 305.
    ASSERT_EQ(bytes.size(), 2 + 256 + 46 + 1);
    TGIFTextExtension t(f);
    t.TextGridLeft = 0x0102;
    t.CharCellWidth = 8;
    t.TextBackIndex = 3;
    t.TextLines = {"hello"};
    const Bytes text = giftest::Saved(t);
    // Size 12 covers grid left 0x0102 as 2, 1, zero top, width and height, cell width 8, cell
    // height 0, foreground 0 and background 3; then "hello" in one 5-byte sub-block.
    EXPECT_EQ(text, Concat({{0x21, 0x01, 12, 2, 1, 0, 0, 0, 0, 0, 0, 8, 0, 0, 3, 5}, Text("hello"), {0}}));

    ReadList(f, Concat({bytes, text, {0x2C}}));
    auto& rc = dynamic_cast<TGIFCommentExtension&>(f.Extensions().ExtensionAt(0));
    // Each sub-block read becomes its own comment line, so the 300 characters return as 255 and
    // 45.
    EXPECT_EQ(rc.CommentLines, (TStringList{std::string(255, 'c'), std::string(45, 'c')}));
    auto& rt = dynamic_cast<TGIFTextExtension&>(f.Extensions().ExtensionAt(1));
    EXPECT_EQ(giftest::Saved(rt), text);
}

TEST(ExtensionList, StopsAtSeparatorTrailerOrAStrangeByte) {
    TGIFImage image;
    giftest::WarningLog log;
    log.Attach(image);
    const Bytes comment = {0x21, 0xFE, 0};
    // 0x2C and 0x3B end the list quietly; 0x99 ends it too but adds the one warning checked below.
    // Each time the position stays at 3, right after the empty comment.
    for (uint8_t stop : {0x2C, 0x3B, 0x99}) {
        TGIFSubImage& f = giftest::AddRawFrame(image, 1, 1, {0}, 2);
        EXPECT_EQ(ReadList(f, Concat({comment, {stop, 0x55}})), 3);
        EXPECT_EQ(f.Extensions().ItemCount(), 1);
    }
    EXPECT_EQ(log.texts, (std::vector<std::string>{"Invalid extension introducer"}));
    // A block read directly checks its introducer and label.
    TGIFSubImage& f = giftest::AddRawFrame(image, 1, 1, {0}, 2);
    TGIFCommentExtension c(f);
    auto wrongLabel = giftest::StreamOf({0x21, 0xF9, 0});
    // A single block read directly throws when the label belongs to another block type, here a
    // graphic control label on a comment block.
    EXPECT_EQ(giftest::GifErrorOf([&] { c.LoadFromStream(*wrongLabel); }),
              "Internal error: Extension Instance does not match Extension Label");
    auto wrongIntro = giftest::StreamOf({0x22, 0xFE, 0});
    EXPECT_EQ(giftest::GifErrorOf([&] { c.LoadFromStream(*wrongIntro); }), "Invalid extension introducer");
}
