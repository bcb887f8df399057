#pragma once
// Rectangles as the windowing system gives them (Right and Bottom exclusive) and fitting a picture
// into a panel.
#include <cstdint>

namespace clipmint {

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int64_t Width() const { return int64_t{Right} - Left; }
    int64_t Height() const { return int64_t{Bottom} - Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// The largest rectangle of the source's aspect ratio centred in dest, touching two opposite sides of
// it. When either rectangle has no area there is no ratio to keep, and the result is dest itself.
TRect FitRect(const TRect& source, const TRect& dest);

} // namespace clipmint
