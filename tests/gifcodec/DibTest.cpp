/*
 * Checks TDIBWriter and TDIBReader. The writer hands out rows of a bottom-up pixel block and, on
 * Finish, turns them into the bitmap with the requested format and colour table; the tests also
 * cover its size limits and errors. The reader converts a bitmap to a requested format and exposes
 * its rows.
 */
#include "gifcodec/Dib.h"

#include <gtest/gtest.h>

#include "gifcodec/GifError.h"
#include "platform/core/Exceptions.h"
#include "tests/gifcodec/GifTestUtil.h"

using namespace clipmint;

TEST(DibWriter, ColourTableTakesThePaletteAndBlackBeyondIt) {
    TPalette sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back({static_cast<uint8_t>(i * 16 + 1), static_cast<uint8_t>(200 - i), 7, 5});
    for (const TPalette* palette :
         {static_cast<const TPalette*>(&sixteen), static_cast<const TPalette*>(nullptr)}) {
        TBitmap bitmap;
        TDIBWriter writer(bitmap, TPixelFormat::pf8bit, 3, 2, palette);
        // A row is written so that Finish has pixels to hand over; without one the bitmap stays as
        // it was.
        for (int y = 0; y < 2; ++y)
            writer.RowAddress(y)[0] = 1;
        writer.Finish();
        ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
        ASSERT_EQ(bitmap.Palette().size(), 256u);
        // The table always has 256 entries: the palette's first 16 with their fourth byte cleared
        // and black for the rest, or all black without a palette.
        for (size_t i = 0; i < 256; ++i) {
            const TPaletteEntry want =
                palette && i < 16 ? TPaletteEntry{sixteen[i].peRed, sixteen[i].peGreen, sixteen[i].peBlue, 0}
                                  : TPaletteEntry{};
            EXPECT_EQ(bitmap.Palette()[i], want) << i;
        }
    }
}

TEST(DibWriter, RowsAreStoredBottomUpAndComeOutInPictureOrder) {
    TBitmap bitmap;
    TDIBWriter writer(bitmap, TPixelFormat::pf24bit, 5, 4, nullptr);
    // Five 3-byte pixels are 15 bytes, padded to a multiple of four: 16.
    EXPECT_EQ(writer.RowBytes(), 16);
    // Row 0 is the last row of the pixel block.
    EXPECT_EQ(writer.RowAddress(0) - writer.RowAddress(3), 3 * 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 15; ++x)
            writer.RowAddress(y)[x] = static_cast<uint8_t>(10 * y + x);
    writer.Finish();
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 15; ++x)
            EXPECT_EQ(bitmap.ScanLine(y)[x], 10 * y + x);

    TBitmap narrow;
    // Even a single byte takes a full four-byte row.
    EXPECT_EQ(TDIBWriter(narrow, TPixelFormat::pf8bit, 1, 1, nullptr).RowBytes(), 4);
}

TEST(DibWriter, RefusesWhatItCannotBuild) {
    TBitmap bitmap(2, 2, TPixelFormat::pf8bit);
    auto make = [&](TPixelFormat f, int w, int h) { TDIBWriter(bitmap, f, w, h, nullptr); };
    EXPECT_EQ(giftest::GifErrorOf([&] { make(TPixelFormat::pf32bit, 2, 2); }), "Unsupported PixelFormat");
    EXPECT_EQ(giftest::GifErrorOf([&] { make(TPixelFormat::pf1bit, 2, 2); }), "Unsupported PixelFormat");
    EXPECT_EQ(giftest::GifErrorOf([&] { make(TPixelFormat::pf8bit, 0, 2); }), "Invalid image dimensions");
    EXPECT_EQ(giftest::GifErrorOf([&] { make(TPixelFormat::pf24bit, 2, 0); }), "Invalid image dimensions");
    EXPECT_EQ(giftest::GifErrorOf([&] { make(TPixelFormat::pf24bit, -3, 2); }), "Invalid image dimensions");
    // Sizes beyond the limit are refused before anything is allocated.
    EXPECT_THROW(make(TPixelFormat::pf24bit, 2000000000, 2000000000), EOutOfRange);
    // 65536 × 65536 one-byte pixels would be 2^32 bytes.
    EXPECT_THROW(make(TPixelFormat::pf8bit, 65536, 65536), EOutOfRange);

    TDIBWriter writer(bitmap, TPixelFormat::pf8bit, 2, 2, nullptr);
    // Both the row before the first and the row equal to the height are out of range.
    for (int row : {-1, 2}) {
        try {
            writer.RowAddress(row);
            ADD_FAILURE() << row;
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_STREQ(e.what(), "Scan line index out of range");
        }
    }
}

TEST(DibWriter, WithoutRowsTheBitmapIsLeftAlone) {
    TBitmap bitmap(3, 3, TPixelFormat::pf4bit);
    {
        TDIBWriter writer(bitmap, TPixelFormat::pf8bit, 7, 7, nullptr);
        writer.Finish();
    }
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf4bit);
    EXPECT_EQ(bitmap.Width(), 3);
}

TEST(DibReader, ConvertsTheBitmapWhichStaysConverted) {
    TBitmap bitmap(3, 2, TPixelFormat::pf8bit);
    bitmap.SetPalette({{10, 20, 30, 0}, {40, 50, 60, 0}});
    bitmap.SetPixelValue(2, 1, 1);
    {
        // Converted from 8-bit to 24-bit, pixel (2, 1) takes bytes 6 to 8 of row 1, holding
        // palette entry 1's colour.
        TDIBReader reader(bitmap, TPixelFormat::pf24bit);
        const uint8_t* row = reader.RowAddress(1);
        EXPECT_EQ(row[6], 60); // blue, green, red
        EXPECT_EQ(row[7], 50);
        EXPECT_EQ(row[8], 40);
        // Row 2 equals the height, so it is out of range.
        EXPECT_THROW(reader.RowAddress(2), EInvalidGraphicOperation);
    }
    // The conversion outlives the reader: the bitmap is still 24-bit.
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
}
