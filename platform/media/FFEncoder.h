#pragma once
// TFFEncoder: the media component the main window owns. It loads the FFmpeg libraries on request and
// owns the one decoder, driven synchronously on the caller's thread.
#include "platform/media/VideoDecoder.h"

#include <functional>
#include <memory>
#include <string>

namespace clipmint {

class TFFEncoder {
  public:
    // Loads the libraries from a LibAV folder; true when they are loaded and usable.
    using TLibraryLoader = std::function<bool(const std::string& libAvFolder)>;

    // The FFmpeg decoder and the process's FFmpeg libraries.
    TFFEncoder();
    // Another decoder and loader (tests put scripted fakes here).
    TFFEncoder(std::unique_ptr<TVideoDecoder> decoder, TLibraryLoader loader);
    ~TFFEncoder();
    TFFEncoder(const TFFEncoder&) = delete;
    TFFEncoder& operator=(const TFFEncoder&) = delete;

    // Masks every floating-point exception, so that a division by zero yields an infinity.
    static void MaskFloatingPointExceptions();

    bool CodecLibrariesLoaded() const { return loaded_; }
    // True when the libraries are loaded and usable; false leaves nothing loaded, and the next call
    // tries again. Once loaded they stay loaded.
    bool LoadCodecLibraries(const std::string& libAvFolder);

    TVideoDecoder& Decoder() { return *decoder_; }
    const TVideoDecoder& Decoder() const { return *decoder_; }

  private:
    std::unique_ptr<TVideoDecoder> decoder_;
    TLibraryLoader loader_;
    bool loaded_ = false;
};

} // namespace clipmint
