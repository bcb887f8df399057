#include "platform/views/LayeredView.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace clipmint {

namespace {

constexpr int kChessCell = 8;
constexpr int kMargin = 4;

void PaintChessboard(QPainter& p, const QRect& r) {
    p.fillRect(r, QColor(255, 255, 255));
    for (int y = r.top(); y <= r.bottom(); y += kChessCell)
        for (int x = r.left() + (((y - r.top()) / kChessCell) % 2) * kChessCell; x <= r.right();
             x += 2 * kChessCell)
            p.fillRect(QRect(x, y, kChessCell, kChessCell).intersected(r), QColor(204, 204, 204));
}

// The tick spacing, in content pixels, that keeps ticks at least 5 view pixels apart.
int TickStep(double zoom) {
    for (int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000})
        if (step * zoom >= 5)
            return step;
    return 10000;
}

} // namespace

QImage ToArgbImage(const TImageBitmap& b) {
    QImage img(b.Width(), b.Height(), QImage::Format_ARGB32);
    const bool alpha = b.HasAlphaChannel();
    for (int y = 0; y < b.Height(); ++y) {
        auto* d = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uint8_t* a = alpha ? b.AlphaScanLine(y) : nullptr;
        for (int x = 0; x < b.Width(); ++x) {
            const TBGR c = b.Pixel(x, y);
            d[x] = qRgba(c.r, c.g, c.b, a ? a[x] : 255);
        }
    }
    return img;
}

void FromQImage(const QImage& image, TImageBitmap& bitmap, bool keepAlpha) {
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    bitmap.Allocate(src.width(), src.height(), TIEPixelFormat::ie24RGB);
    const bool alpha = keepAlpha && image.hasAlphaChannel();
    if (alpha)
        bitmap.EnsureAlphaChannel();
    for (int y = 0; y < src.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uint8_t* d = bitmap.ScanLine(y);
        for (int x = 0; x < src.width(); ++x, d += 3) {
            d[0] = static_cast<uint8_t>(qBlue(s[x]));
            d[1] = static_cast<uint8_t>(qGreen(s[x]));
            d[2] = static_cast<uint8_t>(qRed(s[x]));
            if (alpha)
                bitmap.AlphaScanLine(y)[x] = static_cast<uint8_t>(qAlpha(s[x]));
        }
    }
}

TLayeredView::TLayeredView(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAutoFillBackground(false);
    layers_.push_back(std::make_unique<TImageLayer>());
    ClearView();
}

int TLayeredView::AddEmptyLayer() {
    auto layer = std::make_unique<TImageLayer>();
    const TImageLayer& base = LayerAt(0);
    layer->Bitmap.Allocate(std::max(1, base.Width()), std::max(1, base.Height()), TIEPixelFormat::ie24RGB);
    layer->Bitmap.EnsureAlphaChannel();
    for (int y = 0; y < layer->Height(); ++y)
        std::fill_n(layer->Bitmap.AlphaScanLine(y), layer->Width(), uint8_t{0});
    layers_.push_back(std::move(layer));
    Refresh();
    return LayerCount() - 1;
}

int TLayeredView::AddBitmapLayer(const TImageBitmap& bitmap) {
    auto layer = std::make_unique<TImageLayer>();
    layer->Bitmap.Assign(bitmap);
    layers_.push_back(std::move(layer));
    Refresh();
    return LayerCount() - 1;
}

void TLayeredView::RemoveUpperLayers() {
    layers_.resize(1);
    current_ = 0;
    Refresh();
}

void TLayeredView::SetCurrentLayer(int i) {
    if (i >= 0 && i < LayerCount())
        current_ = i;
}

void TLayeredView::ClearView() {
    RemoveUpperLayers();
    TImageLayer& base = LayerAt(0);
    base.Bitmap.Allocate(1, 1, TIEPixelFormat::ie24RGB);
    base.Bitmap.SetPixel(0, 0,
                         TBGR{static_cast<uint8_t>(background_.blue()),
                              static_cast<uint8_t>(background_.green()),
                              static_cast<uint8_t>(background_.red())});
    base.PosX = base.PosY = 0;
    base.Transparency = 255;
    base.Visible = true;
    Refresh();
}

void TLayeredView::SetBackgroundColor(const QColor& c) {
    background_ = c;
    Refresh();
}

void TLayeredView::SetShowRulers(bool on) {
    rulers_ = on;
    Refresh();
}

double TLayeredView::Zoom() const {
    return autoFit_ ? std::min(1.0, FitZoom()) : zoom_;
}

void TLayeredView::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.01, 50.0);
    autoFit_ = false;
    Refresh();
}

void TLayeredView::SetAutoFit(bool on) {
    autoFit_ = on;
    Refresh();
}

double TLayeredView::FitZoom() const {
    const QRect area = ViewArea();
    const TImageLayer& base = LayerAt(0);
    if (base.Width() <= 0 || base.Height() <= 0 || area.isEmpty())
        return 1.0;
    if (base.Width() <= area.width() && base.Height() <= area.height())
        return 1.0;
    return std::min(double(area.width()) / base.Width(), double(area.height()) / base.Height());
}

void TLayeredView::UnlockUpdate() {
    if (locks_ > 0 && --locks_ == 0)
        Refresh();
}

void TLayeredView::Refresh() {
    if (locks_ == 0)
        update();
}

QRect TLayeredView::ViewArea() const {
    const int r = rulers_ ? kRulerSize : 0;
    return QRect(r + kMargin, r + kMargin, std::max(0, width() - r - 2 * kMargin),
                 std::max(0, height() - r - 2 * kMargin));
}

QRectF TLayeredView::ContentRect() const {
    const QRect area = ViewArea();
    const double z = Zoom();
    const TImageLayer& base = LayerAt(0);
    const double w = base.Width() * z;
    const double h = base.Height() * z;
    // Centred when smaller than the view, else from the top-left corner.
    const double x = area.left() + std::max(0.0, (area.width() - w) / 2);
    const double y = area.top() + std::max(0.0, (area.height() - h) / 2);
    return QRectF(std::round(x), std::round(y), w, h);
}

QPointF TLayeredView::ViewToContent(QPointF p) const {
    const QRectF r = ContentRect();
    return (p - r.topLeft()) / Zoom();
}

QPointF TLayeredView::ContentToView(QPointF p) const {
    return ContentRect().topLeft() + p * Zoom();
}

QImage TLayeredView::ComposeLayers(bool chessboard) const {
    const TImageLayer& base = LayerAt(0);
    QImage out(std::max(1, base.Width()), std::max(1, base.Height()), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    if (chessboard)
        PaintChessboard(p, out.rect());
    for (const auto& layer : layers_) {
        if (!layer->Visible || layer->Bitmap.IsEmpty())
            continue;
        p.setOpacity(std::clamp(layer->Transparency, 0, 255) / 255.0);
        p.drawImage(QPoint(layer->PosX - base.PosX, layer->PosY - base.PosY), ToArgbImage(layer->Bitmap));
    }
    return out;
}

void TLayeredView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRectF target = ContentRect();
    const QImage composed = ComposeLayers(true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, Zoom() < 1.0);
    p.drawImage(target, composed);
    p.save();
    p.setClipRect(ViewArea());
    p.translate(target.topLeft());
    p.scale(Zoom(), Zoom());
    PaintOverlay(p);
    p.restore();
    if (rulers_)
        PaintRulers(p);
}

void TLayeredView::PaintRulers(QPainter& p) const {
    const QRectF content = ContentRect();
    const double z = Zoom();
    const int step = TickStep(z);
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.fillRect(QRect(0, 0, width(), kRulerSize), QColor(240, 240, 240));
    p.fillRect(QRect(0, 0, kRulerSize, height()), QColor(240, 240, 240));
    p.setPen(QColor(120, 120, 120));
    p.drawLine(0, kRulerSize - 1, width(), kRulerSize - 1);
    p.drawLine(kRulerSize - 1, 0, kRulerSize - 1, height());
    const int labelEvery = step * 10;
    // Horizontal ruler.
    const int firstX = static_cast<int>(std::floor(-(content.left() - kRulerSize) / z / step)) * step;
    for (int v = firstX;; v += step) {
        const double x = content.left() + v * z;
        if (x > width())
            break;
        if (x < kRulerSize)
            continue;
        const bool major = v % labelEvery == 0;
        const bool mid = !major && v % (step * 5) == 0;
        const int len = major ? 10 : (mid ? 6 : 3);
        p.drawLine(QPointF(x, kRulerSize - len), QPointF(x, kRulerSize - 1));
        if (major)
            p.drawText(QPointF(x + 2, 9), QString::number(v));
    }
    // Vertical ruler.
    const int firstY = static_cast<int>(std::floor(-(content.top() - kRulerSize) / z / step)) * step;
    for (int v = firstY;; v += step) {
        const double y = content.top() + v * z;
        if (y > height())
            break;
        if (y < kRulerSize)
            continue;
        const bool major = v % labelEvery == 0;
        const bool mid = !major && v % (step * 5) == 0;
        const int len = major ? 10 : (mid ? 6 : 3);
        p.drawLine(QPointF(kRulerSize - len, y), QPointF(kRulerSize - 1, y));
        if (major) {
            p.save();
            p.translate(9, y + 2);
            p.rotate(90);
            p.drawText(QPointF(0, 0), QString::number(v));
            p.restore();
        }
    }
    p.fillRect(QRect(0, 0, kRulerSize, kRulerSize), QColor(240, 240, 240));
}

void TLayeredView::wheelEvent(QWheelEvent* e) {
    e->accept(); // the wheel does nothing here
}

} // namespace clipmint
