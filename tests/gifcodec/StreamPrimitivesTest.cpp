/*
 * Tests the byte and text helpers for GIF streams: BitsForColors gives the bit depth a colour
 * count needs; GetByte, TryGetByte and ReadExactly refuse to read past the end; WriteTextBlocks
 * and ReadTextBlocks turn lines into length-prefixed sub-blocks closed by a zero byte and back;
 * PutByte raises when a stream accepts nothing. Each test builds its own stream, so no state
 * passes between tests.
 */
#include <gtest/gtest.h>

#include "gifcodec/GifError.h"
#include "gifcodec/StreamPrimitives.h"
#include "tests/gifcodec/GifTestUtil.h"

using namespace clipmint;
using giftest::Bytes;

TEST(StreamPrimitives, BitsForColors) {
    // Each pair maps a count to the smallest bit depth whose 2^bits reaches it, with 0 giving 0
    // and 1 giving 1; for example 129 needs 8 because 2^7 = 128 falls one short.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1},   {2, 1},   {3, 2},  {4, 2},
                                         {5, 3}, {128, 7}, {129, 8}, {256, 8}};
    for (auto [count, bits] : cases)
        EXPECT_EQ(BitsForColors(count), bits) << count;
}

TEST(StreamPrimitives, GetByteAtTheEndRaisesInsteadOfReturningGarbage) {
    auto stream = giftest::StreamOf({7});
    TStream& ms = *stream;
    EXPECT_EQ(GetByte(ms), 7);
    // Once the single byte is used, GetByte throws, while TryGetByte reports the end by returning
    // false instead.
    EXPECT_THROW(GetByte(ms), GIFException);
    uint8_t b = 0;
    EXPECT_FALSE(TryGetByte(ms, b));
    uint8_t buf[2];
    // After rewinding, only one byte is left for a two-byte read, so ReadExactly throws rather
    // than returning a short read.
    ms.SetPosition(0);
    EXPECT_THROW(ReadExactly(ms, buf, 2), GIFException);
}

TEST(StreamPrimitives, TextBlocksWrittenAndReadBack) {
    TMemoryStream ms;
    WriteTextBlocks(ms, {"abc", ""});
    EXPECT_EQ(ms.Bytes(), (Bytes{3, 'a', 'b', 'c', 0}));

    TMemoryStream longLine;
    WriteTextBlocks(longLine, {std::string(300, 'x')});
    // 300 bytes split into 255 and 45, each behind its length byte, plus the closing zero: 1 + 255
    // + 1 + 45 + 1 = 303.
    ASSERT_EQ(longLine.Size(), 1 + 255 + 1 + 45 + 1);
    EXPECT_EQ(longLine.Bytes()[0], 255);
    EXPECT_EQ(longLine.Bytes()[256], 45);
    longLine.SetPosition(0);
    // The list starts with an entry that must not survive: each sub-block comes back as its own
    // line and the old content is gone.
    TStringList lines{"old"};
    ReadTextBlocks(longLine, lines);
    EXPECT_EQ(lines, (TStringList{std::string(255, 'x'), std::string(45, 'x')}));
}

TEST(StreamPrimitives, ReadTextBlocksAtTheEnd) {
    // Ends before the terminator: stops after the last whole sub-block.
    auto noTerminator = giftest::StreamOf({2, 'h', 'i'});
    TStringList lines;
    ReadTextBlocks(*noTerminator, lines);
    EXPECT_EQ(lines, (TStringList{"hi"}));
    // A sub-block cut short raises.
    auto cut = giftest::StreamOf({5, 'h', 'i'});
    try {
        ReadTextBlocks(*cut, lines);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Premature end of data");
    }
    // A line ends at its first zero byte.
    auto zero = giftest::StreamOf({3, 'a', 0, 'b', 0});
    // lines still holds "hi" from before, so getting only "a" shows the list is replaced; the 'b'
    // after the zero inside the sub-block is dropped.
    ReadTextBlocks(*zero, lines);
    EXPECT_EQ(lines, (TStringList{"a"}));
}

TEST(StreamPrimitives, PutByteChecksTheWrite) {
    // Every Write reports zero bytes written, so any write through this stream counts as failed.
    struct FullDisk : TStream {
        int64_t Read(void*, int64_t) override { return 0; }
        int64_t Write(const void*, int64_t) override { return 0; }
        int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
        int64_t Size() const override { return 0; }
        void SetSize(int64_t) override {}
    } full;
    EXPECT_THROW(PutByte(full, 0x3B), EWriteError);
    EXPECT_THROW(WriteTextBlocks(full, {"a"}), EWriteError);
}
