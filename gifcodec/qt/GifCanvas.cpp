/*
 * Converts between the codec's bitmaps and QImages and paints one GIF frame onto a QImage canvas.
 * Every picture that Qt should have allocated passes through CheckedQImage, so a failed allocation
 * becomes EOutOfMemory rather than a null image that is drawn silently. PaintFrame picks the
 * target rectangle and calls PaintFrameStretched, which renders the frame, turns it into a 32-bit
 * picture and draws it once or at each tile origin. The frame is drawn masked when a transparency
 * mask is available, and otherwise opaque.
 */
#include "gifcodec/qt/GifCanvas.h"

#include <QPainter>

#include "gifcodec/GifError.h"
#include "gifcodec/GifImage.h"
#include "platform/core/Exceptions.h"

namespace clipmint {

QImage CheckedQImage(QImage image, int width, int height) {
    // A null result for a picture with positive width and height means its pixels could not be
    // had; a null picture with no area is the expected empty result.
    if (image.isNull() && width > 0 && height > 0)
        throw EOutOfMemory(gifmsg::sOutOfResources);
    return image;
}

QImage NewQImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0)
        return QImage();
    return CheckedQImage(QImage(width, height, format), width, height);
}

QImage BitmapToQImage(const TBitmap& bitmap) {
    QImage out = NewQImage(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    if (bitmap.PixelFormat() == TPixelFormat::pf8bit) {
        // The table has all 256 entries, so any index byte is covered; palette slots past the
        // palette's size show as black.
        QRgb table[256];
        const TPalette& palette = bitmap.Palette();
        for (size_t i = 0; i < 256; ++i)
            table[i] = i < palette.size() ? qRgb(palette[i].peRed, palette[i].peGreen, palette[i].peBlue)
                                          : qRgb(0, 0, 0);
        for (int y = 0; y < bitmap.Height(); ++y) {
            const uint8_t* src = bitmap.ScanLine(y);
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < bitmap.Width(); ++x)
                dst[x] = table[src[x]];
        }
        return out;
    }
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Pixel(x, y);
            dst[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    }
    return out;
}

TBitmap QImageToBitmap(const QImage& image) {
    const QImage rgb =
        CheckedQImage(image.convertToFormat(QImage::Format_RGB32), image.width(), image.height());
    // Pixels are stored blue, green, red, three bytes each: pixel x = 2 fills bytes 6, 7 and 8 of
    // its row.
    TBitmap out(rgb.width(), rgb.height(), TPixelFormat::pf24bit);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uint8_t* dst = out.ScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            dst[3 * x] = static_cast<uint8_t>(qBlue(src[x]));
            dst[3 * x + 1] = static_cast<uint8_t>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<uint8_t>(qRed(src[x]));
        }
    }
    return out;
}

void MaskedStretchBlt(QImage& target, const QRect& targetRect, const QImage& source, const TFrameMask& mask) {
    QImage masked =
        CheckedQImage(source.convertToFormat(QImage::Format_ARGB32), source.width(), source.height());
    // Only the part that both the picture and the mask cover is examined; pixels outside the mask
    // stay opaque.
    const int w = std::min(masked.width(), mask.Width), h = std::min(masked.height(), mask.Height);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (mask.IsTransparent(x, y))
                row[x] = 0;
    }
    QPainter p(&target);
    p.drawImage(targetRect, masked);
}

namespace {

void DrawOpaque(QImage& canvas, const QRect& targetRect, const QImage& source) {
    QPainter p(&canvas);
    // Source mode copies the pixels as they are, replacing what the canvas held, alpha included.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(targetRect, source);
}

} // namespace

void PaintFrameStretched(TGIFSubImage& frame, QImage& canvas, const TRect& rect, bool transparent,
                         bool tile) {
    const bool masked = transparent && frame.HasTransparency() && frame.MaskAvailable();
    const TBitmap* rendered = frame.RenderedFrame();
    if (!rendered)
        return;
    const QImage source = BitmapToQImage(*rendered);
    auto draw = [&](const QRect& r) {
        if (masked)
            MaskedStretchBlt(canvas, r, source, *frame.TransparencyMask());
        else
            DrawOpaque(canvas, r, source);
    };
    if (!tile) {
        draw(ToQRect(rect));
        return;
    }
    const TGIFImage* image = frame.OwnerImage();
    // Tiles repeat every image width and height when the frame belongs to an image, and every
    // frame size otherwise; each tile is drawn at the frame's own unscaled size.
    const int stepX = image ? image->Width() : frame.FrameWidth();
    const int stepY = image ? image->Height() : frame.FrameHeight();
    for (const TTilePos& at : TileOrigins(rect, frame.FrameLeft(), frame.FrameTop(), stepX, stepY))
        draw(QRect(at.X, at.Y, frame.FrameWidth(), frame.FrameHeight()));
}

void PaintFrame(TGIFSubImage& frame, QImage& canvas, const TRect& rect, bool transparent, bool tile) {
    // Tiled drawing takes the rectangle as it is, while scaled drawing first maps it to where the
    // frame lies.
    PaintFrameStretched(frame, canvas, tile ? rect : frame.ScaleFrameRect(rect), transparent, tile);
}

} // namespace clipmint
