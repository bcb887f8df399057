#pragma once
// Drawing a TGIFImage onto a QImage: statically (one frame, scaled or tiled, transparent or not) or
// animated by painters, whose latest picture the image keeps in its image bitmap. The image's
// drawing state (painter list, active painter, image bitmap) is installed on the image the first
// time it is drawn; the image reaches it through TGIFImageDrawing when it changes.
#include <QImage>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "gifcodec/GifImage.h"

namespace clipmint {

class TGIFPainter;

class TGIFDrawingState final : public TGIFImageDrawing {
  public:
    explicit TGIFDrawingState(TGIFImage& image) : image_(image) {}
    ~TGIFDrawingState() override;

    void StopPainters() override;
    void DropImageBitmap() override;
    bool HasImageBitmap() const override { return ImageBitmap != nullptr; }
    void DetachPainters() override;
    // Stops the painter the draw started and waits for it (when threaded), then drops the picture.
    void StopActivePainter();
    // Raises, once, an error that ended a threaded painter.
    void RaiseKeptError();

    // The painter list's lock, which the thread that holds it may take again.
    std::recursive_mutex PainterLock;
    std::vector<TGIFPainter*> Painters;
    TGIFPainter* ActivePainter = nullptr;
    std::unique_ptr<QImage> ImageBitmap;
    bool DrawBusy = false;
    std::exception_ptr KeptError;

  private:
    TGIFImage& image_;
};

// The image's drawing state, installed on first use.
TGIFDrawingState& DrawingStateOf(TGIFImage& image);

// Draws the image into the rectangle of the canvas by its DrawFlags (see the .cpp for the rules).
void Draw(TGIFImage& image, QImage& canvas, const TRect& rect);
// The bitmap into the rectangle: stretched, or with dfTile repeated every image width and height.
void DrawTiled(TGIFImage& image, QImage& canvas, const TRect& rect, const QImage& bitmap);
// A painter for the canvas: a threaded one is returned for the caller to start; a synchronous one
// plays at once to its end and nullptr is returned. nullptr too for an empty image or rectangle.
TGIFPainter* StartPainter(TGIFImage& image, TGIFPainter** reference, QImage* canvas, uint16_t flags,
                          const TRect& rect);
// The picture of the whole image: the image bitmap, made from frame 0 when missing; nullptr for an
// empty image.
QImage* CurrentBitmap(TGIFImage& image);
// The image bitmap, a new black one of the screen's size when missing.
QImage& NewImageBitmap(TGIFImage& image);

} // namespace clipmint
