// The first-frame writer's byte layout, the multi-frame save's worked example, and the frames it
// refuses to write.
#include "tests/legacy-gifwriter/LegacyTestSupport.h"

#include "legacy-gifwriter/FrameEncoding.h"
#include "legacy-gifwriter/LzwEncoder.h"
#include "platform/imaging/ImagingSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace clipmint;
using namespace clipmint::legacy;
using namespace legacytest;

namespace {

// Writes a single frame to memory with no progress callback and checks that the abort flag is
// still false afterwards.
Bytes WriteOne(const TImageBitmap& b, TIOParams& p) {
    TMemoryStream s;
    bool abort = false;
    WriteSingleFrameGIF(s, b, p, TWriteProgress{nullptr, nullptr, &abort});
    EXPECT_FALSE(abort);
    return s.Bytes();
}

// A two-pixel frame saved through the multi-frame path must match this exact byte sequence. The
// sequence includes a looping extension that the single-frame writer, tested below, does not emit.
TEST(LegacyFirstFrameWriter, WorkedExampleIsTheSeventyOneBytes) {
    testsupport::TempDir dir;
    TMultiImageView list;
    Append(list, Picture({{kRed, kBlue}}), [](TIOParams& p) {
        p.BitsPerSample = 2;
        p.GifDisposal = 2;
        p.GifDelay = 4;
    });
    list.MultiIO().SaveFramesToGIFFile(dir.file("a.gif"));
    const Bytes expected = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x01, 0x00, 0x91, 0xFF, 0x00,      // header
        0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,            // table
        0x21, 0xFF, 0x0B, 'N',  'E',  'T',  'S',  'C',  'A',  'P',  'E',  '2',  '.',  '0', // loop
        0x03, 0x01, 0x00, 0x00, 0x00,                                                      //
        0x21, 0xF9, 0x04, 0x08, 0x04, 0x00, 0xFF, 0x00,                                    // control
        0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00,                        // descriptor
        0x02, 0x02, 0x44, 0x0A, 0x00,                                                      // data
        0x21, 0xFE, 0x00, 0x3B};
    EXPECT_EQ(ToBytes(testsupport::ReadFile(dir.file("a.gif"))), expected);
}

// Every case uses three colours, so only the bits setting changes the output. The colour table is
// 3 * 2^bits bytes (12, 48 or 768) and starts after the 13 bytes of signature and screen
// descriptor.
TEST(LegacyFirstFrameWriter, PackedScreenByteFollowsTheBits) {
    struct Case {
        int bits;
        uint8_t packed;
        size_t table;
        int codeSize;
        int storedBits; // a clamp above 8 is stored back; below 1 the value counts as 1 but stays
    };
    for (const Case c : {Case{2, 0x91, 12, 2, 2}, Case{4, 0xB3, 48, 4, 4}, Case{8, 0xF7, 768, 8, 8},
                         Case{9, 0xF7, 768, 8, 8}, Case{1, 0x80, 6, 2, 1}, Case{0, 0x80, 6, 2, 0},
                         Case{-5, 0x80, 6, 2, -5}}) {
        TIOParams p;
        p.BitsPerSample = c.bits;
        const Bytes g = WriteOne(Picture({{kRed, kGreen, kBlue}}), p);
        EXPECT_EQ(g[10], c.packed) << c.bits;
        // With no looping extension, the control block starts right after the table. Offset 18
        // past that point skips the 8-byte control block and the 10-byte image descriptor and
        // lands on the LZW minimum code size.
        EXPECT_EQ(g[13 + c.table], 0x21) << c.bits;
        EXPECT_EQ(g[13 + c.table + 18], c.codeSize) << c.bits;
        EXPECT_EQ(p.BitsPerSample, c.storedBits) << c.bits;
        // Every file ends with an empty comment extension followed by the trailer.
        EXPECT_EQ(Bytes(g.end() - 5, g.end()), (Bytes{0x00, 0x21, 0xFE, 0x00, 0x3B})) << c.bits;
    }
}

TEST(LegacyFirstFrameWriter, ExactColoursInFirstSeenOrderRestZero) {
    TIOParams p;
    p.BitsPerSample = 3;
    // Three bits give an 8-entry, 24-byte table. Colours appear in the order first met, row by row
    // (green, red, white), and unused entries are zero.
    const Bytes g = WriteOne(Picture({{kGreen, kRed}, {kRed, kWhite}}), p);
    const Bytes table(g.begin() + 13, g.begin() + 13 + 24);
    EXPECT_EQ(table,
              (Bytes{0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g[11], 0xFF) << "no black: the background index of an absent colour";
}

TEST(LegacyFirstFrameWriter, ControlBlockPackedDelayAndTransparentIndex) {
    struct Case {
        int delay;
        uint8_t disposal;
        bool transparent;
        Bytes control;
    };
    const Case cases[] = {
        {-1, 2, false, {0x21, 0xF9, 0x04, 0x08, 0xFF, 0xFF, 0x01, 0x00}},
        {300, 1, true, {0x21, 0xF9, 0x04, 0x05, 0x2C, 0x01, 0x01, 0x00}},
        {0x12345, 0, false, {0x21, 0xF9, 0x04, 0x00, 0x45, 0x23, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        TIOParams p;
        // Two bits give a 12-byte table, so the control block sits at 13 + 12 = 25.
        p.BitsPerSample = 1 + 1;
        p.GifDelay = c.delay;
        p.GifDisposal = c.disposal;
        p.GifTransparent = c.transparent;
        const Bytes g = WriteOne(Picture({{kRed, kBlack}}), p); // black is entry 1
        // The packed byte is the disposal shifted left by two, plus one when transparent: 2 gives
        // 0x08 and 1 with transparency gives 0x05. The delay is stored little-endian in 16 bits,
        // so 300 becomes 2C 01, 0x12345 keeps 0x2345, and -1 becomes FF FF. The index byte is 1 in
        // all three cases, whether or not transparency is set.
        EXPECT_EQ(Bytes(g.begin() + 25, g.begin() + 33), c.control) << c.delay;
        EXPECT_EQ(g[11], 0x01) << "background black";
    }
}

TEST(LegacyFirstFrameWriter, AlphaReservesTheLastEntryAsTransparent) {
    TImageBitmap b = Picture({{kRed, kBlue, kGreen}});
    b.EnsureAlphaChannel();
    b.SetAlpha(1, 0, 10);
    TIOParams p;
    // With default parameters the table has 256 entries, so the control block follows 13 + 768
    // bytes. The semi-transparent pixel turns on GifTransparent in the parameters it is given.
    const Bytes g = WriteOne(b, p);
    EXPECT_TRUE(p.GifTransparent);
    const size_t control = 13 + 768;
    EXPECT_EQ(g[control + 3], 0x09) << "transparent bit and disposal 2";
    EXPECT_EQ(g[control + 6], 0xFF) << "transparent index N = 255";
    // Entry 255, the reserved transparent entry, stays zero in the table.
    EXPECT_EQ(Bytes(g.begin() + 13 + 3 * 255, g.begin() + 13 + 768), (Bytes{0, 0, 0}));
}

TEST(LegacyFirstFrameWriter, CommentsOneSubBlockEachEmptyOnesLeftOut) {
    TIOParams p;
    p.GifComments = {"hi", "", std::string(300, 'x')};
    const Bytes g = WriteOne(Picture({{kRed}}), p);
    // All comments share one extension: each non-empty comment starts its own sub-block, and the
    // 300-character one is split into 255 and 45. The empty comment produces no bytes at all.
    Bytes tail = {0x21, 0xFE, 2, 'h', 'i', 255};
    tail.insert(tail.end(), 255, 'x');
    tail.push_back(45);
    tail.insert(tail.end(), 45, 'x');
    tail.push_back(0x00);
    tail.push_back(0x3B);
    EXPECT_EQ(Bytes(g.end() - static_cast<long>(tail.size()), g.end()), tail);
}

TEST(LegacyFirstFrameWriter, OneBitTwoColoursBecomeBlackAndWhite) {
    TIOParams p;
    p.BitsPerSample = 1;
    const Bytes g = WriteOne(Picture({{kRed, kGreen, kRed}}), p); // red is the darker
    // The 1-bit table has two entries, black then white, and the darker source colour maps to
    // black.
    EXPECT_EQ(g[10], 0x80);
    EXPECT_EQ(Bytes(g.begin() + 13, g.begin() + 19), (Bytes{0, 0, 0, 255, 255, 255}));
    EXPECT_EQ(g[13 + 6 + 18], 2) << "code size 2 for one bit";
}

TEST(LegacyFirstFrameWriter, AbsentTransparentColourClearsTransparencyWhenIndex255IsReal) {
    // 256 colours, no black: the transparent index 255 is the last real colour.
    TImageBitmap b;
    b.Allocate(16, 16, TIEPixelFormat::ie24RGB);
    // Every pixel gets a distinct colour, so all 256 entries hold frame colours and none is left
    // for transparency.
    for (int i = 0; i < 256; ++i)
        b.SetPixel(i % 16, i / 16, TBGR{static_cast<uint8_t>(i), 1, 7});
    TIOParams p;
    p.GifTransparent = true;
    const Bytes g = WriteOne(b, p);
    EXPECT_EQ(g[13 + 768 + 6], 0xFF);
    EXPECT_EQ(g[13 + 768 + 3] & 1, 0) << "255 is a colour of the frame: no transparency";
    // With room to spare, index 255 is an unused entry and transparency stays.
    b.SetPixel(0, 0, TBGR{1, 1, 7});
    TIOParams q;
    q.GifTransparent = true;
    EXPECT_EQ(WriteOne(b, q)[13 + 768 + 3] & 1, 1);
}

TEST(LegacyFirstFrameWriter, RefusesFramesItCannotWriteBeforeWritingAnything) {
    struct Case {
        const char* what;
        std::function<void(TIOParams&)> set;
    };
    const Case cases[] = {
        {"left beyond 65535", [](TIOParams& p) { p.GifLeft = 65536; }},
        {"negative top", [](TIOParams& p) { p.GifTop = -1; }},
        {"no encoder", [](TIOParams& p) { p.GifLZWEncodeProc = nullptr; }},
    };
    // Clearing the global default LZW encoder means the "no encoder" case has nothing to fall back
    // on.
    TImagingGlobalSettings none = ImagingGlobalSettings();
    none.DefaultLZWEncodeProc = nullptr;
    TImagingSettingsScope scope(none);
    for (const Case& c : cases) {
        TIOParams p;
        // Each case starts from valid parameters with an encoder set, and then breaks exactly one
        // of them.
        p.GifLZWEncodeProc = &EncodeGIFLZW;
        c.set(p);
        TMemoryStream s;
        bool abort = false;
        EXPECT_THROW(WriteSingleFrameGIF(s, Picture({{kRed}}), p, TWriteProgress{nullptr, nullptr, &abort}),
                     ELegacyGIFError)
            << c.what;
        // A refusal must come before the first byte is written, leaving the stream empty.
        EXPECT_EQ(s.Size(), 0) << c.what;
        TMemoryStream gif;
        TIOParams ok;
        ok.GifLZWEncodeProc = &EncodeGIFLZW;
        // A valid one-frame GIF is built first, so that the insertion below is tried on a real
        // file.
        WriteSingleFrameGIF(gif, Picture({{kRed}}), ok, TWriteProgress{nullptr, nullptr, &abort});
        const Bytes before = gif.Bytes();
        gif.SetPosition(0);
        EXPECT_THROW(InsertGIFFrame(gif, Picture({{kBlue}}), p, TWriteProgress{nullptr, nullptr, &abort}),
                     ELegacyGIFError)
            << c.what;
        // A refused insertion must leave the existing file exactly as it was.
        EXPECT_EQ(gif.Bytes(), before) << c.what;
    }
}

TEST(LegacyFirstFrameWriter, AbortFlagOnEntryWritesNothing) {
    TMemoryStream s;
    bool abort = true;
    TIOParams p;
    // An abort flag already set on entry stops the writer before any output.
    WriteSingleFrameGIF(s, Picture({{kRed}}), p, TWriteProgress{nullptr, nullptr, &abort});
    EXPECT_EQ(s.Size(), 0);
}

TEST(LegacyFirstFrameWriter, ProgressAtItsFixedPoints) {
    TMemoryStream s;
    bool abort = false;
    std::vector<int> seen;
    TIOParams p;
    WriteSingleFrameGIF(
        s, Picture({{kRed}}), p,
        TWriteProgress{[&](TMultiImageIO*, int percent) { seen.push_back(percent); }, nullptr, &abort});
    // Even for a one-pixel frame, progress is reported exactly at 0, 30, 70 and 100 percent, in
    // that order.
    EXPECT_EQ(seen, (std::vector<int>{0, 30, 70, 100}));
}

} // namespace
