// Fuzz target for the legacy writer's readers of a GIF already written: the frame inserter and the
// loop-count patch. Whatever the bytes, they either finish or raise one of the platform's exceptions,
// never crash, hang or read past the data; a GIF they cannot extend is left as it was. The first byte
// chooses the insertion point and the bits of the new frame; the rest is the GIF.
#include "legacy-gifwriter/FrameInserter.h"
#include "legacy-gifwriter/LoopCount.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace clipmint;
using namespace clipmint::legacy;

using fuzzcheck::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const std::vector<uint8_t> gif(data + 1, data + size);

    TImageBitmap frame;
    frame.Allocate(3, 2, TIEPixelFormat::ie24RGB);
    for (int i = 0; i < 6; ++i)
        frame.SetPixel(i % 3, i / 3, TBGR{static_cast<uint8_t>(i * 40), static_cast<uint8_t>(choice), 9});
    if ((choice & 0x80) != 0) {
        frame.EnsureAlphaChannel();
        frame.SetAlpha(1, 1, 0);
    }

    TMemoryStream stream;
    stream.WriteBuffer(gif.data(), static_cast<int64_t>(gif.size()));
    stream.SetPosition(0);
    TIOParams params;
    params.GifPosition = choice & 3;
    params.BitsPerSample = 1 + ((choice >> 2) & 7);
    bool abort = false;
    int images = 0;
    try {
        images = InsertGIFFrame(stream, frame, params, TWriteProgress{nullptr, nullptr, &abort});
    } catch (const Exception&) {
        Check(stream.Bytes() == gif, "a failed insertion changed the stream");
    }
    // A stream written back (even one in which no image was found) holds a GIF89a header and ends
    // with a trailer.
    if (images > 0 || stream.Bytes() != gif) {
        Check(stream.Size() >= 13 && std::memcmp(stream.Memory(), "GIF89a", 6) == 0,
              "an insertion left no GIF89a header");
        Check(stream.Memory()[stream.Size() - 1] == 0x3B, "an insertion left no trailer");
    }

    TMemoryStream in, out;
    in.WriteBuffer(gif.data(), static_cast<int64_t>(gif.size()));
    in.SetPosition(0);
    try {
        if (PatchGIFLoopCount(in, out, static_cast<uint16_t>(choice * 257), 0, 0)) {
            Check(out.Size() >= 13 + kLoopBlockSize && std::memcmp(out.Memory(), "GIF89a", 6) == 0,
                  "a patched GIF has no header");
            Check(out.Size() >= static_cast<int64_t>(gif.size()), "the patch lost bytes");
        } else {
            Check(out.Size() == 0, "a source left alone was written");
        }
    } catch (const Exception&) {
        Check(out.Size() == 0, "a failed patch wrote");
    }
    return 0;
}
