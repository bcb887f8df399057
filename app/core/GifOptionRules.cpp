#include "app/core/GifOptionRules.h"

#include <algorithm>

namespace clipmint {

namespace {

int32_t ScaledSide(int32_t scale, int32_t side) {
    return static_cast<int32_t>(int64_t{scale} * side / 100);
}

} // namespace

TGifSizeLimits ComputeGifSizeLimits(int32_t scale, int32_t videoWidth, int32_t videoHeight, int32_t scaleMin,
                                    int32_t scaleMax) {
    videoWidth = std::max(videoWidth, 1);
    videoHeight = std::max(videoHeight, 1);
    TGifSizeLimits r;
    // A percentage typed beyond the field's maximum counts as the maximum (and goes back to the
    // field), so the field, the sizes and the limits always agree.
    r.Scale = std::min(scale, std::max(scaleMin, scaleMax));
    r.ScaledWidth = ScaledSide(r.Scale, videoWidth);
    r.ScaledHeight = ScaledSide(r.Scale, videoHeight);

    // Too small: the percentage that brings the short side to the minimum, within the field's range,
    // so that the size always follows from the percentage the field shows.
    if (r.ScaledWidth < kMinGifSide || r.ScaledHeight < kMinGifSide) {
        const int32_t s1 = r.ScaledWidth < kMinGifSide ? 1000 / videoWidth : r.Scale;
        const int32_t s2 = r.ScaledHeight < kMinGifSide ? 1000 / videoHeight : r.Scale;
        r.Scale = std::clamp(std::max(s1, s2), scaleMin, std::max(scaleMin, scaleMax));
    }
    // Too large for a GIF: the largest percentage at which both sides fit.
    if (ScaledSide(r.Scale, videoWidth) > kMaxGifSide || ScaledSide(r.Scale, videoHeight) > kMaxGifSide) {
        const int64_t fit =
            std::min(int64_t{kMaxGifSide} * 100 / videoWidth, int64_t{kMaxGifSide} * 100 / videoHeight);
        r.Scale = static_cast<int32_t>(std::min<int64_t>(r.Scale, fit));
    }
    r.ScaleChanged = r.Scale != scale;
    r.ScaledWidth = ScaledSide(r.Scale, videoWidth);
    r.ScaledHeight = ScaledSide(r.Scale, videoHeight);
    return r;
}

TGifWindow FitGifWindow(TGifWindow w, bool custom, bool stretch, int32_t g, int32_t h) {
    if (!custom)
        return {g, h, 0, 0};
    if (stretch) {
        w.X = w.Y = 0;
        w.Width = std::min(w.Width, g);
        w.Height = std::min(w.Height, h);
        return w;
    }
    const auto fit = [](int32_t& size, int32_t& offset, int32_t limit) {
        if (int64_t{size} + offset <= limit)
            return;
        if (limit > size) {
            offset = limit - size;
        } else {
            size = limit;
            offset = 0;
        }
    };
    fit(w.Width, w.X, g);
    fit(w.Height, w.Y, h);
    return w;
}

TGifWindow TGifWindowRequest::Fit(const TGifWindow& fields, bool custom, bool stretch, int32_t g, int32_t h) {
    bool edited = false;
    const auto take = [&edited](int32_t field, int32_t shown, int32_t& wanted) {
        if (field != shown) {
            wanted = field;
            edited = true;
        }
    };
    take(fields.Width, shown_.Width, wanted_.Width);
    take(fields.Height, shown_.Height, wanted_.Height);
    take(fields.X, shown_.X, wanted_.X);
    take(fields.Y, shown_.Y, wanted_.Y);
    const TGifWindow fitted = FitGifWindow(wanted_, custom, stretch, g, h);
    shown_ = fitted;
    // A change of the user's is kept as corrected, as the user sees it; so is the mode's.
    if (edited || !custom)
        wanted_ = fitted;
    else if (stretch)
        wanted_.X = wanted_.Y = 0;
    return fitted;
}

TGifSizeEnables GifSizeEnables(bool custom, bool stretch) {
    return {custom, custom, custom && !stretch};
}

int32_t ColorCountOfItem(int32_t itemIndex) {
    return int32_t{1} << std::clamp(itemIndex + 2, 2, 8);
}

} // namespace clipmint
