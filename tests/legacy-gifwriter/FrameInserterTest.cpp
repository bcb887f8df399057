// The frame inserter: where a new frame lands, what it leaves unchanged, and a damaged GIF left as it
// was.
#include "tests/legacy-gifwriter/LegacyTestSupport.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace clipmint;
using namespace clipmint::legacy;
using namespace legacytest;

namespace {

// The blocks the inserter writes for a green 1 x 1 frame at 2 bits.
const Bytes kGreenFrame = {0x21, 0xF9, 0x04, 0x08, 0x00, 0x00, 0xFF, 0x00,             // control
                           0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x81, // descriptor
                           0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x00, 0x00,                    // local table
                           0x02, 0x02, 0x44, 0x01, 0x00}; // data

// What one insertion leaves behind: the inserter's return value, the whole stream afterwards, and
// the abort flag it was handed.
struct Inserted {
    int result;
    Bytes bytes;
    bool aborted;
};

// The stream is rewound to 0 after filling so the inserter reads the GIF from its first byte;
// every call inserts the same green 1 x 1 picture at 2 bits, which is why the expected blocks are
// kGreenFrame.
Inserted Insert(const Bytes& gif, int position) {
    TMemoryStream s;
    s.WriteBuffer(gif.data(), static_cast<int64_t>(gif.size()));
    s.SetPosition(0);
    bool abort = false;
    TIOParams p;
    p.BitsPerSample = 2;
    p.GifPosition = position;
    const int r = InsertGIFFrame(s, Picture({{kGreen}}), p, TWriteProgress{nullptr, nullptr, &abort});
    return {r, s.Bytes(), abort};
}

TEST(LegacyFrameInserter, WhereTheFrameLands) {
    const Bytes one = OneFrame();
    // The offsets below rest on this size: 25 is image 0's control block and 48 is just past its
    // data, where the comment extension and trailer begin.
    ASSERT_EQ(one.size(), 52u);
    Bytes noTrailer = one;
    noTrailer.back() = 0x99; // the last byte counts as the trailer whatever it is
    // Its expected output is the 89a splice of `one`, so the header text is rewritten as well as
    // the frame added.
    Bytes v87 = OneFrame("GIF87a");
    struct Case {
        const char* what;
        Bytes gif;
        int position;
        int result;
        Bytes expected;
    };
    // Position 1 puts the frame after image 0 at offset 48, and position 0 puts it in front of
    // image 0's control block at 25; position 5 is past the only image, so nothing is written and
    // the result stays 1.
    const Case cases[] = {
        {"after the last image", one, 1, 2, Splice(one, 48, kGreenFrame)},
        {"in front of the control block", one, 0, 2, Splice(one, 25, kGreenFrame)},
        {"beyond the images: nowhere", one, 5, 1, one},
        {"87a becomes 89a", v87, 1, 2, Splice(one, 48, kGreenFrame)},
        {"last byte as trailer", noTrailer, 1, 2, Splice(one, 48, kGreenFrame)},
    };
    for (const Case& c : cases) {
        const Inserted r = Insert(c.gif, c.position);
        EXPECT_EQ(r.result, c.result) << c.what;
        EXPECT_EQ(r.bytes, c.expected) << c.what;
        EXPECT_FALSE(r.aborted) << c.what;
    }
}

TEST(LegacyFrameInserter, DamagedOrForeignStreamsAreLeftAsTheyWere) {
    const Bytes one = OneFrame();
    struct Case {
        const char* what;
        Bytes gif;
        bool aborts;
    };
    // Cuts at 45 and 47 fall in image 0's data (47 drops only its terminator) and 38 falls inside
    // its descriptor; these set the abort flag, while input that doesn't begin as a GIF returns 0
    // without setting it.
    const Case cases[] = {
        {"image data cut short", Bytes(one.begin(), one.begin() + 45), true},
        {"image data without terminator", Bytes(one.begin(), one.begin() + 47), true},
        {"descriptor cut short", Bytes(one.begin(), one.begin() + 38), true},
        {"not a GIF", ToBytes("PNG89a and more bytes than a header"), false},
        {"shorter than a header", ToBytes("GIF89a"), false},
    };
    for (const Case& c : cases) {
        const Inserted r = Insert(c.gif, 1);
        EXPECT_EQ(r.result, 0) << c.what;
        EXPECT_EQ(r.bytes, c.gif) << c.what;
        EXPECT_EQ(r.aborted, c.aborts) << c.what;
    }
    // Cut at 20, the stream ends inside the 12-byte global table at 13 to 24; this throws instead
    // of returning 0, yet still leaves the bytes unchanged.
    const Bytes cutTable(one.begin(), one.begin() + 20);
    TMemoryStream s;
    s.WriteBuffer(cutTable.data(), static_cast<int64_t>(cutTable.size()));
    s.SetPosition(0);
    bool abort = false;
    TIOParams p;
    EXPECT_THROW(InsertGIFFrame(s, Picture({{kGreen}}), p, TWriteProgress{nullptr, nullptr, &abort}),
                 EReadError);
    EXPECT_EQ(s.Bytes(), cutTable);
}

TEST(LegacyFrameInserter, ExtensionCutShortIsCopiedAsFarAsItGoes) {
    Bytes gif = OneFrame();
    gif.resize(48);
    const Bytes comment = {0x21, 0xFE, 0x09, 'a', 'b'}; // claims 9 bytes, has 2
    gif.insert(gif.end(), comment.begin(), comment.end());
    const Inserted r = Insert(gif, 1);
    EXPECT_EQ(r.result, 2);
    // The frame follows image 0; the copy of the cut extension reaches the end, which counts as the
    // trailer.
    Bytes expected = Splice(gif, 48, kGreenFrame);
    // The cut extension is copied up to the stream's end, and a trailer byte is then added after
    // it.
    expected.push_back(0x3B);
    EXPECT_EQ(r.bytes, expected);
}

TEST(LegacyFrameInserter, WritesFromTheStreamPositionAndEndsTheStreamAfterTheGif) {
    const Bytes one = OneFrame();
    TMemoryStream s;
    const Bytes lead = {1, 2, 3};
    s.WriteBuffer(lead.data(), 3);
    s.WriteBuffer(one.data(), static_cast<int64_t>(one.size()));
    const Bytes junk(10, 0x77);
    s.WriteBuffer(junk.data(), 10);
    // Starting at 3 skips the lead bytes, which the output keeps in front; the 10 junk bytes after
    // the GIF are missing from the result, so the stream is cut where the written GIF ends.
    s.SetPosition(3);
    bool abort = false;
    TIOParams p;
    p.BitsPerSample = 2;
    p.GifPosition = 1;
    EXPECT_EQ(InsertGIFFrame(s, Picture({{kGreen}}), p, TWriteProgress{nullptr, nullptr, &abort}), 2);
    EXPECT_EQ(s.Bytes(), Splice(Splice(one, 48, kGreenFrame), 0, lead));
}

} // namespace
