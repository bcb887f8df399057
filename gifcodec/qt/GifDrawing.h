#pragma once
// Drawing a TGIFImage onto a QImage: statically (one frame, scaled or tiled, transparent or not) or
// animated by painters, whose latest picture the image keeps in its image bitmap. The image's
// drawing state (painters, active painter, image bitmap) is installed on the image the first time it
// is drawn; the image reaches it through TGIFImageDrawing when it changes.
//
// Canvases are shared pictures: a painter that goes on playing after the call that started it
// holds its canvas weakly and ends when the caller lets the canvas go.
#include <QImage>
#include <exception>
#include <memory>
#include <vector>

#include "gifcodec/GifImage.h"

namespace clipmint {

class TGIFPainter;

class TGIFDrawingState final : public TGIFImageDrawing {
  public:
    TGIFDrawingState() = default;
    ~TGIFDrawingState() override;

    void StopPainters() override;
    void DropImageBitmap() override;
    bool HasImageBitmap() const override { return ImageBitmap != nullptr; }
    void DetachPainters() override;
    // Raises, once, an error that ended a threaded painter.
    void RaiseKeptError();
    // Lives as long as the drawing state, that is as long as the image: code that ran something
    // which may have freed the image (a handler, the event loop) looks at it before going on.
    std::weak_ptr<const void> LifeToken() const { return life_; }

    // Every painter of the image; a painter leaves the list when it ends.
    std::vector<std::shared_ptr<TGIFPainter>> Painters;
    // The painter the draw operation started; empty once it ended.
    std::weak_ptr<TGIFPainter> ActivePainter;
    std::shared_ptr<QImage> ImageBitmap;
    bool DrawBusy = false;
    std::exception_ptr KeptError;

  private:
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// The image's drawing state, installed on first use.
TGIFDrawingState& DrawingStateOf(TGIFImage& image);
// True when the picture is the image's own bitmap.
bool IsImageBitmap(TGIFImage& image, const QImage* picture);

// Draws the image into the rectangle of the canvas by its DrawFlags (see the .cpp for the rules).
// Nothing for a null canvas. A threaded animated draw raises GIFException (gifmsg::sNoApplication) off
// the application object's thread before it looks at the image's drawing state.
void Draw(TGIFImage& image, const std::shared_ptr<QImage>& canvas, const TRect& rect);
// The bitmap into the rectangle: stretched, or with dfTile repeated every image width and height.
void DrawTiled(TGIFImage& image, QImage& canvas, const TRect& rect, const QImage& bitmap);
// A painter for the canvas: a threaded one is returned for the caller to start (StartPlayback); a
// synchronous one plays at once to its end and nothing is returned (its error is raised here).
// Nothing too for an empty image or rectangle, or a canvas that is gone.
std::weak_ptr<TGIFPainter> StartPainter(TGIFImage& image, const std::weak_ptr<QImage>& canvas, uint16_t flags,
                                        const TRect& rect);
// The picture of the whole image: the image bitmap, made from frame 0 when missing; nullptr for an
// empty image.
QImage* CurrentBitmap(TGIFImage& image);
// The image bitmap, a new black one of the screen's size when missing.
const std::shared_ptr<QImage>& NewImageBitmap(TGIFImage& image);

} // namespace clipmint
