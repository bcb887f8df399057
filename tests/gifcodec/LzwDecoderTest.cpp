#include "gifcodec/LzwDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gifcodec/GifError.h"
#include "gifcodec/Interlace.h"
#include "gifcodec/LzwEncoder.h"
#include "tests/gifcodec/GiflibOracle.h"

using namespace clipmint;
using giflibtest::Bytes;

namespace {

// The image data block that giflib's encoder writes for a frame: the file is GIF87a with a global
// table of 2^bits entries and no local table, so the block starts right after the image descriptor.
Bytes GiflibImageData(int bits, int width, int height, bool interlaced, const Bytes& pixels) {
    Bytes file;
    auto writeFn = [](GifFileType* gif, const GifByteType* data, int n) -> int {
        auto* v = static_cast<Bytes*>(gif->UserData);
        v->insert(v->end(), data, data + n);
        return n;
    };
    int err = 0;
    GifFileType* gif = EGifOpen(&file, writeFn, &err);
    std::vector<GifColorType> colors(static_cast<size_t>(1) << bits);
    ColorMapObject* map = GifMakeMapObject(1 << bits, colors.data());
    bool ok = gif && map && EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr) == GIF_OK;
    Bytes copy = pixels;
    const std::vector<int> rows = interlaced ? giflibtest::InterlacedRowOrder(height) : [&] {
        std::vector<int> r;
        for (int y = 0; y < height; ++y)
            r.push_back(y);
        return r;
    }();
    for (int r : rows)
        if (ok)
            ok = EGifPutLine(gif, copy.data() + static_cast<size_t>(r) * width, width) == GIF_OK;
    GifFreeMapObject(map);
    if (gif)
        EGifCloseFile(gif, &err);
    EXPECT_TRUE(ok) << "giflib could not encode";
    const size_t start = 13 + 3 * (static_cast<size_t>(1) << bits) + 10;
    if (!ok || file.size() < start + 1)
        return {};
    return Bytes(file.begin() + static_cast<long>(start), file.end() - 1); // without the trailer
}

// An image data block holding the given codes, each with its width, cut into sub-blocks of subBlock
// bytes at most, with the terminator.
struct Code {
    int value, width;
};
Bytes PackCodes(int codeSize, std::initializer_list<Code> codes, size_t subBlock = 255,
                bool terminator = true) {
    Bytes stream;
    uint32_t bits = 0;
    int count = 0;
    for (const Code& c : codes) {
        bits |= static_cast<uint32_t>(c.value) << count;
        count += c.width;
        while (count >= 8) {
            stream.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        stream.push_back(static_cast<uint8_t>(bits));
    Bytes block = {static_cast<uint8_t>(codeSize)};
    for (size_t pos = 0; pos < stream.size(); pos += subBlock) {
        const size_t n = std::min(subBlock, stream.size() - pos);
        block.push_back(static_cast<uint8_t>(n));
        block.insert(block.end(), stream.begin() + static_cast<long>(pos),
                     stream.begin() + static_cast<long>(pos + n));
    }
    if (terminator)
        block.push_back(0);
    return block;
}

struct DecodeResult {
    Bytes pixels;
    std::vector<std::string> warnings;
    int64_t position = 0; // where the stream stands afterwards
};

DecodeResult Decode(const Bytes& block, int width, int height, bool interlaced = false, uint8_t fill = 0,
                    const Bytes& after = {0x3B}) {
    TMemoryStream in;
    in.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
    if (!after.empty())
        in.WriteBuffer(after.data(), static_cast<int64_t>(after.size()));
    in.SetPosition(0);
    DecodeResult r;
    r.pixels.assign(static_cast<size_t>(width) * height, fill);
    TLZWDecoder decoder;
    decoder.OnWarning = [&](int severity, const std::string& text) {
        EXPECT_EQ(severity, 1);
        r.warnings.push_back(text);
    };
    decoder.DecodePixels(in, width, height, interlaced, r.pixels);
    r.position = in.Position();
    return r;
}

Bytes Noise(size_t n, int colors, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes p(n);
    for (auto& v : p)
        v = static_cast<uint8_t>(rng() % static_cast<unsigned>(colors));
    return p;
}

} // namespace

TEST(LzwDecoder, ReadsWhatGiflibAndOurEncoderWrite) {
    struct Case {
        int bits, width, height;
        bool interlaced;
        int runLength; // 1 for noise, longer for runs of one colour
    };
    for (const Case& c :
         {Case{1, 64, 48, false, 1}, Case{2, 300, 200, false, 1}, Case{3, 100, 100, false, 7},
          Case{5, 200, 200, false, 1}, Case{8, 300, 300, false, 1}, Case{8, 640, 360, false, 5000},
          Case{8, 1, 1, false, 1}, Case{4, 33, 17, true, 3}, Case{8, 5, 9, true, 1}}) {
        Bytes pixels = Noise(static_cast<size_t>(c.width) * c.height, 1 << c.bits,
                             static_cast<unsigned>(c.width + c.bits));
        for (size_t i = 0; i < pixels.size(); ++i)
            if (i % static_cast<size_t>(c.runLength) != 0)
                pixels[i] = pixels[i - 1];
        const std::string what =
            std::to_string(c.bits) + " bits " + std::to_string(c.width) + "x" + std::to_string(c.height);

        const Bytes theirs = GiflibImageData(c.bits, c.width, c.height, c.interlaced, pixels);
        const DecodeResult a = Decode(theirs, c.width, c.height, c.interlaced);
        EXPECT_TRUE(a.pixels == pixels) << "giflib's data, " << what;
        EXPECT_EQ(a.position, static_cast<int64_t>(theirs.size())) << what;
        EXPECT_TRUE(a.warnings.empty()) << what;

        TMemoryStream ours;
        TLZWEncoder encoder;
        encoder.EncodeImage(ours, static_cast<uint8_t>(c.bits), c.width, c.height, c.interlaced, pixels,
                            1 << c.bits);
        const DecodeResult b = Decode(ours.Bytes(), c.width, c.height, c.interlaced);
        EXPECT_TRUE(b.pixels == pixels) << "our data, " << what;
        EXPECT_EQ(b.position, ours.Size()) << what;
    }
}

TEST(LzwDecoder, HandMadeCodeStreams) {
    struct Case {
        const char* name;
        Bytes block;
        int width;
        Bytes expected;
    };
    // Code size 2: clear 4, end 5, first free code 6, widths of 3 bits until the table reaches 8.
    const Case cases[] = {
        {"no clear code at the start", PackCodes(2, {{1, 3}, {2, 3}, {5, 3}}), 2, {1, 2}},
        {"several clear codes in a row",
         PackCodes(2, {{4, 3}, {4, 3}, {4, 3}, {3, 3}, {0, 3}, {5, 3}}),
         2,
         {3, 0}},
        {"code equal to the next free code", PackCodes(2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}), 3, {1, 1, 1}},
        {"codes straddling one-byte sub-blocks",
         PackCodes(2, {{4, 3}, {0, 3}, {1, 3}, {6, 3}, {8, 4}, {2, 4}, {5, 4}}, 1),
         8,
         {0, 1, 0, 1, 0, 1, 0, 2}},
        {"code size above 8 read as 8",
         [] {
             Bytes b = PackCodes(8, {{256, 9}, {200, 9}, {201, 9}, {257, 9}});
             b[0] = 11;
             return b;
         }(),
         2,
         {200, 201}},
    };
    for (const Case& c : cases) {
        const DecodeResult r = Decode(c.block, c.width, 1);
        EXPECT_EQ(r.pixels, c.expected) << c.name;
        EXPECT_EQ(r.position, static_cast<int64_t>(c.block.size())) << c.name;
        EXPECT_TRUE(r.warnings.empty()) << c.name;
    }
}

TEST(LzwDecoder, WideCodesOverOneByteSubBlocks) {
    // Our encoder's block for a noise frame (codes up to 12 bits), its code stream cut again into
    // sub-blocks of one byte, so that a code spreads over two or three of them.
    const Bytes pixels = Noise(20000, 256, 5);
    TMemoryStream ours;
    TLZWEncoder encoder;
    encoder.EncodeImage(ours, 8, 200, 100, false, pixels, 256);
    const Bytes& block = ours.Bytes();
    Bytes codes;
    for (size_t pos = 1; block[pos] != 0; pos += 1 + block[pos])
        codes.insert(codes.end(), block.begin() + static_cast<long>(pos + 1),
                     block.begin() + static_cast<long>(pos + 1 + block[pos]));
    Bytes recut = {8};
    for (uint8_t b : codes) {
        recut.push_back(1);
        recut.push_back(b);
    }
    recut.push_back(0);
    const DecodeResult r = Decode(recut, 200, 100);
    EXPECT_TRUE(r.pixels == pixels);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.position, static_cast<int64_t>(recut.size()));
}

TEST(LzwDecoder, InterlacedRowsAreFilledInPassOrder) {
    // One code per row, each row one pixel wide: the values land in the rows of the interlace order.
    const DecodeResult two = Decode(PackCodes(2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}}), 1, 2, true);
    EXPECT_EQ(two.pixels, (Bytes{1, 2}));
    const DecodeResult three = Decode(PackCodes(2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 3}}), 1, 3, true);
    EXPECT_EQ(three.pixels, (Bytes{1, 3, 2}));
}

TEST(LzwDecoder, StreamStandsBehindTheTerminatorAfterTheEndCode) {
    // After the end code come a sub-block of leftovers and then the terminator, in blocks of their own.
    Bytes block = PackCodes(2, {{4, 3}, {1, 3}, {5, 3}});
    block.pop_back();
    for (uint8_t b : {3, 9, 9, 9, 0})
        block.push_back(b);
    const DecodeResult r = Decode(block, 1, 1, false, 0, {0x3B});
    EXPECT_EQ(r.pixels, (Bytes{1}));
    EXPECT_EQ(r.position, static_cast<int64_t>(block.size()));
}

TEST(LzwDecoder, CodesBeyondTheLastPixelArePassedOverToTheTerminator) {
    // A 200 x 100 noise block read as a frame of 200 x 10: no end code follows the last pixel wanted,
    // and the decoder must still leave the stream behind the block's terminator.
    const Bytes pixels = Noise(20000, 256, 9);
    TMemoryStream ours;
    TLZWEncoder encoder;
    encoder.EncodeImage(ours, 8, 200, 100, false, pixels, 256);
    const Bytes& block = ours.Bytes();
    const DecodeResult r = Decode(block, 200, 10, false, 0, {0x3B});
    EXPECT_TRUE(std::equal(r.pixels.begin(), r.pixels.end(), pixels.begin()));
    EXPECT_EQ(r.position, static_cast<int64_t>(block.size()));
}

TEST(LzwDecoder, DataThatEndEarlyKeepTheFill) {
    // Clear and one pixel, then the terminator: the other pixels keep the transparent index, and the
    // two padding bits of the last byte (or stale bytes beyond it) are not read as a code.
    const DecodeResult r = Decode(PackCodes(2, {{4, 3}, {0, 3}}), 4, 1, false, 3);
    const DecodeResult whole = Decode(PackCodes(7, {{128, 8}, {5, 8}}), 3, 1, false, 9);
    EXPECT_EQ(r.pixels, (Bytes{0, 3, 3, 3}));
    EXPECT_EQ(whole.pixels, (Bytes{5, 9, 9}));
    for (const DecodeResult* d : {&r, &whole}) {
        ASSERT_FALSE(d->warnings.empty());
        for (const std::string& w : d->warnings)
            EXPECT_EQ(w, "Decoder bit buffer under-run");
    }

    // No code-size byte at all: nothing changes and nothing is said.
    const DecodeResult empty = Decode({}, 2, 2, false, 7, {});
    EXPECT_EQ(empty.pixels, (Bytes{7, 7, 7, 7}));
    EXPECT_TRUE(empty.warnings.empty());

    // A sub-block whose length runs past the end of the stream: cut to what is there, with a warning.
    Bytes cut = PackCodes(2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}}, 255, false);
    cut[1] = 40;
    const DecodeResult shortened = Decode(cut, 2, 1, false, 0, {});
    EXPECT_EQ(shortened.pixels, (Bytes{1, 2}));
    ASSERT_FALSE(shortened.warnings.empty());
    EXPECT_EQ(shortened.warnings[0], "Premature end of data");
}

TEST(LzwDecoder, InterlacedRowsGoInPlaceForEveryHeight) {
    // Rows held in stored order, each filled with the number of the row it belongs to.
    for (int h = 1; h <= 40; ++h) {
        const int w = 3;
        const std::vector<int> order = giflibtest::InterlacedRowOrder(h);
        Bytes rows;
        for (int r : order)
            rows.insert(rows.end(), w, static_cast<uint8_t>(r));
        DeinterlaceRows(rows.data(), w, h);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(rows[static_cast<size_t>(r * w + x)], r) << "height " << h << ", row " << r;
    }
}

TEST(LzwDecoder, LoopingStringChainIsAnError) {
    // The first code after a clear is taken as it stands, so code 6 becomes the previous code and the
    // next entry, 6 itself, gets 6 as its prefix.
    TMemoryStream in;
    const Bytes block = PackCodes(2, {{4, 3}, {6, 3}, {0, 3}, {6, 3}, {5, 3}});
    in.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
    in.SetPosition(0);
    Bytes pixels(8, 0);
    TLZWDecoder decoder;
    try {
        decoder.DecodePixels(in, 8, 1, false, pixels);
        FAIL() << "no error";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Circular decoder table entry");
    }
    EXPECT_EQ(pixels[0], 6);
    EXPECT_EQ(pixels[1], 0);
}

TEST(LzwDecoder, GarbageNeverReadsOrWritesOutsideItsBuffers) {
    // Random blocks (also run under the sanitizers): each decodes, warns or raises the codec's one
    // error for broken tables; it writes no byte beyond the frame's pixels and reads no byte beyond
    // the block, and a block it reads up to a terminator leaves the stream right behind it.
    std::mt19937 rng(77);
    constexpr size_t kGuard = 64;
    constexpr uint8_t kUntouched = 0xA5;
    const Bytes after = {0x3B, 0x3B, 0x3B, 0x3B};
    int errors = 0;
    for (int i = 0; i < 3000; ++i) {
        Bytes block(rng() % 700);
        for (auto& b : block)
            b = static_cast<uint8_t>(rng());
        if (!block.empty() && i % 2 == 0)
            block[0] = static_cast<uint8_t>(2 + rng() % 7);
        const int w = 1 + static_cast<int>(rng() % 64), h = 1 + static_cast<int>(rng() % 64);
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        TMemoryStream in;
        in.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
        in.WriteBuffer(after.data(), static_cast<int64_t>(after.size()));
        in.SetPosition(0);
        Bytes pixels(count + kGuard, kUntouched);
        TLZWDecoder decoder;
        std::vector<std::string> warnings;
        decoder.OnWarning = [&](int, const std::string& text) { warnings.push_back(text); };
        bool failed = false;
        try {
            decoder.DecodePixels(in, w, h, i % 3 == 0, std::span<uint8_t>(pixels.data(), count));
        } catch (const GIFException& e) {
            ASSERT_STREQ(e.what(), "Circular decoder table entry") << "block " << i;
            failed = true;
            ++errors;
        }
        for (const std::string& text : warnings)
            ASSERT_TRUE(text == "Decoder bit buffer under-run" || text == "Premature end of data")
                << "block " << i << ": " << text;
        ASSERT_TRUE(std::all_of(pixels.begin() + static_cast<long>(count), pixels.end(),
                                [](uint8_t v) { return v == kUntouched; }))
            << "block " << i;
        // A chain of sub-blocks that ends in a terminator inside the block is read up to it (and, after
        // an error, not beyond it); without one the reader cannot know where the block ends.
        size_t chainEnd = 1;
        while (chainEnd < block.size() && block[chainEnd] != 0)
            chainEnd += 1 + block[chainEnd];
        if (!block.empty() && chainEnd < block.size()) {
            if (failed)
                ASSERT_LE(in.Position(), static_cast<int64_t>(chainEnd + 1)) << "block " << i;
            else
                ASSERT_EQ(in.Position(), static_cast<int64_t>(chainEnd + 1)) << "block " << i;
        }
    }
    // Some of the garbage does loop.
    EXPECT_GT(errors, 0);
}

TEST(LzwDecoder, SequenceSetsAsideNoMoreThanTheDataCanFill) {
    // A frame that claims a billion pixels behind one pixel's data sets aside what its bytes can give,
    // not a gigabyte; data that fill their frame, however tightly packed, get room for all of it once.
    auto decode = [](const Bytes& block, int64_t count, std::vector<uint8_t>& out) {
        TMemoryStream in;
        in.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
        in.SetPosition(0);
        TLZWDecoder decoder;
        return decoder.DecodeSequence(in, count, out);
    };
    std::vector<uint8_t> out;
    Bytes few = PackCodes(2, {{4, 3}, {0, 3}, {5, 3}});
    EXPECT_EQ(decode(few, int64_t{1} << 30, out), 1);
    EXPECT_LE(out.capacity(), size_t{1} << 20);
    // The same block with a hundred kilobytes of other blocks behind it, as in a file of many frames.
    few.insert(few.end(), 100000, 0x21);
    EXPECT_EQ(decode(few, int64_t{1} << 30, out), 1);
    EXPECT_LE(out.capacity(), size_t{1} << 20);

    const int side = 2048;
    TMemoryStream packed;
    TLZWEncoder encoder;
    encoder.EncodeImage(packed, 2, side, side, false, Bytes(size_t{side} * side, 3), 4);
    const Bytes full = packed.Bytes();
    EXPECT_EQ(decode(full, int64_t{side} * side, out), int64_t{side} * side);
    EXPECT_EQ(out.capacity(), size_t{side} * side);
    EXPECT_EQ(std::count(out.begin(), out.end(), 3), int64_t{side} * side);
}

TEST(LzwDecoder, SequenceDecodingAgreesWithPixelDecoding) {
    // The frame reader's DecodeSequence writes strings straight into place; it must give what the
    // pixel-by-pixel DecodePixels gives, with the same warnings, errors and stream position, on good
    // blocks, damaged ones and garbage.
    struct Outcome {
        std::string error;
        std::vector<std::string> warnings;
        int64_t position = 0;
    };
    auto run = [](const Bytes& block, const std::function<void(TLZWDecoder&, TStream&)>& decode) {
        Outcome o;
        TMemoryStream in;
        in.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
        in.SetPosition(0);
        TLZWDecoder decoder;
        decoder.OnWarning = [&](int, const std::string& text) { o.warnings.push_back(text); };
        try {
            decode(decoder, in);
        } catch (const GIFException& e) {
            o.error = e.what();
        }
        o.position = in.Position();
        return o;
    };
    std::mt19937 rng(91);
    for (int i = 0; i < 4000; ++i) {
        const int w = 1 + static_cast<int>(rng() % 80), h = 1 + static_cast<int>(rng() % 40);
        Bytes block;
        if (i % 3 == 0) {
            block.resize(rng() % 700);
            for (auto& b : block)
                b = static_cast<uint8_t>(rng());
            if (!block.empty())
                block[0] = static_cast<uint8_t>(2 + rng() % 7);
        } else {
            const int bits = 1 + static_cast<int>(rng() % 8);
            // Runs and noise, so that long strings and clear codes both occur; then some damage.
            const int ew = 1 + static_cast<int>(rng() % 90), eh = 1 + static_cast<int>(rng() % 60);
            Bytes pixels(static_cast<size_t>(ew * eh));
            for (size_t k = 0; k < pixels.size(); ++k)
                pixels[k] = static_cast<uint8_t>((rng() % 4 == 0 ? rng() : k / 37) % (1u << bits));
            TMemoryStream ms;
            TLZWEncoder encoder;
            encoder.EncodeImage(ms, static_cast<uint8_t>(bits), ew, eh, false, pixels, 1 << bits);
            block = ms.Bytes();
            for (int d = static_cast<int>(rng() % 4); d > 0 && block.size() > 2; --d)
                block[1 + rng() % (block.size() - 1)] ^= static_cast<uint8_t>(1u << (rng() % 8));
        }
        const int64_t count = int64_t{w} * h;
        Bytes zeros(static_cast<size_t>(count), 0), ones(static_cast<size_t>(count), 0xFF), sequence;
        int64_t n = -1;
        const Outcome a =
            run(block, [&](TLZWDecoder& d, TStream& s) { d.DecodePixels(s, w, h, false, zeros); });
        run(block, [&](TLZWDecoder& d, TStream& s) { d.DecodePixels(s, w, h, false, ones); });
        const Outcome b =
            run(block, [&](TLZWDecoder& d, TStream& s) { n = d.DecodeSequence(s, count, sequence); });
        ASSERT_EQ(b.error, a.error) << "block " << i;
        ASSERT_EQ(b.warnings, a.warnings) << "block " << i;
        ASSERT_EQ(b.position, a.position) << "block " << i;
        if (!a.error.empty())
            continue;
        ASSERT_EQ(static_cast<int64_t>(sequence.size()), n) << "block " << i;
        ASSERT_TRUE(std::equal(sequence.begin(), sequence.end(), zeros.begin())) << "block " << i;
        // Where the sequence ends, the pixel decoding left its fill.
        for (int64_t k = n; k < count; ++k)
            ASSERT_TRUE(zeros[static_cast<size_t>(k)] == 0 && ones[static_cast<size_t>(k)] == 0xFF)
                << "block " << i;
    }
}
