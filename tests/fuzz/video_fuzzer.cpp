// Fuzz target for the video decoder on FFmpeg: whatever the bytes of a file, opening it, decoding and
// rendering its pictures, stepping back and seeking return true or false and never crash or hang; a
// picture rendered is within the bitmap's limits, and one that cannot be rendered leaves a black bitmap.
// Built with ReplayMain.cpp as a plain program that replays files.
#include "platform/media/CodecLibraries.h"
#include "platform/media/FFDecoder.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

using namespace clipmint;
using fuzzcheck::Check;

namespace {

constexpr int kMaxPictures = 64;

void RenderHeld(TFFDecoder& decoder) {
    TFrameBitmap bitmap;
    if (decoder.RenderFrameToBitmap(bitmap)) {
        Check(!bitmap.IsEmpty() && TFrameBitmap::SizeFits(bitmap.Width(), bitmap.Height()),
              "a rendered picture beyond the limits");
        return;
    }
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.RowBytes(); ++x)
            Check(bitmap.ScanLine(y)[x] == 0, "a picture that failed to render is not black");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The libraries stay loaded for the whole run: unloading them leaves their own allocations behind.
    static const bool loaded = LoadCodecLibraries("");
    Check(loaded, "the FFmpeg libraries cannot be loaded");
    TFFDecoder decoder;
    if (!decoder.OpenMediaFile(fuzzcheck::WriteInputFile("video.tmp", data, size)))
        return 0;
    TVideoStreamInfo video;
    if (!decoder.DescribeVideoStream(video))
        return 0;
    for (int i = 0; i < kMaxPictures && decoder.Decode(); ++i)
        RenderHeld(decoder);
    if (decoder.BackOneFrame())
        RenderHeld(decoder);
    if (decoder.Seek(kSeekBackward, 0) && decoder.Decode())
        RenderHeld(decoder);
    return 0;
}
