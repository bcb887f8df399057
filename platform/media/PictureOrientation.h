#pragma once
// How a decoded picture turns to show upright: a video's display matrix (as phones write it) asks
// for a quarter turn and/or a mirror image, and players show the picture so; the decoder delivers it
// that way too.
#include "platform/core/FrameBitmap.h"

#include <cstdint>

namespace clipmint {

// The upright picture U of a decoded picture S: with Transpose, first T(u, v) = S(v, u), else T = S;
// then MirrorX reverses T's columns and MirrorY its rows. The eight values are the quarter turns with
// and without a mirror image.
struct TPictureOrientation {
    bool Transpose = false;
    bool MirrorX = false;
    bool MirrorY = false;

    bool IsUpright() const { return !Transpose && !MirrorX && !MirrorY; }
    // Size of the upright picture of a width x height picture.
    int UprightWidth(int width, int height) const { return Transpose ? height : width; }
    int UprightHeight(int width, int height) const { return Transpose ? width : height; }
};

// The orientation a display matrix asks for (nine 32-bit values, FFmpeg's layout: the first two rows
// 16.16 fixed point). A matrix that is no quarter turn or mirror image (a free angle, a degenerate
// one) leaves pictures as they are.
TPictureOrientation OrientationOfDisplayMatrix(const int32_t matrix[9]);

// Writes the upright picture of source into target (sized here, its storage reused when it fits).
void Reorient(const TFrameBitmap& source, TPictureOrientation orientation, TFrameBitmap& target);

} // namespace clipmint
