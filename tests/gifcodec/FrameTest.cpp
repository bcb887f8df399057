/*
 * Tests bringing bitmaps into frames with AddFrame, the bounds a frame may take on the image's
 * screen, the descriptor flags and version a frame is written with, and copying frames with
 * Assign. Imports are checked for their colour tables, pixels, transparency, progress reports and
 * refusals. Bounds are checked for screen growth warnings, reallocation and the 16-bit limits.
 * Bitmap8 builds 8-bit test bitmaps with a fixed palette pattern, and ProgressLog records each
 * progress report the image sends while converting.
 */
#include <gtest/gtest.h>

#include "gifcodec/GifError.h"
#include "tests/gifcodec/GifTestUtil.h"

using namespace clipmint;
using giftest::Bytes;

namespace {

// Entry i is (i, 255 - i, i * 7 cut to a byte); pixel() fills every byte of each scan line.
TBitmap Bitmap8(int w, int h, int colors, const std::function<uint8_t(int, int)>& pixel) {
    TBitmap b(w, h, TPixelFormat::pf8bit);
    TPalette pal;
    for (int i = 0; i < colors; ++i)
        pal.push_back(
            {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7), 0});
    b.SetPalette(pal);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.ScanLine(y)[x] = pixel(x, y);
    return b;
}

struct ProgressLog {
    std::vector<std::pair<TProgressStage, int>> reports;
    void Attach(TGIFImage& image) {
        // Every report must carry the text "Converting..."; only the stage and percentage are
        // kept.
        image.OnProgress = [this](const void*, TProgressStage s, uint8_t p, bool, const std::string& text) {
            EXPECT_EQ(text, "Converting...");
            reports.emplace_back(s, p);
        };
    }
};

} // namespace

TEST(FrameImport, EightBitBitmapOnANewImage) {
    TGIFImage image;
    giftest::WarningLog warnings;
    warnings.Attach(image);
    ProgressLog progress;
    progress.Attach(image);
    const TBitmap b =
        Bitmap8(300, 200, 256, [](int x, int y) { return static_cast<uint8_t>((x * 3 + y) & 0xFF); });
    TGIFSubImage& f = image.FrameAt(image.AddFrame(b));
    EXPECT_EQ(f.FrameWidth(), 300);
    EXPECT_EQ(f.FrameHeight(), 200);
    ASSERT_EQ(f.LocalColorMap().Count(), 256);
    EXPECT_EQ(f.LocalColorMap().ColorAt(10), giftest::ColorNo(10));
    for (int y : {0, 57, 199})
        for (int x : {0, 150, 299})
            EXPECT_EQ(f.PixelAt(x, y), b.ScanLine(y)[x]);
    // A start at 0, running reports every 16 percent from 0 to 96, and an end at 100.
    const std::vector<std::pair<TProgressStage, int>> expected = {
        {TProgressStage::psStarting, 0}, {TProgressStage::psRunning, 0},  {TProgressStage::psRunning, 16},
        {TProgressStage::psRunning, 32}, {TProgressStage::psRunning, 48}, {TProgressStage::psRunning, 64},
        {TProgressStage::psRunning, 80}, {TProgressStage::psRunning, 96}, {TProgressStage::psEnding, 100}};
    EXPECT_EQ(progress.reports, expected);
    // The new image takes its screen size from the first frame, so no size warning is raised.
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(image.Height(), 200);
    EXPECT_TRUE(warnings.texts.empty());
    EXPECT_EQ(f.RequiredVersion(), 1);
    EXPECT_FALSE(f.HasCachedBitmap()); // the frame keeps no copy of the imported picture
}

TEST(FrameImport, PackedAndTrueColourBitmaps) {
    TGIFImage image;
    TBitmap four(5, 2, TPixelFormat::pf4bit);
    four.SetPalette({{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}});
    four.SetPixelValue(0, 0, 2);
    four.SetPixelValue(4, 1, 1);
    TGIFSubImage& f4 = image.FrameAt(image.AddFrame(four));
    // The table takes the bitmap's 3 palette entries, not the 16 a 4-bit format could hold.
    EXPECT_EQ(f4.LocalColorMap().Count(), 3);
    EXPECT_EQ(f4.PixelAt(0, 0), 2);
    EXPECT_EQ(f4.PixelAt(4, 1), 1);

    TBitmap one(10, 1, TPixelFormat::pf1bit); // no palette of its own: black and white
    one.SetPixelValue(9, 0, 1);
    TGIFSubImage& f1 = image.FrameAt(image.AddFrame(one));
    // The 1-bit bitmap brings no palette, so the table is black and white.
    EXPECT_EQ(f1.LocalColorMap().Count(), 2);
    EXPECT_EQ(f1.LocalColorMap().ColorAt(1), clWhite);
    EXPECT_EQ(f1.PixelAt(9, 0), 1);
    EXPECT_EQ(f1.PixelAt(8, 0), 0);

    image.PaletteMethod = plTrueColor; // exact colours
    TBitmap tc(3, 2, TPixelFormat::pf32bit);
    tc.SetPixel(0, 0, RGBColor(9, 8, 7));
    tc.SetPixel(1, 0, RGBColor(1, 2, 3));
    tc.SetPixel(2, 1, RGBColor(1, 2, 3));
    TGIFSubImage& ft = image.FrameAt(image.AddFrame(tc));
    ASSERT_EQ(ft.LocalColorMap().Count(), 3);
    EXPECT_EQ(ft.LocalColorMap().ColorAt(0), RGBColor(9, 8, 7)); // order of first appearance
    EXPECT_EQ(ft.LocalColorMap().ColorAt(1), RGBColor(1, 2, 3));
    // Pixels never set read as black and become the third colour, after (9, 8, 7) and (1, 2, 3).
    EXPECT_EQ(ft.LocalColorMap().ColorAt(2), clBlack);
    EXPECT_EQ(ft.PixelAt(2, 1), 1);
    EXPECT_EQ(ft.PixelAt(0, 1), 2);
}

TEST(FrameImport, RefusedImportsLeaveTheImageUnchanged) {
    TGIFImage image;
    ProgressLog progress;
    progress.Attach(image);
    image.PaletteMethod = plTrueColor;
    TBitmap many(257, 1, TPixelFormat::pf24bit);
    for (int x = 0; x < 257; ++x)
        many.SetPixel(x, 0, RGBColor(static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), 1));
    // 257 distinct colours do not fit in 256 entries; progress then ends with psEnding at 0
    // percent.
    EXPECT_EQ(giftest::GifErrorOf([&] { image.AddFrame(many); }), "Color table overflow");
    EXPECT_EQ(progress.reports.back(), std::make_pair(TProgressStage::psEnding, 0));
    // An index the bitmap's table does not hold is refused before it reaches sorting or writing.
    const TBitmap bad = Bitmap8(4, 1, 3, [](int x, int) { return static_cast<uint8_t>(x); });
    // Pixel x = 3 holds index 3, while the bitmap's table has only 3 entries.
    EXPECT_EQ(giftest::GifErrorOf([&] { image.AddFrame(bad); }), "Color not in color table");
    EXPECT_EQ(image.FrameCount(), 0);
}

TEST(FrameImport, EmptyBitmapGivesAnEmptyFrameThatShowsNothing) {
    TGIFImage image;
    TGIFSubImage& f = image.FrameAt(image.AddFrame(TBitmap()));
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(giftest::Saved(f), Bytes{}); // no extensions, no image
    // It shows nothing and takes no time: its graphic control block is not written (alone, it would
    // pass to the next frame's image), its other blocks are, and no image.
    f.Extensions().AppendItem(std::make_unique<TGIFGraphicControlExtension>(f));
    f.GraphicControl()->SetFrameDelay(0x0102);
    auto comment = std::make_unique<TGIFCommentExtension>(f);
    comment->CommentLines = {"ab"};
    f.Extensions().AppendItem(std::move(comment));
    // Only the comment is written: introducer, label 0xFE, the sub-block 2, 'a', 'b', and the
    // terminator.
    EXPECT_EQ(giftest::Saved(f), (Bytes{0x21, 0xFE, 2, 'a', 'b', 0}));
    // An empty frame has no row 0, so FrameRow throws.
    EXPECT_EQ(giftest::GifErrorOf([&] { f.FrameRow(0); }), "Invalid pixel coordinates");
}

TEST(FrameImport, TransparencyFromTheBitmapsMask) {
    TGIFImage image;
    TBitmap b = Bitmap8(4, 2, 3, [](int x, int) { return static_cast<uint8_t>(x % 3); });
    b.SetTransparent(true);
    b.SetTransparentColor(giftest::ColorNo(2)); // column 2
    TGIFSubImage& f = image.FrameAt(image.AddFrame(b));
    ASSERT_TRUE(f.HasTransparency());
    const int t = f.GraphicControl()->TransparentIndex();
    // The transparent colour gets a black entry appended after the 3 palette entries, index 3, and
    // column 2's pixels are set to it.
    EXPECT_EQ(t, f.LocalColorMap().Count() - 1);
    EXPECT_EQ(f.LocalColorMap().ColorAt(t), clBlack);
    EXPECT_EQ(f.PixelAt(2, 0), t);
    EXPECT_EQ(f.PixelAt(2, 1), t);
    EXPECT_NE(f.PixelAt(0, 0), t);

    // A mask without any set pixel: no extension, and the black entry goes again.
    b.SetTransparentColor(clWhite);
    // White is not among the bitmap's three colours, so no pixel matches.
    TGIFSubImage& none = image.FrameAt(image.AddFrame(b));
    EXPECT_FALSE(none.HasTransparency());
    EXPECT_EQ(none.Extensions().ItemCount(), 0);
    EXPECT_EQ(none.LocalColorMap().Count(), 3);

    // A table with all 256 entries in use has no room for a transparent entry.
    TBitmap full = Bitmap8(256, 1, 256, [](int x, int) { return static_cast<uint8_t>(x); });
    full.SetTransparent(true);
    TGIFSubImage& ff = image.FrameAt(image.AddFrame(full));
    EXPECT_FALSE(ff.HasTransparency());
    // Without a free entry the import stays opaque and keeps all 256 colours.
    EXPECT_EQ(ff.LocalColorMap().Count(), 256);
}

TEST(FrameBounds, GrowTheScreenWithWarnings) {
    TGIFImage image;
    giftest::WarningLog warnings;
    warnings.Attach(image);
    giftest::AddRawFrame(image, 10, 10, Bytes(100, 0), 2);
    // 5 x 5 at (2, 2) ends at 7, inside the 10 x 10 screen, so nothing is reported.
    giftest::AddRawFrame(image, 5, 5, Bytes(25, 0), 2, 2, 2);
    EXPECT_TRUE(warnings.texts.empty());
    giftest::AddRawFrame(image, 12, 11, Bytes(132, 0), 2);
    // 12 x 11 exceeds the 10 x 10 screen; the warnings come in this order and the screen grows to
    // the frame's size.
    EXPECT_EQ(warnings.texts, (std::vector<std::string>{"Image width too small for contained frames",
                                                        "Image height too small for contained frames",
                                                        "Image exceeds Logical Screen size"}));
    EXPECT_EQ(image.Width(), 12);
    EXPECT_EQ(image.Height(), 11);
}

TEST(FrameBounds, ResizingReallocatesAndLimitsAreEnforced) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 3, 2, {1, 1, 1, 1, 1, 1}, 2);
    f.SetFrameWidth(4);
    // Width 4 by height 2 gives 8 bytes; the old values are not kept, so every pixel reads 0.
    EXPECT_EQ(f.PixelBytes(), 8);
    EXPECT_EQ(f.PixelAt(3, 1), 0);
    EXPECT_EQ(f.PixelAt(0, 0), 0);
    for (auto p : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 2}})
        EXPECT_EQ(giftest::GifErrorOf([&] { f.PixelAt(p.first, p.second); }), "Invalid pixel coordinates");
    // 16-bit fields: larger values are refused, not cut.
    EXPECT_EQ(giftest::GifErrorOf([&] { f.SetFrameLeft(65533); }),
              "Image dimensions exceed the GIF limit of 65535 pixels");
    EXPECT_EQ(giftest::GifErrorOf([&] { f.SetFrameWidth(70000); }),
              "Image dimensions exceed the GIF limit of 65535 pixels");
    // The refused setters leave left and width as they were.
    EXPECT_EQ(f.FrameLeft(), 0);
    EXPECT_EQ(f.FrameWidth(), 4);
    EXPECT_THROW(f.ApplyFrameBounds(0, 0, 65535, 65535), EOutOfRange); // a pixel count beyond 32 bits
}

TEST(FrameWriting, DescriptorFlagsAndVersion) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 2, 3, {0, 1, 2, 0, 1, 2}, 3);
    f.SetDescriptorFlags(0x40 | 0x18); // interlaced, reserved bits
    TMemoryStream ms;
    f.SaveToStream(ms);
    // Saving with a 3-entry local table sets 0x80 and size bits 1 (2^(1+1) = 4 entries) and drops
    // the interlace and reserved bits.
    EXPECT_EQ(f.DescriptorFlags(), 0x81); // with a local table: never interlaced
    EXPECT_EQ(Bytes(ms.Bytes().begin(), ms.Bytes().begin() + 10),
              (Bytes{0x2C, 0, 0, 0, 0, 2, 0, 3, 0, 0x81}));
    // 10 descriptor bytes, 12 table bytes for 4 padded entries, the code size byte, the length
    // byte of the first sub-block at offset 23, its data and the terminator; this holds when the
    // data fit in one sub-block.
    EXPECT_EQ(ms.Size(), 10 + 12 + 1 + 1 + ms.Bytes()[23] + 1);
    EXPECT_EQ(f.RequiredVersion(), 1);
    f.LocalColorMap().SetSorted(true);
    f.PrepareDescriptor();
    // A sorted table adds 0x20 to the flags and needs version 2.
    EXPECT_EQ(f.DescriptorFlags(), 0xA1);
    EXPECT_EQ(f.RequiredVersion(), 2);

    // 256 unsorted entries: 0x87; sorted and trimmed to 9: 0xA3.
    Bytes nine(9);
    for (int i = 0; i < 9; ++i)
        nine[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 20);
    TGIFSubImage& big = giftest::AddRawFrame(image, 9, 1, nine, 256);
    big.PrepareDescriptor();
    EXPECT_EQ(big.DescriptorFlags(), 0x87);
    big.LocalColorMap().SortAndTrim();
    big.PrepareDescriptor();
    // 9 used entries round up to 16, size bits 3: 0x80 | 0x20 | 3 = 0xA3.
    EXPECT_EQ(big.DescriptorFlags(), 0xA3);

    image.GlobalColorMap().AppendColor(clBlack);
    image.GlobalColorMap().AppendColor(clWhite);
    TGIFSubImage& g = giftest::AddRawFrame(image, 1, 1, {1}, 0);
    g.SetDescriptorFlags(0xFF);
    g.PrepareDescriptor();
    // On the global table, the local-table flag, sort flag and size bits are cleared, leaving 0x40
    // | 0x18.
    EXPECT_EQ(g.DescriptorFlags(), 0x58); // interlace and reserved bits stay
    EXPECT_EQ(&g.EffectiveColorMap(), &image.GlobalColorMap());
    g.Extensions().AppendItem(std::make_unique<TGIFCommentExtension>(g));
    // A comment block raises the version to 2.
    EXPECT_EQ(g.RequiredVersion(), 2);
}

TEST(FrameCopy, CopiesPixelsTableAndExtensionsButNotTheScreen) {
    TGIFImage image;
    TGIFSubImage& src = giftest::AddRawFrame(image, 2, 2, {0, 1, 1, 0}, 2, 3, 4);
    auto gce = std::make_unique<TGIFGraphicControlExtension>(src);
    gce->SetTransparentFlag(true);
    gce->SetTransparentIndex(1);
    gce->SetFrameDelay(12);
    src.Extensions().AppendItem(std::move(gce));
    auto copy = std::make_unique<TGIFSubImage>(&image);
    copy->Assign(src);
    EXPECT_EQ(copy->FrameLeft(), 3);
    EXPECT_EQ(copy->FrameTop(), 4);
    EXPECT_EQ(copy->PixelAt(1, 0), 1);
    EXPECT_EQ(copy->LocalColorMap().Count(), 2);
    ASSERT_NE(copy->GraphicControl(), nullptr);
    // The copy's graphic control block is a new object, owned by and linked to the copy.
    EXPECT_NE(copy->GraphicControl(), src.GraphicControl());
    EXPECT_EQ(&copy->GraphicControl()->OwnerFrame(), copy.get());
    EXPECT_EQ(copy->GraphicControl()->FrameDelay(), 12);
    EXPECT_TRUE(copy->HasTransparency());
    // Assigning a frame to itself leaves its 4 pixel bytes in place.
    copy->Assign(*copy);
    EXPECT_EQ(copy->PixelBytes(), 4);
    // Importing nothing empties the frame, its extension list and its transparency.
    copy->ImportGraphic(nullptr);
    EXPECT_TRUE(copy->IsEmpty());
    EXPECT_EQ(copy->Extensions().ItemCount(), 0);
    EXPECT_FALSE(copy->HasTransparency());
}
