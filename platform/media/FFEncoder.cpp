/*
 * Builds the encoder from a decoder and a library loader, and keeps the libraries loaded once
 * loading has succeeded.
 */
#include "platform/media/FFEncoder.h"

#include "platform/media/CodecLibraries.h"
#include "platform/media/FFDecoder.h"

#include <cfenv>
#include <fenv.h>

namespace clipmint {

TFFEncoder::TFFEncoder()
    : TFFEncoder(std::make_unique<TFFDecoder>(),
                 [](const std::string& folder) { return clipmint::LoadCodecLibraries(folder); }) {
    // Starts from the process-wide loaded state, so LoadCodecLibraries skips the loader when the
    // libraries are already loaded.
    loaded_ = clipmint::CodecLibrariesLoaded();
}

TFFEncoder::TFFEncoder(std::unique_ptr<TVideoDecoder> decoder, TLibraryLoader loader)
    : decoder_(std::move(decoder)), loader_(std::move(loader)) {}

TFFEncoder::~TFFEncoder() = default;

void TFFEncoder::MaskFloatingPointExceptions() {
    ::fedisableexcept(FE_ALL_EXCEPT);
}

bool TFFEncoder::LoadCodecLibraries(const std::string& libAvFolder) {
    // With no loader, loaded_ stays false.
    if (!loaded_ && loader_)
        loaded_ = loader_(libAvFolder);
    return loaded_;
}

} // namespace clipmint
