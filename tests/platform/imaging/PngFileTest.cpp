/*
 * Checks the PNG reader and writer against ImageMagick's convert tool in both directions. It also
 * checks that loading goes by the file extension or else by the content, that broken files are
 * refused without touching the target image, that a failed save keeps the old file, and that
 * reading from a stream stops right after IEND. Test files come from the pngbytes helpers, from
 * MakePicture, or from convert run in a temporary directory. Each comparison decodes the file
 * through ReadWithImageMagick into 8-bit RGBA and walks the loaded bitmap pixel by pixel.
 */
#include "platform/imaging/PngFile.h"
#include "platform/imaging/ImageBitmap.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "tests/platform/imaging/PngBytes.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace clipmint;
using testsupport::MakePicture;
using testsupport::Picture;

namespace {

// ImageMagick itself, not the wrapper some machines put first on the PATH.
const char* const kImageMagick = "/usr/bin/convert";

// The temporary stream closes at the end of the statement, so the file is complete before the
// caller loads it; a failed open or write is not reported.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ImageMagick's reading of a file as 8-bit R,G,B,A bytes.
std::string ReadWithImageMagick(const std::string& path) {
    // The path goes inside single quotes for the shell; rgba:- makes convert print headerless
    // R,G,B,A bytes, one per channel at -depth 8, row by row to stdout, and its error text is
    // dropped.
    const auto r =
        testsupport::Run(std::string(kImageMagick) + " '" + path + "' -depth 8 rgba:- 2>/dev/null");
    // A failed run is recorded but the output is still returned, so the size check in the caller
    // reports it next.
    EXPECT_EQ(r.exitCode, 0) << path;
    return r.output;
}

// Compares our loaded image with ImageMagick's reading of the same file.
void ExpectSameAsImageMagick(const TImageBitmap& img, const std::string& path, int tolerance = 0) {
    const std::string ref = ReadWithImageMagick(path);
    // convert prints exactly 4 bytes per pixel, so a 13x9 picture must give 468 bytes; any other
    // size means the two readers disagree on the dimensions.
    ASSERT_EQ(ref.size(), static_cast<size_t>(img.Width()) * static_cast<size_t>(img.Height()) * 4) << path;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            // Pixel (x, y) starts at byte (y * width + x) * 4 of the reference in R,G,B,A order,
            // while TBGR keeps blue first.
            const auto* p =
                reinterpret_cast<const uint8_t*>(ref.data()) + (static_cast<size_t>(y) * img.Width() + x) * 4;
            const TBGR c = img.Pixel(x, y);
            const int alpha = img.Alpha(x, y);
            ASSERT_NEAR(alpha, p[3], tolerance) << path << " at " << x << "," << y;
            if (p[3] == 0)
                continue; // the colour of a fully transparent pixel is nobody's concern
            ASSERT_NEAR(c.r, p[0], tolerance) << path << " at " << x << "," << y;
            ASSERT_NEAR(c.g, p[1], tolerance) << path << " at " << x << "," << y;
            ASSERT_NEAR(c.b, p[2], tolerance) << path << " at " << x << "," << y;
        }
}

int ColorTypeOf(const std::string& path) {
    // Byte 25 is the colour type in IHDR: 8 signature bytes, 4 of length, 4 of type, 4 each of
    // width and height, then the bit depth byte, 8 + 4 + 4 + 8 + 1 = 25. at() throws on a shorter
    // file.
    return static_cast<uint8_t>(testsupport::ReadFile(path).at(25));
}

} // namespace

TEST(PngFile, OurFilesReadTheSameInImageMagick) {
    testsupport::TempDir dir;
    TImageBitmap rgb = MakePicture(Picture::PhotoLike, 37, 23, 4);
    rgb.EnsureAlphaChannel(); // all 255: still written as RGB
    const std::string rgbPath = dir.file("rgb.png");
    rgb.SaveImageFile(rgbPath);
    EXPECT_EQ(ColorTypeOf(rgbPath), 2);
    ExpectSameAsImageMagick(rgb, rgbPath);

    TImageBitmap rgba = MakePicture(Picture::FlatAreas, 19, 31, 2, TIEPixelFormat::ie32RGB);
    // Alpha varies with position so that colour type 6 is needed, e.g. pixel (18, 30) gets (234 +
    // 210) % 256 = 188.
    for (int y = 0; y < rgba.Height(); ++y)
        for (int x = 0; x < rgba.Width(); ++x)
            rgba.SetAlpha(x, y, static_cast<uint8_t>((x * 13 + y * 7) % 256));
    const std::string rgbaPath = dir.file("RGBA.PNG");
    rgba.SaveImageFile(rgbaPath);
    EXPECT_EQ(ColorTypeOf(rgbaPath), 6);
    ExpectSameAsImageMagick(rgba, rgbaPath);

    // And back through our own reader.
    TImageBitmap back;
    ASSERT_TRUE(back.LoadImageFile(rgbaPath));
    // Read back, the picture reports ie24RGB with a separate alpha channel, not the ie32RGB it was
    // saved from.
    EXPECT_EQ(back.PixelFormat(), TIEPixelFormat::ie24RGB);
    ASSERT_TRUE(back.HasAlphaChannel());
    for (int y = 0; y < rgba.Height(); ++y)
        for (int x = 0; x < rgba.Width(); ++x) {
            ASSERT_EQ(back.Pixel(x, y), rgba.Pixel(x, y));
            ASSERT_EQ(back.Alpha(x, y), rgba.Alpha(x, y));
        }
    // Loading an RGB file into the same bitmap must drop the alpha channel the previous load gave
    // it.
    ASSERT_TRUE(back.LoadImageFile(rgbPath));
    EXPECT_FALSE(back.HasAlphaChannel());
}

TEST(PngFile, ReadsWhatImageMagickWrites) {
    testsupport::TempDir dir;
    const std::string grad = "-size 13x9 gradient:red-blue";
    // Copies a white-to-black gradient into the opacity of the red-to-blue picture, so the alpha
    // cases have graded transparency.
    const std::string alpha =
        "\\( -size 13x9 gradient:white-black \\) -alpha off -compose copy_opacity -composite";
    const struct {
        const char* name;
        std::string args;
        // The 16-bit cases allow one step of difference, since each reader reduces 16 bits to 8 on
        // its own.
        int tolerance;
        bool hasAlpha;
    } cases[] = {
        {"rgb.png", grad + " -depth 8 -define png:color-type=2", 0, false},
        {"palette-transparent.png",
         grad + " \\( -size 13x9 xc:white -fill black -draw 'rectangle 0,0 4,4' \\) -alpha off -compose "
                "copy_opacity -composite PNG8:",
         0, true},
        {"rgb16.png", grad + " -depth 16 PNG48:", 1, false},
        {"rgba16.png", grad + " " + alpha + " -depth 16 PNG64:", 1, true},
        {"grey.png", "-size 13x9 gradient: -colorspace gray -depth 8 -define png:color-type=0", 0, false},
        {"grey2.png",
         "-size 13x9 gradient: -colorspace gray -depth 2 -define png:bit-depth=2 -define png:color-type=0", 0,
         false},
        {"grey-alpha.png", grad + " " + alpha + " -colorspace gray -depth 8 -define png:color-type=4", 0,
         true},
        {"interlaced-rgb.png",
         "-size 33x17 gradient:red-blue -depth 8 -define png:color-type=2 -interlace PNG", 0, false},
        {"interlaced.png",
         "-size 33x17 gradient:red-blue \\( -size 33x17 gradient:white-black \\) -alpha off -compose "
         "copy_opacity -composite -depth 8 -define png:color-type=6 -interlace PNG",
         0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string args = c.args;
        std::string target = dir.file(c.name);
        // An output prefix such as PNG8: ends some argument strings; it moves onto the target, so
        // '... -composite PNG8:' becomes '... -composite' writing to 'PNG8:' followed by the path.
        // The load below uses the plain path.
        if (!args.empty() && args.back() == ':') {
            target = args.substr(args.rfind(' ') + 1) + target; // a PNG8:/PNG48: prefix
            args = args.substr(0, args.rfind(' '));
        }
        ASSERT_EQ(testsupport::Run(std::string(kImageMagick) + " " + args + " '" + target + "'").exitCode, 0);
        TImageBitmap img;
        ASSERT_TRUE(img.LoadImageFile(dir.file(c.name)));
        EXPECT_EQ(img.HasAlphaChannel(), c.hasAlpha);
        ExpectSameAsImageMagick(img, dir.file(c.name), c.tolerance);
    }
}

TEST(PngFile, FormatByExtensionElseByContent) {
    testsupport::TempDir dir;
    // Neither .dat nor a missing extension names a format, so these two must be recognised by
    // their content.
    WriteBytes(dir.file("picture.dat"), pngbytes::ValidRgb(4, 3));
    WriteBytes(dir.file("noextension"), pngbytes::ValidRgb(5, 2));
    WriteBytes(dir.file("text.jpg"), "not a picture at all, just text");
    TImageBitmap img;
    EXPECT_TRUE(img.LoadImageFile(dir.file("picture.dat")));
    EXPECT_EQ(img.Width(), 4);
    EXPECT_TRUE(img.LoadImageFile(dir.file("noextension")));
    EXPECT_EQ(img.Width(), 5);
    EXPECT_FALSE(img.LoadImageFile(dir.file("text.jpg")));
    EXPECT_FALSE(img.LoadImageFile(dir.file("missing.png")));
    EXPECT_EQ(img.Width(), 5); // a failed load leaves the image as it was
    EXPECT_THROW(img.SaveImageFile(dir.file("out.bmp")), EConvertError);
}

TEST(PngFile, AFailedSaveLeavesTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("keep.png");
    const TImageBitmap good = MakePicture(Picture::FewColors, 6, 6);
    good.SaveImageFile(path);
    const std::string before = testsupport::ReadFile(path);
    // An empty bitmap and a missing folder each throw their own exception type, and neither may
    // touch keep.png.
    EXPECT_THROW(TImageBitmap().SaveImageFile(path), EInvalidGraphicOperation);
    EXPECT_THROW(good.SaveImageFile(dir.file("no/such/folder/x.png")), EStreamError);
    EXPECT_EQ(testsupport::ReadFile(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
}

// Every broken file gives false: no crash, no hang, no huge allocation.
TEST(PngFile, BrokenFilesAreRefused) {
    using namespace pngbytes;
    // The cases below damage this 4x3 RGB file at fixed offsets: 8 signature bytes plus the
    // 25-byte IHDR chunk (4 length, 4 type, 13 data, 4 CRC) put the IDAT length field at byte 33.
    const std::string valid = ValidRgb(4, 3);
    const std::string idat = Chunk("IDAT", Deflate(RawRows(4, 3, 3)));
    auto withByte = [](std::string s, size_t at, char v) {
        s.at(at) = v;
        return s;
    };
    std::string hugeLength = kSignature + Ihdr(4, 3) + idat + Iend();
    // The IDAT now claims 0x7ffffff0 bytes, about 2 GB, in a file that holds only a few dozen.
    hugeLength.replace(33, 4, std::string("\x7f\xff\xff\xf0", 4)); // the IDAT length field
    // "cut inside IDAT" keeps the IDAT length and type plus 10 data bytes; "no IEND" drops the
    // last 12 bytes, the whole IEND chunk; byte 29 is the first byte of the IHDR CRC and size - 13
    // the last byte of the IDAT CRC. 65535x65535 is over kMaxPngPixels (8192 x 8192); 2048x2048 is
    // within it, but the IDAT holds only 4x3 rows.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"signature only", kSignature},
        {"bad signature", withByte(valid, 1, 'Q')},
        {"cut inside IDAT", valid.substr(0, 33 + 8 + 10)},
        {"no IEND", valid.substr(0, valid.size() - 12)},
        {"bad IHDR CRC", withByte(valid, 29, '\x01')},
        {"bad IDAT CRC", withByte(valid, valid.size() - 13, '\x01')},
        {"zero width", kSignature + Ihdr(0, 3) + idat + Iend()},
        {"absurd size", kSignature + Ihdr(100000, 100000) + idat + Iend()},
        {"too many pixels", kSignature + Ihdr(65535, 65535) + idat + Iend()},
        {"bomb: huge picture, small stream",
         kSignature + Ihdr(30000, 30000, 8, 6) + Chunk("IDAT", Deflate(std::string(1 << 20, '\0'))) + Iend()},
        {"too little data", kSignature + Ihdr(2048, 2048) + idat + Iend()},
        {"no IDAT", kSignature + Ihdr(4, 3) + Iend()},
        {"palette without PLTE",
         kSignature + Ihdr(4, 3, 8, 3) + Chunk("IDAT", Deflate(RawRows(4, 3, 1, '\0'))) + Iend()},
        {"bad bit depth", kSignature + Ihdr(4, 3, 3, 2) + idat + Iend()},
        {"bad colour type", kSignature + Ihdr(4, 3, 8, 5) + idat + Iend()},
        {"unknown critical chunk", kSignature + Ihdr(4, 3) + Chunk("ABCD", "xyz") + idat + Iend()},
        {"garbage zlib stream", kSignature + Ihdr(4, 3) + Chunk("IDAT", "this is not deflate data") + Iend()},
        {"bad row filter", kSignature + Ihdr(4, 3) +
                               Chunk("IDAT", Deflate(std::string(1, '\x09') + RawRows(4, 3, 3).substr(1))) +
                               Iend()},
        {"huge chunk length", hugeLength},
        {"text chunk over the chunk limit",
         kSignature + Ihdr(4, 3) + Chunk("tEXt", "Comment" + std::string(kMaxPngChunkBytes, 'a')) + idat +
             Iend()},
        {"text length past the data",
         kSignature + Ihdr(4, 3) + Chunk("tEXt", "Comment\0hello").substr(0, 20)},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("broken.png");
        WriteBytes(path, c.bytes);
        TImageBitmap img;
        // Each target starts as 1x1, so the width check afterwards shows that a refused load left
        // it as it was.
        img.Allocate(1, 1, TIEPixelFormat::ie24RGB);
        EXPECT_FALSE(img.LoadImageFile(path));
        EXPECT_EQ(img.Width(), 1);
    }
    // The valid file the broken ones are made from does load.
    WriteBytes(dir.file("valid.png"), valid);
    TImageBitmap img;
    EXPECT_TRUE(img.LoadImageFile(dir.file("valid.png")));
    // RawRows fills every byte with 'x', so each channel of the last pixel is 'x'.
    EXPECT_EQ(img.Pixel(3, 2), (TBGR{'x', 'x', 'x'}));
}

// A reader from a stream takes the file and no more: it stands after IEND, so two pictures in one
// stream read one after the other, and chunks of moderate size (below the limit) are fine.
TEST(PngFile, StreamReadingStopsAfterTheLastChunk) {
    using namespace pngbytes;
    // "Comment" plus 100000 bytes gives a text chunk of 100007 data bytes that the reader must get
    // past before IDAT; every channel of every pixel is 'a'.
    const std::string first = kSignature + Ihdr(4, 3) + Chunk("tEXt", "Comment" + std::string(100000, 'c')) +
                              Chunk("IDAT", Deflate(RawRows(4, 3, 3, 'a'))) + Iend();
    const std::string second = ValidRgb(2, 5);
    TMemoryStream stream;
    // The added 8 counts the bytes of "trailing", so the stream ends right after them.
    stream.WriteBuffer((first + second + "trailing").data(),
                       static_cast<int64_t>(first.size() + second.size() + 8));
    stream.SetPosition(0);
    TImageBitmap a, b;
    ASSERT_TRUE(LoadPngFromStream(stream, a));
    // The position equals first.size() only if the reader took the IEND CRC and not one byte more.
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(first.size()));
    ASSERT_TRUE(LoadPngFromStream(stream, b));
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(first.size() + second.size()));
    EXPECT_EQ(a.Width(), 4);
    EXPECT_EQ(a.Pixel(0, 0), (TBGR{'a', 'a', 'a'}));
    EXPECT_EQ(b.Height(), 5);
    EXPECT_FALSE(LoadPngFromStream(stream, b)); // "trailing" is no picture; the stream stays put
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(first.size() + second.size()));
}
