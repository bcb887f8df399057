#pragma once
// TLayeredView: an image view of stacked layers (layer 0 the background, the others over it at their
// positions, each with its own transparency), drawn over a chessboard where they let it through, with
// rulers along both axes and a zoom. Content larger than the view scrolls with scroll bars; the mouse
// wheel does nothing. A paint samples only the pixels the view shows, at its zoom, into a picture
// that is kept until a layer, the zoom or the scroll position changes.
#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/ImageBitmap.h"

class QScrollBar;

namespace clipmint {

class TImageLayer {
  public:
    TImageBitmap Bitmap;
    int PosX = 0;
    int PosY = 0;
    int Transparency = 255; // 0 invisible .. 255 opaque
    bool Visible = true;
    bool DrawOuter = false; // a frame is drawn around the layer
    int Width() const { return Bitmap.Width(); }
    int Height() const { return Bitmap.Height(); }
};

// A new picture; raises EOutOfMemory when its pixels cannot be had, so that nothing writes through the
// null scan lines of a picture that failed to allocate.
QImage NewImage(QSize size, QImage::Format format);

// The bitmap as a 32-bit picture with its alpha plane (opaque without one).
QImage ToArgbImage(const TImageBitmap& bitmap);
// The picture as a 24-bit bitmap, with an alpha plane when keepAlpha and the picture has one.
void FromQImage(const QImage& image, TImageBitmap& bitmap, bool keepAlpha);

class TLayeredView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRulerSize = 18;

    explicit TLayeredView(QWidget* parent, const QString& name = {});

    int LayerCount() const { return static_cast<int>(layers_.size()); }
    TImageLayer& LayerAt(int i) { return *layers_.at(static_cast<size_t>(i)); }
    const TImageLayer& LayerAt(int i) const { return *layers_.at(static_cast<size_t>(i)); }
    // Appends a fully transparent layer the size of the background; returns its index.
    int AddEmptyLayer();
    // Appends a layer holding a copy of the bitmap at (0, 0); returns its index.
    int AddBitmapLayer(const TImageBitmap& bitmap);
    // Removes every layer above layer 0.
    void RemoveUpperLayers();
    int CurrentLayer() const { return current_; }
    void SetCurrentLayer(int i);
    TImageBitmap& CurrentLayerBitmap() { return LayerAt(current_).Bitmap; }
    // Back to one layer: a 1 x 1 picture of the background colour at (0, 0), opaque.
    void ClearView();

    QColor BackgroundColor() const { return background_; }
    void SetBackgroundColor(const QColor& c);
    bool ShowRulers() const { return rulers_; }
    void SetShowRulers(bool on);

    // The zoom as a factor (1 is 100 %). With AutoFit on, the view shrinks the content to fit and
    // never enlarges it.
    double Zoom() const;
    void SetZoom(double zoom);
    void SetAutoFit(bool on);
    // The zoom at which the content (layer 0) fits the view: 1 when it fits already.
    double FitZoom() const;

    // Holds repainting back until the matching UnlockUpdate, which repaints.
    void LockUpdate() { ++locks_; }
    void UnlockUpdate();
    // Repaints (unless held back); layers may have changed.
    void Refresh();

    // Off (the default): the content is layer 0, and what other layers hold outside it is not shown.
    // On: the content covers every visible layer as well.
    void SetContentCoversLayers(bool on);
    // The content's rectangle in layer 0's pixels.
    QRect ContentExtent() const;

    // The content composed at 100 %, over the chessboard.
    QImage ComposeLayers(bool chessboard) const;
    // Where a point of the widget lies in layer 0's pixels, and back.
    QPointF ViewToContent(QPointF p) const;
    QPointF ContentToView(QPointF p) const;
    // The widget rectangle the content occupies.
    QRectF ContentRect() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    // Painted over the layers in content coordinates (the vector view's objects).
    virtual void PaintOverlay(QPainter&) const {}
    QRect ViewArea() const;

  private:
    void PaintView(QPainter& p);
    struct TScrollNeed {
        bool Horizontal = false;
        bool Vertical = false;
    };
    // The area inside the rulers and margins when no scroll bar is shown.
    QRect FullArea() const;
    TScrollNeed ScrollNeed() const;
    void UpdateScrollBars();
    // The content's pixels over the view rectangle `part`, the content placed at `origin` (the view
    // point of the extent's top-left corner) and zoomed.
    QImage ComposeArea(QRect part, QPointF origin, double zoom, bool chessboard) const;
    uint64_t LayersSignature() const;
    void PaintOuterFrames(QPainter& p) const;
    void PaintRulers(QPainter& p) const;

    std::vector<std::unique_ptr<TImageLayer>> layers_;
    int current_ = 0;
    QColor background_ = Qt::white;
    bool rulers_ = true;
    bool autoFit_ = false;
    double zoom_ = 1.0;
    int locks_ = 0;
    bool coversLayers_ = false;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    // The last composed view pixels and what they were composed for.
    struct TComposed {
        QImage Image;
        QRect Part;
        QPointF Origin;
        double Zoom = 0;
        uint64_t Signature = 0;
        bool Valid = false;
    };
    mutable TComposed composed_;
};

} // namespace clipmint
