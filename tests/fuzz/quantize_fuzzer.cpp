// Fuzz target for the true-colour import: the first bytes choose a palette method, a dither kind, a
// colour depth, the image-data encoder, a size and a pixel format, and the rest are the pixels of a
// true-colour bitmap. The import either succeeds or raises one of the platform's exceptions; what it
// makes is written, read back and must come back pixel for pixel with the same colour table. Built
// with ReplayMain.cpp as a plain program that replays files; with libFuzzer, link -fsanitize=fuzzer.
#include "gifcodec/GifImage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>

using namespace clipmint;

using fuzzcheck::Check;

namespace {
constexpr size_t kSettingsBytes = 7;
constexpr int kMaxSide = 64;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kSettingsBytes)
        return 0;
    TGIFImage image;
    image.PaletteMethod = static_cast<uint8_t>(data[0] % 12); // 10 and 11 are unknown methods
    image.DitherKind = static_cast<uint8_t>(data[1] % 8);     // 7 is an unknown kind
    image.QuantizeDepth = static_cast<int8_t>(data[2]);       // also outside 1 to 8
    image.EncoderKind = static_cast<uint8_t>(data[3] % 2);
    const int width = 1 + data[4] % kMaxSide, height = 1 + data[5] % kMaxSide;
    const TPixelFormat format = (data[6] & 1) ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
    const uint8_t* pixels = data + kSettingsBytes;
    const size_t pixelBytes = size - kSettingsBytes;

    TBitmap bitmap(width, height, format);
    const int bytesPerPixel = format == TPixelFormat::pf32bit ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width * bytesPerPixel; ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(width * bytesPerPixel) + static_cast<size_t>(x);
            row[x] = pixelBytes ? pixels[i % pixelBytes] : 0;
        }
    }

    try {
        image.AddFrame(bitmap);
    } catch (const Exception&) {
        // No palette to reduce to, an unknown method or kind, or too many exact colours.
        Check(image.FrameCount() == 0, "a refused import left a frame");
        return 0;
    }
    Check(image.FrameCount() == 1, "the import made no frame");
    TGIFSubImage& frame = image.FrameAt(0);
    Check(frame.FrameWidth() == width && frame.FrameHeight() == height, "the frame lost the bitmap's size");
    const int colors = frame.LocalColorMap().Count();
    Check(colors > 0 && colors <= 256, "the frame's table is out of range");
    for (int64_t i = 0; i < frame.PixelBytes(); ++i)
        Check(frame.FramePixels()[i] < colors, "a pixel outside the frame's table");

    TMemoryStream out;
    image.SaveToStream(out);
    out.SetPosition(0);
    TGIFImage back;
    back.LoadFromStream(out);
    Check(back.FrameCount() == 1, "the frame did not come back");
    TGIFSubImage& read = back.FrameAt(0);
    Check(read.FrameBounds() == frame.FrameBounds(), "the frame moved on the way back");
    Check(std::memcmp(read.FramePixels(), frame.FramePixels(), static_cast<size_t>(frame.PixelBytes())) == 0,
          "a pixel changed on the way back");
    Check(read.LocalColorMap().Count() >= colors &&
              std::memcmp(read.LocalColorMap().Data(), frame.LocalColorMap().Data(),
                          static_cast<size_t>(colors) * 3) == 0,
          "the colour table changed on the way back");
    return 0;
}
