// The design file: what is saved reads back exactly; anything malformed or beyond the limits is
// refused whole, before anything large is allocated; saving never leaves half a file.
#include "platform/views/VectorDesign.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TextDesigns.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

using namespace clipmint;

namespace {

TVectorDesign SampleDesign() {
    TVectorDesign d;
    d.Layer.Allocate(5, 3, TIEPixelFormat::ie24RGB);
    d.Layer.FillArea(0, 0, 4, 2, TBGR{0, 0, 255});
    d.Layer.SetPixel(4, 2, TBGR{1, 2, 3});
    d.Transparency = 200;
    TVectorObject a;
    a.Text = "Clipmint \xE2\x9C\x93";
    a.Left = -7;
    a.Top = 12;
    a.Width = 120;
    a.Height = 40;
    a.Font = {"DejaVu Sans", 24, 0x123456, true, false, true};
    a.AngleTenths = -455;
    a.Shadow = true;
    TVectorObject b;
    b.Text = "second";
    b.Font.Italic = true;
    d.Objects = {a, b};
    return d;
}

void ExpectSame(const TVectorDesign& a, const TVectorDesign& b) {
    ASSERT_EQ(a.Layer.Width(), b.Layer.Width());
    ASSERT_EQ(a.Layer.Height(), b.Layer.Height());
    for (int y = 0; y < a.Layer.Height(); ++y)
        for (int x = 0; x < a.Layer.Width(); ++x)
            EXPECT_EQ(a.Layer.Pixel(x, y), b.Layer.Pixel(x, y));
    EXPECT_EQ(a.Transparency, b.Transparency);
    EXPECT_EQ(a.Objects, b.Objects);
}

void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Offsets in the sample's bytes: offset(4) magic(4) version(2) width(4) height(4) x(4) y(4) alpha(1).
constexpr size_t kWidthAt = 10;
constexpr size_t kHeightAt = 14;
constexpr size_t kPixelsAt = 27;
constexpr size_t kCountAt = kPixelsAt + 5 * 3 * 3 + 4;
constexpr size_t kFirstTextLengthAt = kCountAt + 4 + 1;

} // namespace

TEST(VectorDesign, SavedDesignReadsBackExactly) {
    const TVectorDesign d = SampleDesign();
    const std::vector<uint8_t> bytes = WriteVectorDesign(d);
    // The first field is the offset of the object part.
    uint32_t offset = 0;
    std::memcpy(&offset, bytes.data(), 4);
    EXPECT_EQ(offset, kCountAt - 4);
    TVectorDesign back;
    ASSERT_TRUE(ReadVectorDesign(bytes, back));
    ExpectSame(d, back);

    testsupport::TempDir dir;
    SaveVectorDesignFile(dir.file("w.tmp"), d);
    TVectorDesign fromFile;
    ASSERT_TRUE(LoadVectorDesignFile(dir.file("w.tmp"), fromFile));
    ExpectSame(d, fromFile);
}

TEST(VectorDesign, EveryTruncationIsRefusedAndLeavesTheDesign) {
    const std::vector<uint8_t> bytes = WriteVectorDesign(SampleDesign());
    for (size_t n = 0; n < bytes.size(); ++n) {
        TVectorDesign d;
        d.Transparency = 17;
        std::string why;
        EXPECT_FALSE(ReadVectorDesign(std::span(bytes.data(), n), d, &why)) << n;
        EXPECT_EQ(why, "it is damaged") << n;
        EXPECT_EQ(d.Transparency, 17);
        EXPECT_TRUE(d.Layer.IsEmpty());
    }
}

TEST(VectorDesign, HostileFieldsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"layer wider than 65535", [](auto& f) { PutU32(f, kWidthAt, 65536); }},
        {"layer of 65535 x 65535 the file cannot hold",
         [](auto& f) {
             PutU32(f, kWidthAt, 65535);
             PutU32(f, kHeightAt, 65535);
         }},
        {"negative height", [](auto& f) { PutU32(f, kHeightAt, 0xFFFFFFFF); }},
        {"object count beyond the limit", [](auto& f) { PutU32(f, kCountAt, kMaxDesignObjects + 1); }},
        {"object count the file cannot hold", [](auto& f) { PutU32(f, kCountAt, 900); }},
        {"text longer than the file", [](auto& f) { PutU32(f, kFirstTextLengthAt, 0xFFFFFFF0); }},
        {"text beyond the limit", [](auto& f) { PutU32(f, kFirstTextLengthAt, kMaxObjectTextBytes + 1); }},
        {"bad magic", [](auto& f) { f[4] = 'X'; }},
        {"object offset elsewhere", [](auto& f) { PutU32(f, 0, 3); }},
        {"bytes after the end", [](auto& f) { f.push_back(0); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = WriteVectorDesign(SampleDesign());
        c.spoil(bytes);
        TVectorDesign d;
        EXPECT_FALSE(ReadVectorDesign(bytes, d)) << c.what;
    }
}

// One rule for both sides: a design at each limit saves and reopens the same; one step beyond, saving
// refuses it with the reason and leaves the old file, since the reader would refuse it.
TEST(VectorDesign, WhatSavesReopensAndWhatWouldNotIsRefusedBySaving) {
    struct Case {
        const char* what;
        std::function<void(TVectorDesign&, bool beyond)> set;
    };
    const auto object = [](std::function<void(TVectorObject&, bool)> f) {
        return [f](TVectorDesign& d, bool beyond) { f(d.Objects[1], beyond); };
    };
    const Case cases[] = {
        {"angle", object([](auto& o, bool b) { o.AngleTenths = b ? -901 : -900; })},
        {"small font", object([](auto& o, bool b) { o.Font.Height = b ? 0 : 1; })},
        {"large font", object([](auto& o, bool b) { o.Font.Height = b ? 1001 : 1000; })},
        {"font name", object([](auto& o, bool b) { o.Font.Name.assign(b ? 257 : 256, 'a'); })},
        {"colour", object([](auto& o, bool b) { o.Font.Color = b ? 0x1000000 : 0xFFFFFF; })},
        {"box", object([](auto& o, bool b) { o.Width = b ? -1 : 0; })},
        {"position", object([](auto& o, bool b) { o.Left = kMaxObjectCoordinate + (b ? 1 : 0); })},
        {"text", object([](auto& o, bool b) { o.Text.assign(kMaxObjectTextBytes + (b ? 1 : 0), 'x'); })},
        {"combining marks", object([](auto& o, bool b) {
             // Acute accents, then enclosing circles and vowel signs, which are marks as well.
             o.Text = "x";
             for (int i = 0; i < kMaxCombiningMarks + (b ? 1 : 0); ++i)
                 o.Text += i < 10 ? "\xCC\x81" : i < 20 ? "\xE2\x83\x9D" : "\xE0\xA4\xBE";
             o.Text += "y\xCC\x81";
         })},
        {"object count", [](TVectorDesign& d, bool b) { d.Objects.resize(kMaxDesignObjects + (b ? 1 : 0)); }},
        {"background opacity", [](TVectorDesign& d, bool b) { d.Transparency = b ? 256 : 255; }},
        {"file size",
         [](TVectorDesign& d, bool b) {
             // 65535 x 341 pixels and texts that fill the file to exactly 64 MiB; one byte more is over.
             d.Layer.Allocate(kMaxDesignSide, 341, TIEPixelFormat::ie24RGB);
             d.Objects.assign(5, TVectorObject{});
             for (TVectorObject& o : d.Objects)
                 o.Font.Name.clear();
             uint64_t left = kMaxDesignFileBytes - (27 + uint64_t(kMaxDesignSide) * 341 * 3 + 8 + 5 * 48);
             for (TVectorObject& o : d.Objects) {
                 o.Text.assign(std::min<uint64_t>(left, kMaxObjectTextBytes), 'x');
                 left -= o.Text.size();
             }
             ASSERT_EQ(left, 0u);
             if (b)
                 d.Objects[0].Font.Name = "a";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        TVectorDesign atLimit = SampleDesign();
        c.set(atLimit, false);
        SaveVectorDesignFile(dir.file("w.tmp"), atLimit);
        TVectorDesign back;
        ASSERT_TRUE(LoadVectorDesignFile(dir.file("w.tmp"), back));
        ExpectSame(atLimit, back);
        EXPECT_EQ(VectorDesignFault(atLimit), "");

        TVectorDesign beyond = SampleDesign();
        c.set(beyond, true);
        EXPECT_NE(VectorDesignFault(beyond), "");
        try {
            SaveVectorDesignFile(dir.file("w.tmp"), beyond);
            ADD_FAILURE() << "saved a design that cannot reopen";
        } catch (const EOutOfRange& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The design cannot be saved: " + VectorDesignFault(beyond) + ".");
        }
        TVectorDesign kept;
        ASSERT_TRUE(LoadVectorDesignFile(dir.file("w.tmp"), kept)) << "the old file stays";
        EXPECT_EQ(kept.Objects, atLimit.Objects);
    }
}

// The reader holds the object values to the same rules when the bytes come from elsewhere.
TEST(VectorDesign, ObjectValuesOutOfRangeInTheFileAreRefused) {
    // The last object's fields counted from the end of the file: ... angle(4) shadow(1) memo(4)
    // frame style(4) editable(1).
    const std::vector<uint8_t> good = WriteVectorDesign(SampleDesign());
    const struct {
        size_t fromEnd;
        uint32_t value;
    } cases[] = {{14, 901}, {14, uint32_t(-901)}, {23, 0}, {23, 1001}, {19, 0x1000000}, {9, 256}, {5, 256}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, bytes.size() - c.fromEnd, c.value);
        TVectorDesign d;
        EXPECT_FALSE(ReadVectorDesign(bytes, d)) << c.fromEnd << " " << c.value;
    }
    TVectorDesign d;
    EXPECT_TRUE(ReadVectorDesign(good, d));
}

TEST(VectorDesign, FailedSaveKeepsTheOldFile) {
    testsupport::TempDir dir;
    TVectorDesign other = SampleDesign();
    other.Objects.clear();
    // The target is a folder: the new file cannot replace it, and nothing is left beside it.
    std::filesystem::create_directory(dir.file("w.tmp"));
    EXPECT_ANY_THROW(SaveVectorDesignFile(dir.file("w.tmp"), other));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("w.tmp")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_ANY_THROW(SaveVectorDesignFile(dir.file("missing/w.tmp"), other));
}

namespace {

std::string Repeated(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

} // namespace

// The work of painting the texts that reach the background is bounded: kHeavyDesignTexts of the
// longest texts the text editor takes in its largest font, turned and shadowed, each over the whole of
// its largest background, save and reopen, and so do as many short texts as a design holds; one such
// text more, a design with more or larger letters, or with texts over a larger background, is refused
// by saving with the reason and by the reader; texts that cannot reach the background cost nothing.
TEST(VectorDesign, TextWorkOverTheBackgroundIsBounded) {
    const char* glyphs =
        "its texts over the background hold more letters, or larger ones, than a design file holds";
    const char* pixels = "its texts cover more of the background, text by text, than a design file holds";
    const std::string longestTyped = Repeated("\xE2\x82\xAC", kMaxEditedTextChars); // 4096 euro signs
    const std::string longest = Repeated("W", kMaxObjectTextBytes);
    // Texts turned and shadowed across a background of side x side, as many as a design holds unless
    // told.
    const auto texts = [](int side, const std::string& text, int fontHeight, QPoint at,
                          int width = kMaxDesignSide, int count = kMaxDesignObjects) {
        return testsupport::TurnedTexts(side, count, text, fontHeight, at, width);
    };
    const int heavy = kHeavyDesignTexts;
    const int far = kMaxObjectCoordinate - kMaxDesignSide;
    struct Case {
        const char* what;
        TVectorDesign design;
        const char* fault;
    };
    Case cases[] = {
        {"the heaviest taken",
         texts(500, longestTyped, kMaxEditedFontHeight, {-30000, 0}, kMaxDesignSide, heavy), nullptr},
        {"one character more",
         texts(500, longestTyped, kMaxEditedFontHeight, {-30000, 0}, kMaxDesignSide, heavy), glyphs},
        {"a larger font",
         texts(500, longestTyped, kMaxEditedFontHeight + 1, {-30000, 0}, kMaxDesignSide, heavy), glyphs},
        {"one heavy text more",
         texts(500, longestTyped, kMaxEditedFontHeight, {-30000, 0}, kMaxDesignSide, heavy + 1), glyphs},
        {"short texts each over the whole background",
         texts(500, "Clipmint", kMaxEditedFontHeight, {-30000, 0}, kMaxDesignSide, heavy), nullptr},
        {"one such short text more",
         texts(500, "Clipmint", kMaxEditedFontHeight, {-30000, 0}, kMaxDesignSide, heavy + 1), pixels},
        {"as many short texts as a design holds, in a 20-point font",
         texts(500, "Clipmint watermark", 27, {0, 0}, 100), nullptr},
        {"longer texts in a small font", texts(500, longest, 8, {-30000, 0}), glyphs},
        {"long texts in a huge font", texts(500, longest, kMaxFontHeight, {-30000, 0}), glyphs},
        {"long texts in a huge font far away", texts(500, longest, kMaxFontHeight, {far, far}), nullptr},
        {"a 4600 x 4600 background under large texts", texts(4600, "Clipmint", 500, {-30000, 0}), pixels},
        {"a 4600 x 4600 background under small texts", texts(4600, "Clipmint", 20, {2000, 2000}, 120),
         nullptr},
    };
    cases[1].design.Objects[0].Text += "x";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VectorDesignFault(c.design), c.fault ? c.fault : "");
        const std::vector<uint8_t> bytes = testsupport::DesignBytesPastTheWriter(c.design);
        TVectorDesign back;
        EXPECT_EQ(ReadVectorDesign(bytes, back), c.fault == nullptr);
        if (!c.fault) {
            EXPECT_EQ(WriteVectorDesign(back), WriteVectorDesign(c.design));
        }
    }
}
