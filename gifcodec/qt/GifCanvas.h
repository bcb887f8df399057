#pragma once
// Drawing frames onto QImages: the rendered bitmap as a 32-bit picture, the transparency mask applied
// as a mask (the target shows through where a mask bit is 1), scaled and tiled drawing.
#include <QColor>
#include <QImage>
#include <QRect>

#include "gifcodec/GifFrame.h"
#include "platform/core/Bitmap.h"

namespace clipmint {

inline QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
inline QColor ToQColor(TColor c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A new picture of the size and format; EOutOfMemory ("Out of system resources") when its pixels
// cannot be had. A picture with no area is made as an empty one.
QImage NewQImage(int width, int height, QImage::Format format);
// Raises EOutOfMemory when a picture operation that should have given pixels gave none.
QImage CheckedQImage(QImage image, int width, int height);

// An opaque 32-bit picture of a bitmap, its indexed pixels through its palette.
QImage BitmapToQImage(const TBitmap& bitmap);
// A 24-bit bitmap of a picture (alpha dropped).
TBitmap QImageToBitmap(const QImage& image);

// Draws the source into the target rectangle, scaled, where the mask bit is 0 and leaves the target
// as it is where the bit is 1. The mask has the source's size.
void MaskedStretchBlt(QImage& target, const QRect& targetRect, const QImage& source, const TFrameMask& mask);

// The frame into the rectangle: scaled to where the frame lies on the screen mapped onto it, or
// tiled unscaled at the frame's place every image width and height.
void PaintFrame(TGIFSubImage& frame, QImage& canvas, const TRect& rect, bool transparent, bool tile);
// The frame scaled to the whole rectangle, or tiled as PaintFrame does.
void PaintFrameStretched(TGIFSubImage& frame, QImage& canvas, const TRect& rect, bool transparent, bool tile);

} // namespace clipmint
