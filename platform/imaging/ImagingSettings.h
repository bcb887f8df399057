#pragma once
// The imaging layer's global settings, read by every palette quantizer that is built.
#include <cstdint>

namespace clipmint {

class TStream;

// Writes the image data of one GIF frame (code size byte, data sub-blocks, terminator) to stream:
// (stream, height, width, interlaced, width x height pixel indexes rows from the top, bits per pixel).
using TLZWEncodeProc = void (*)(TStream& stream, int32_t height, int32_t width, bool interlaced,
                                const uint8_t* pixels, int32_t bitsPerPixel);

struct TImagingGlobalSettings {
    // -1 automatic (box split below 128 colours, neural network from 128 on); 0 neural network;
    // 1 variance box split; any other value the neural network.
    int32_t QuantizerChoice = -1;
    // -1 chooses the network's sampling factor from the image size; 0..100 from the quality.
    int32_t NeuralNetQuality = -1;
    // The image-data encoder a GIF writer uses when a frame names none; installed at start-up by the
    // writer that brings one.
    TLZWEncodeProc DefaultLZWEncodeProc = nullptr;
};

// The one settings object of the program.
TImagingGlobalSettings& ImagingGlobalSettings();

// Sets the global settings for its lifetime and puts the previous ones back after it, so that a
// test's choice never leaks into the next.
class TImagingSettingsScope {
  public:
    explicit TImagingSettingsScope(const TImagingGlobalSettings& settings) : saved_(ImagingGlobalSettings()) {
        ImagingGlobalSettings() = settings;
    }
    ~TImagingSettingsScope() { ImagingGlobalSettings() = saved_; }
    TImagingSettingsScope(const TImagingSettingsScope&) = delete;
    TImagingSettingsScope& operator=(const TImagingSettingsScope&) = delete;

  private:
    TImagingGlobalSettings saved_;
};

} // namespace clipmint
