// Fuzz target for the GIF reader: whatever the bytes, reading either succeeds or raises one of the
// platform's exceptions, never crashes or hangs. What it reads is written as it was read, and copied,
// optimised and written; each written file is read back and must come back frame for frame and pixel
// for pixel. Built with ReplayMain.cpp as a plain program that replays files; with libFuzzer, link
// -fsanitize=fuzzer instead.
#include "gifcodec/GifImage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace clipmint;

using fuzzcheck::Check;

namespace {
void CheckFrames(TGIFImage& image) {
    for (int i = 0; i < image.FrameCount(); ++i) {
        TGIFSubImage& f = image.FrameAt(i);
        Check(f.PixelBytes() == 0 || f.PixelBytes() == int64_t{f.FrameWidth()} * f.FrameHeight(),
              "pixel buffer of the wrong size");
        Check(!f.GraphicControl() || f.Extensions().IndexOf(f.GraphicControl()) >= 0,
              "graphic control outside the list");
    }
}

// Writes the image and reads it back: the same frames, in the same places, with the same pixels. An
// image without frames, or one that cannot be written (pixels the tables do not hold, frames beyond
// 65535), is left alone. An empty frame writes only its extensions, which the next frame reads as its own:
// frames are compared only where no frame is empty.
void CheckRoundTrip(TGIFImage& image) {
    if (image.FrameCount() == 0)
        return;
    TMemoryStream out;
    try {
        image.SaveToStream(out);
    } catch (const Exception&) {
        return;
    }
    for (int i = 0; i < image.FrameCount(); ++i)
        if (image.FrameAt(i).IsEmpty())
            return;
    out.SetPosition(0);
    TGIFImage back;
    back.LoadFromStream(out);
    Check(back.FrameCount() == image.FrameCount(), "the frame count changed on the way back");
    for (int i = 0; i < back.FrameCount(); ++i) {
        TGIFSubImage& a = image.FrameAt(i);
        TGIFSubImage& b = back.FrameAt(i);
        Check(a.FrameBounds() == b.FrameBounds(), "a frame moved on the way back");
        Check(std::memcmp(a.FramePixels(), b.FramePixels(), static_cast<size_t>(a.PixelBytes())) == 0,
              "a pixel changed on the way back");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    in.WriteBuffer(data, static_cast<int64_t>(size));
    in.SetPosition(0);
    TGIFImage image;
    try {
        image.LoadFromStream(in);
    } catch (const Exception&) {
        Check(in.Position() == 0, "a failed read moved the stream");
    }
    CheckFrames(image);
    CheckRoundTrip(image);

    TGIFImage copy;
    try {
        copy.Assign(&image); // raises for frames that reach beyond what a GIF screen can hold
        Check(copy.FrameCount() == image.FrameCount(), "a copy lost frames");
        copy.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables,
                            plTrueColor);
        CheckFrames(copy);
    } catch (const Exception&) {
        return 0;
    }
    CheckRoundTrip(copy);
    return 0;
}
