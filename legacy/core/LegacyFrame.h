#pragma once
// How Clipmint Legacy turns decoded pictures into the true-colour frames of its frame list: sizing,
// the dark-pixel lift, the inter-frame mask, the preview's colour reduction and the frame delays.
#include "platform/imaging/ImageBitmap.h"

#include <cstdint>
#include <string>

namespace clipmint::legacy {

// Every channel of a lifted pixel is at least the dark floor of the frame's colour depth, so pure
// black is free to mark the pixels that did not change.
int DarkFloorForBits(int bits);
// The per-channel difference below which a pixel counts as unchanged, from the quality percent.
int DiffToleranceForQuality(int quality);

// Inline: the lift and the mask ask them once or twice for every pixel of every frame.
inline bool IsDarkPixel(int floor, TBGR pixel) {
    return pixel.r < floor && pixel.g < floor && pixel.b < floor;
}
inline bool IsWithinTolerance(TBGR a, TBGR b, int tolerance) {
    const auto near = [tolerance](uint8_t x, uint8_t y) { return (x > y ? x - y : y - x) <= tolerance; };
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b);
}

// Every pixel whose red, green and blue are all below floor becomes (floor, floor, floor). The
// bitmap must be true colour.
void LiftDarkPixels(TImageBitmap& bitmap, int floor);

// out becomes current with every pixel of the area both frames cover that stayed within tolerance
// of previous turned pure black; current takes previous's value there (what a viewer keeps seeing)
// and its dark pixels of that area are lifted in both. True-colour bitmaps only.
void MaskUnchangedPixels(const TImageBitmap& previous, TImageBitmap& current, TImageBitmap& out,
                         int tolerance, int floor);

// How a picture is sized for a legacy GIF.
struct TLegacyGeometry {
    bool Stretch = false; // resample the whole picture to Width x Height
    int Scale = 100; // else: scale by Scale percent, then cut the Width x Height window at MarginX, MarginY
    int Width = 0;
    int Height = 0;
    int MarginX = 0;
    int MarginY = 0;
};

// Cropping a picture of videoWidth x videoHeight leaves nothing of it: the window at the margins
// starts right of or below the picture scaled by Scale / 100 (sides rounded as ScaleBy rounds them).
bool CropMissesPicture(const TLegacyGeometry& geometry, int videoWidth, int videoHeight);

// target becomes the 24-bit frame made from source. Stretch: source resampled to Width x Height (an
// empty source stays empty). Crop: the Width x Height window at (MarginX, MarginY) of source scaled
// by Scale / 100, black where the window lies outside the scaled picture.
void ScaleCropFrame(const TImageBitmap& source, TImageBitmap& target, const TLegacyGeometry& geometry);

// Every pixel takes the colour of its entry in a palette of colours entries chosen by the palette
// quantizer, without error diffusion; the bitmap keeps its size and stays true colour.
void ReduceColorCount(TImageBitmap& bitmap, int colours);

// The delays of the legacy frames in hundredths of a second: the time decoded since the frame's
// take, scaled by the speed factor and rounded, the rounding remainder carried into the next frame.
// The clock starts one frame duration behind, so the first decoded picture adds nothing.
class TLegacyDelayClock {
  public:
    TLegacyDelayClock(double frameDurationSec, double speedFactor);
    // One more picture was decoded.
    void FrameDecoded() { accumulated_ += frameDurationSec_; }
    // The delay of a frame added now; its rounded time leaves the clock, the remainder stays.
    int64_t TakeDelay();
    // The delay of the last frame, added after the loop: what is left plus one frame duration.
    int64_t FinalDelay();

  private:
    int64_t Rounded() const;

    double frameDurationSec_;
    double speedFactor_;
    double accumulated_;
};

// The value a frame's delay field holds: the hold-last-frame marker -1 for the last frame of a
// finished clip that does not loop, else the delay held to 1..65535 (the 16-bit field).
int StoredGifDelay(int64_t delay, bool isLast, bool loop);

// The estimated number of GIF frames of a clip: its length in whole seconds over the frame duration
// and the thinning step, plus one. Unset or reversed marks give 1.
int64_t EstimateClipFrames(int64_t clipStart, int64_t clipEnd, double frameDurationSec, int frameStep);

// The frame-count question: every "1%" becomes the count, then every "2%" a line break.
std::string FrameCountQuestion(const std::string& text, int64_t count);

// The estimated number of pictures of an opened file, the track bar's range. streamDuration and
// fileDuration are microseconds (not positive / negative = unknown); keep is returned when neither
// is known.
int32_t EstimatePictureCount(bool isMp3, bool hasVideo, int rateNum, int rateDen, int64_t streamDuration,
                             int64_t fileDuration, int32_t keep);

// The track bar's range, page size and position after the picture-count estimate changed.
struct TTrackRange {
    int Max = 0;
    int PageSize = 0;
    int Position = 0;
};
inline constexpr int kMaxTrackRange = 32767;
TTrackRange UpdatedTrackRange(int estimate, int currentMax, int currentPosition);

} // namespace clipmint::legacy

namespace clipmint::legacy {

// The preview's frame: the picture sized as the conversion sizes it, the watermark (when the
// conversion would blend it too: wider and taller than 2 pixels) drawn at (watermarkX, watermarkY), the
// colours reduced to 2^colorBits without diffusion and the dark pixels lifted to the floor of that depth
// (even at 4 colours, which the conversion leaves alone). The frame stays true colour.
void BuildPreviewFrame(const TImageBitmap& picture, TImageBitmap& frame, const TLegacyGeometry& geometry,
                       const TImageBitmap* watermark, int watermarkX, int watermarkY, int colorBits);

} // namespace clipmint::legacy
