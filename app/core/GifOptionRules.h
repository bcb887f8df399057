#pragma once
// The arithmetic of the GIF size options: the video size scaled by the percentage (with a smallest
// and a largest usable result), and the custom width, height and offsets kept inside it.
#include <cstdint>

namespace clipmint {

// The smallest GIF side the scale rule aims for, and the largest side a GIF file can describe.
inline constexpr int32_t kMinGifSide = 10;
inline constexpr int32_t kMaxGifSide = 65535;

struct TGifSizeLimits {
    int32_t Scale = 0;         // the percentage to use
    bool ScaleChanged = false; // Scale differs from the one asked for and goes back to its field
    int32_t ScaledWidth = 0;   // g: the video width at Scale percent
    int32_t ScaledHeight = 0;  // h: the video height at Scale percent
};

// The scaled video size for a percentage. A percentage above scaleMax counts as scaleMax. When a side comes
// out below kMinGifSide the percentage is raised once, to the larger of 1000 div width and 1000 div height
// (integer division, so a side can stay below the minimum); a raised percentage is kept within
// scaleMin..scaleMax, the range of the percentage field. When a side would come out above kMaxGifSide the
// percentage is lowered until both fit. videoWidth and videoHeight are at least 1.
TGifSizeLimits ComputeGifSizeLimits(int32_t scale, int32_t videoWidth, int32_t videoHeight, int32_t scaleMin,
                                    int32_t scaleMax);

// The part of the scaled picture that becomes the GIF: its size and, when cropping, its offset.
struct TGifWindow {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TGifWindow&, const TGifWindow&) = default;
};

// Corrects the window for the mode. Not custom: the whole scaled picture (g x h at 0,0). Custom and
// stretched: the offsets are 0 and the size at most g x h. Custom and cropped: the window is moved
// left (up) to end within g (h); a window wider (taller) than the picture becomes g (h) at offset 0.
TGifWindow FitGifWindow(TGifWindow window, bool custom, bool stretch, int32_t scaledWidth,
                        int32_t scaledHeight);

// The custom window the user set, kept apart from what the limits allow for the moment: a percentage
// typed digit by digit (5 on the way to 50) shrinks the window shown, and the window comes back whole
// once the limits allow it again. Only the user's own changes and the mode's rules (no offsets when
// stretched, the whole picture when not custom) change the window kept.
class TGifWindowRequest {
  public:
    // fields: the size fields as they stand before the rule writes them; a value that differs from what
    // they showed after the last correction was changed by the user (or set past the rule) and is taken
    // as asked for. Returns the window to show: the one asked for, fitted by FitGifWindow.
    TGifWindow Fit(const TGifWindow& fields, bool custom, bool stretch, int32_t scaledWidth,
                   int32_t scaledHeight);
    // What the fields show once the rule wrote them (a field keeps to its own range).
    void Shown(const TGifWindow& fields) { shown_ = fields; }

  private:
    TGifWindow wanted_;
    TGifWindow shown_;
};

// Which size controls the user can change: width, height and the stretch choice with a custom size,
// the offsets only when a custom size is cropped.
struct TGifSizeEnables {
    bool Size = false;
    bool Stretch = false;
    bool Offsets = false;
};
TGifSizeEnables GifSizeEnables(bool custom, bool stretch);

// 4, 8, ..., 256 for the items of the colour list (the item index + 2 as a power of two).
int32_t ColorCountOfItem(int32_t itemIndex);

} // namespace clipmint
