// The loop-count patch: where the block goes, which block it replaces, and files it leaves alone.
#include "tests/legacy-gifwriter/LegacyTestSupport.h"

#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace clipmint;
using namespace clipmint::legacy;
using namespace legacytest;

namespace {

// The 19-byte NETSCAPE2.0 application extension: one 3-byte sub-block with id 1 and the count low
// byte first, then the terminator; count 7 gives 07 00.
Bytes LoopBlock(uint16_t count) {
    Bytes b = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01};
    b.push_back(static_cast<uint8_t>(count));
    b.push_back(static_cast<uint8_t>(count >> 8));
    b.push_back(0x00);
    return b;
}

// Returns only what was written to the output stream, and hands the call's result back through
// patched when asked.
Bytes Patch(const Bytes& gif, uint16_t count, int minW = 0, int minH = 0, bool* patched = nullptr) {
    TMemoryStream in, out;
    in.WriteBuffer(gif.data(), static_cast<int64_t>(gif.size()));
    in.SetPosition(0);
    const bool r = PatchGIFLoopCount(in, out, count, minW, minH);
    if (patched)
        *patched = r;
    return out.Bytes();
}

void WriteFile(const std::string& name, const Bytes& b) {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

TEST(LegacyLoopPatch, WhereTheBlockGoesAndWhatItReplaces) {
    const Bytes one = OneFrame();
    const Bytes other = {0x21, 0xFF, 0x0B, 'A', 'N',  'I',  'M',  'E',  'X', 'T',
                         'S',  '1',  '.',  '0', 0x03, 0x01, 0x05, 0x00, 0x00};
    // A prefix of the identifier ("NET", length 3) is no loop block: the Part's skipping of 19 bytes
    // would cut the next block apart.
    const Bytes prefix = {0x21, 0xFF, 0x03, 'N', 'E', 'T', 0x01, 0x00};
    struct Case {
        const char* what;
        Bytes gif;
        Bytes expected;
    };
    // Offset 25 is just after the 13-byte header and 12-byte global table; an existing loop block
    // there is replaced, while any other application block stays and the new block goes in front
    // of it.
    const Case cases[] = {
        {"after the global table", one, Splice(one, 25, LoopBlock(7))},
        {"a loop block is replaced", Splice(one, 25, LoopBlock(0)), Splice(one, 25, LoopBlock(7))},
        {"another application block stays", Splice(one, 25, other),
         Splice(Splice(one, 25, other), 25, LoopBlock(7))},
        {"a prefix of the identifier stays", Splice(one, 25, prefix),
         Splice(Splice(one, 25, prefix), 25, LoopBlock(7))},
        {"87a becomes 89a", OneFrame("GIF87a"), Splice(one, 25, LoopBlock(7))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Patch(c.gif, 7), c.expected) << c.what;
}

TEST(LegacyLoopPatch, PatchingTwiceLeavesOneBlockWithTheLastCount) {
    const Bytes one = OneFrame();
    // The first patch inserts a block with count 0 and the second replaces it, so the result
    // matches a single patch with 3.
    EXPECT_EQ(Patch(Patch(one, 0), 3), Splice(one, 25, LoopBlock(3)));
}

TEST(LegacyLoopPatch, MinimumScreenSize) {
    Bytes gif = OneFrame();
    // Byte 6 is the low byte of the little-endian screen width; the height at bytes 8 and 9 is 1.
    gif[6] = 200; // a 200 x 1 screen
    const Bytes same = Patch(gif, 0, 0, 0);
    EXPECT_EQ(Bytes(same.begin() + 6, same.begin() + 10), (Bytes{200, 0, 1, 0}));
    // A minimum width of 300 raises the width to 300 (0x012C); 70000 does not fit in 16 bits and
    // throws.
    const Bytes wider = Patch(gif, 0, 300, 0);
    EXPECT_EQ(Bytes(wider.begin() + 6, wider.begin() + 10), (Bytes{0x2C, 0x01, 1, 0}));
    EXPECT_THROW(Patch(gif, 0, 70000, 0), ELegacyGIFError);
}

TEST(LegacyLoopPatch, FilesThatAreNoGifAreLeftAlone) {
    // Empty input, a bare header and a non-GIF each produce no output and report false.
    for (const Bytes& b : {ToBytes(""), ToBytes("GIF89a"), ToBytes("JFIF not a gif at all, no")}) {
        bool patched = true;
        EXPECT_EQ(Patch(b, 0, 0, 0, &patched), Bytes{});
        EXPECT_FALSE(patched);
    }
}

TEST(LegacyLoopPatch, FileIsReplacedWholeOrNotAtAll) {
    testsupport::TempDir dir;
    const std::string name = dir.file("a.gif");
    WriteFile(name, OneFrame());
    SetGIFLoopCount(name, 5, 0, 0);
    EXPECT_EQ(ToBytes(testsupport::ReadFile(name)), Splice(OneFrame(), 25, LoopBlock(5)));

    // A file that isn't a GIF keeps its old contents.
    WriteFile(name, ToBytes("not a gif"));
    SetGIFLoopCount(name, 5, 0, 0);
    EXPECT_EQ(testsupport::ReadFile(name), "not a gif");

    EXPECT_THROW(SetGIFLoopCount(dir.file("missing.gif"), 0, 0, 0), EFOpenError);
    // A GIF whose global table runs past the end: an error, and the file as it was.
    const Bytes whole = OneFrame();
    // Cut at 20, the file ends inside the global table at 13 to 24.
    const Bytes cut(whole.begin(), whole.begin() + 20);
    WriteFile(name, cut);
    EXPECT_THROW(SetGIFLoopCount(name, 0, 0, 0), EReadError);
    EXPECT_EQ(ToBytes(testsupport::ReadFile(name)), cut);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

} // namespace
