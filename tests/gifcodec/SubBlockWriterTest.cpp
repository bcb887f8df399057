/*
 * Tests TGIFWriter, which passes bytes to its stream as sub-blocks of at most 255 data bytes, each
 * behind a length byte. A full sub-block goes out as soon as it fills, and the partial rest waits
 * for Finish, which adds no closing zero. The cut points must not depend on how the data are split
 * across calls. TGIFWriter refuses reading, seeking, Size and Position, and a plain TGIFStream
 * refuses writing and SetSize.
 */
#include "gifcodec/GifWriter.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/core/Exceptions.h"

using namespace clipmint;

namespace {
// Bytes 1, 2, 3 and so on, wrapping through 0 after 255, so a byte moved to the wrong place
// changes the output.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t{1});
    return v;
}
} // namespace

TEST(SubBlockWriter, CutsDataIntoSubBlocksOf255) {
    struct Case {
        size_t bytes;
        std::vector<size_t> lengths;
    };
    // Sizes around the 255 boundary; for example 600 becomes 255 + 255 + 90, and 0 gives no output
    // at all.
    for (const Case& c : {Case{0, {}}, Case{1, {1}}, Case{254, {254}}, Case{255, {255}}, Case{256, {255, 1}},
                          Case{510, {255, 255}}, Case{600, {255, 255, 90}}}) {
        const auto data = Counting(c.bytes);
        // One write, and the same data byte by byte: the cut does not depend on how data come.
        for (const bool byteWise : {false, true}) {
            TMemoryStream out;
            TGIFWriter writer(out);
            if (byteWise) {
                for (uint8_t b : data)
                    writer.Write(&b, 1);
            } else {
                writer.Write(data.data(), static_cast<int64_t>(data.size()));
            }
            // Finish writes the partial last sub-block; the expected bytes contain no closing
            // zero, so none is written here.
            writer.Finish();
            std::vector<uint8_t> expected;
            size_t pos = 0;
            for (size_t n : c.lengths) {
                expected.push_back(static_cast<uint8_t>(n));
                expected.insert(expected.end(), data.begin() + static_cast<long>(pos),
                                data.begin() + static_cast<long>(pos + n));
                pos += n;
            }
            EXPECT_EQ(out.Bytes(), expected) << c.bytes << (byteWise ? " byte-wise" : "");
        }
    }
}

TEST(SubBlockWriter, FullSubBlockGoesOutAtOnceAndNothingWithoutFinish) {
    TMemoryStream out;
    {
        TGIFWriter writer(out);
        const auto data = Counting(300);
        writer.Write(data.data(), 300);
        // 300 bytes fill one sub-block: 255 data bytes plus the length byte make 256 on the
        // stream, and 45 bytes stay buffered.
        EXPECT_EQ(out.Size(), 256);
    }
    // Destroying the writer without Finish leaves the size at 256: the 45 buffered bytes are never
    // written.
    EXPECT_EQ(out.Size(), 256);
}

TEST(SubBlockWriter, ReadingAndSeekingAreRefused) {
    TMemoryStream out;
    TGIFWriter writer(out);
    TGIFStream plain(out);
    uint8_t b = 0;
    // Passes only when op throws an Exception carrying this message; returning normally is a
    // failure.
    auto expectRefused = [](auto&& op) {
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid stream operation");
        }
    };
    expectRefused([&] { writer.Read(&b, 1); });
    expectRefused([&] { writer.Seek(0, TSeekOrigin::soBeginning); });
    expectRefused([&] { (void)writer.Size(); });
    expectRefused([&] { (void)writer.Position(); });
    // The plain stream on the same output refuses the write-side calls the writer allows.
    expectRefused([&] { plain.Write(&b, 1); });
    expectRefused([&] { plain.SetSize(0); });
}
