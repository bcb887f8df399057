/*
 * Fits the source's aspect ratio into dest by keeping dest's full extent on one axis and moving
 * the two edges of the other axis inward by the same rounded amount. The moved edges are clamped
 * back into the int32 range.
 */
#include "platform/core/Geometry.h"

#include "platform/core/Numeric.h"

#include <algorithm>
#include <limits>

namespace clipmint {

namespace {
// The sum of an int32 edge and an int64 offset can leave the int32 range, so it is clamped rather
// than cast.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
} // namespace

TRect FitRect(const TRect& source, const TRect& dest) {
    const int64_t sw = source.Width(), sh = source.Height(), dw = dest.Width(), dh = dest.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return dest;
    const double rx = static_cast<double>(sw) / static_cast<double>(dw);
    const double ry = static_cast<double>(sh) / static_cast<double>(dh);
    // A relatively wider source keeps dest's width and narrows the height. For example, with
    // source 200x100 and dest 100x100, rx is 2 and ry is 1, so k = Round((100 - 100/2) / 2) = 25,
    // and Top and Bottom each move in by 25.
    if (rx >= ry) {
        const int64_t k = Round((static_cast<double>(dh) - static_cast<double>(sh) / rx) / 2);
        return {dest.Left, Clamp32(dest.Top + k), dest.Right, Clamp32(dest.Bottom - k)};
    }
    const int64_t k = Round((static_cast<double>(dw) - static_cast<double>(sw) / ry) / 2);
    return {Clamp32(dest.Left + k), dest.Top, Clamp32(dest.Right - k), dest.Bottom};
}

} // namespace clipmint
