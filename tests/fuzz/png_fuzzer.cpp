// Fuzz target for the PNG reader: whatever the bytes, reading returns true or false and never crashes,
// hangs or allocates beyond the limits; a picture it accepts writes and reads back the same. Built with
// ReplayMain.cpp as a plain program that replays files; with libFuzzer, link -fsanitize=fuzzer instead.
#include "platform/core/Stream.h"
#include "platform/imaging/ImageBitmap.h"
#include "platform/imaging/PngFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

using namespace clipmint;
using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    in.WriteBuffer(data, static_cast<int64_t>(size));
    in.SetPosition(0);
    TImageBitmap img;
    if (!LoadPngFromStream(in, img)) {
        Check(img.IsEmpty(), "a refused file changed the image");
        return 0;
    }
    Check(!img.IsEmpty() && img.Width() <= kMaxImageSide && img.Height() <= kMaxImageSide,
          "size beyond the limits");
    Check(static_cast<int64_t>(img.Width()) * img.Height() <= kMaxPngPixels, "more pixels than the limit");
    TMemoryStream out;
    SavePngToStream(img, out);
    out.SetPosition(0);
    TImageBitmap back;
    Check(LoadPngFromStream(out, back), "a written picture does not read back");
    Check(back.Width() == img.Width() && back.Height() == img.Height(), "size changed on the way back");
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            Check(back.Pixel(x, y) == img.Pixel(x, y), "a pixel changed on the way back");
            Check(back.Alpha(x, y) == img.Alpha(x, y), "an alpha value changed on the way back");
        }
    return 0;
}
