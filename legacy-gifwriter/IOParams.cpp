#include "legacy-gifwriter/IOParams.h"

#include "legacy-gifwriter/LzwEncoder.h"

namespace clipmint::legacy {

namespace {
// At start-up the legacy encoder becomes the global default, unless something else was installed.
const bool kEncoderInstalled = [] {
    if (ImagingGlobalSettings().DefaultLZWEncodeProc == nullptr)
        ImagingGlobalSettings().DefaultLZWEncodeProc = &EncodeGIFLZW;
    return true;
}();
} // namespace

TIOParams::TIOParams() {
    (void)kEncoderInstalled;
    GifLZWEncodeProc = ImagingGlobalSettings().DefaultLZWEncodeProc;
}

TLZWEncodeProc EncoderOf(const TIOParams& params) {
    return params.GifLZWEncodeProc != nullptr ? params.GifLZWEncodeProc
                                              : ImagingGlobalSettings().DefaultLZWEncodeProc;
}

} // namespace clipmint::legacy
