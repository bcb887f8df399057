/*
 * Turns a stack of layers into a widget picture. PaintView works out the view area (what FullArea
 * leaves once ScrollNeed's bars are taken), where the content lies in it and which part of it
 * shows, then has ComposeArea build that part only. ComposeArea places each layer at the zoom,
 * skips a layer hidden under an opaque one, samples its pixels through SampleIndexes and
 * SampleBitmap and paints them with the layer's opacity over a chessboard. The result is cached in
 * composed_ and reused while the part, origin, zoom and LayersSignature stay the same; Refresh
 * drops the cache, resizes the scroll bars and repaints unless LockUpdate holds it back.
 */
#include "platform/views/LayeredView.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/views/Chessboard.h"

namespace clipmint {

namespace {

// Blank view pixels between the rulers (or the widget's edge) and the content area, on every side.
constexpr int kMargin = 4;
constexpr int kScrollStep = 16;
// Below 100 % a view pixel averages up to this many samples each way of what it covers.
constexpr int kMaxSamples = 4;

// The tick spacing, in content pixels, that keeps ticks at least 5 view pixels apart.
int TickStep(double zoom) {
    // At zoom 0.3, step 10 gives 3 view pixels and 20 gives 6, so the step is 20.
    for (int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000})
        if (step * zoom >= 5)
            return step;
    // Reached only below zoom 0.001, where even these ticks may lie closer than 5 view pixels.
    return 10000;
}

// The view pixels a run of content pixels takes at the zoom.
int ViewPixels(int contentPixels, double zoom) {
    // Rounded to the nearest pixel but never below 1: 3 content pixels at zoom 0.1 give
    // lround(0.3) = 0, so 1.
    return std::max(1, static_cast<int>(std::lround(contentPixels * zoom)));
}

// For each view pixel from first (count of them), the k source indexes it samples: the source pixel
// under each sample point, source pixel i covering the view from origin + i * zoom; held to 0..size-1.
std::vector<int> SampleIndexes(int first, int count, int k, double origin, double zoom, int size) {
    // Entry i * k + s holds sample s of view pixel first + i, so a pixel's samples lie together.
    std::vector<int> out(static_cast<size_t>(count) * static_cast<size_t>(k));
    for (int i = 0; i < count; ++i)
        for (int s = 0; s < k; ++s) {
            // Samples sit at (s + 0.5) / k across the view pixel; with k = 2, zoom 0.5 and origin
            // 0, view pixel 0 samples at 0.5 and 1.5, that is source pixels 0 and 1.
            const double at = (first + i + (s + 0.5) / k - origin) / zoom;
            // A sample that falls just outside the layer, where Shown was rounded outwards, takes
            // the border pixel.
            out[static_cast<size_t>(i) * k + s] = std::clamp(static_cast<int>(std::floor(at)), 0, size - 1);
        }
    return out;
}

// The bitmap's pixels at the sample indexes, k x k samples averaged per pixel, premultiplied.
QImage SampleBitmap(const TImageBitmap& b, const std::vector<int>& cols, const std::vector<int>& rows,
                    int k) {
    // Both index lists hold k entries a pixel, so the picture is one pixel per view pixel.
    const int w = static_cast<int>(cols.size()) / k;
    const int h = static_cast<int>(rows.size()) / k;
    QImage out = NewImage(QSize(w, h), QImage::Format_ARGB32_Premultiplied);
    // A paletted bitmap holds one palette index byte per pixel; the others hold bpp bytes per
    // pixel, of which the first three are read.
    const bool paletted = b.PixelFormat() == TIEPixelFormat::ie8p;
    const int bpp = BytesPerPixel(b.PixelFormat());
    const auto& palette = b.Palette();
    const bool alpha = b.HasAlphaChannel();
    const int n = k * k;
    // The k source rows of an output row are looked up once per row rather than once per pixel.
    std::vector<const uint8_t*> lines(static_cast<size_t>(k));
    std::vector<const uint8_t*> alphas(static_cast<size_t>(k), nullptr);
    for (int y = 0; y < h; ++y) {
        for (int s = 0; s < k; ++s) {
            const int row = rows[static_cast<size_t>(y) * k + s];
            lines[static_cast<size_t>(s)] = b.ScanLine(row);
            if (alpha)
                alphas[static_cast<size_t>(s)] = b.AlphaScanLine(row);
        }
        auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            uint32_t sa = 0, sr = 0, sg = 0, sb = 0;
            TBGR c;
            int a = 255;
            for (int sy = 0; sy < k; ++sy)
                for (int sx = 0; sx < k; ++sx) {
                    const int col = cols[static_cast<size_t>(x) * k + sx];
                    const uint8_t* line = lines[static_cast<size_t>(sy)];
                    if (paletted) {
                        c = palette[line[col]];
                    } else {
                        const uint8_t* q = line + static_cast<size_t>(col) * bpp;
                        c = TBGR{q[0], q[1], q[2]};
                    }
                    // Each colour is weighted by its alpha, so a transparent sample adds nothing
                    // to the colour and the average comes out premultiplied: with n = 4, two
                    // opaque red samples and two transparent ones give sr = 130050, red (130050 +
                    // 510) / 1020 = 128 and alpha (510 + 2) / 4 = 128.
                    a = alpha ? alphas[static_cast<size_t>(sy)][col] : 255;
                    sa += a;
                    sr += uint32_t(c.r) * a;
                    sg += uint32_t(c.g) * a;
                    sb += uint32_t(c.b) * a;
                }
            // With one sample, c and a still hold it in straight alpha, so it is premultiplied
            // here.
            if (n == 1) {
                d[x] = qPremultiply(qRgba(c.r, c.g, c.b, a));
            } else {
                // Adding half the divisor rounds to the nearest value instead of down.
                const uint32_t div = 255u * n;
                d[x] = qRgba(static_cast<int>((sr + div / 2) / div), static_cast<int>((sg + div / 2) / div),
                             static_cast<int>((sb + div / 2) / div), static_cast<int>((sa + n / 2) / n));
            }
        }
    }
    return out;
}

// Each step depends on the hash so far, so the order in which values are mixed counts.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

} // namespace

// A null picture with a positive size means its pixels could not be allocated; a zero or negative
// size gives a null picture and no error.
QImage NewImage(QSize size, QImage::Format format) {
    QImage img(size, format);
    if (img.isNull() && size.width() > 0 && size.height() > 0)
        throw EOutOfMemory("Not enough memory for a picture of " + std::to_string(size.width()) + " x " +
                           std::to_string(size.height()) + " pixels");
    return img;
}

// Straight, not premultiplied, alpha; pixels are read one at a time through Pixel.
QImage ToArgbImage(const TImageBitmap& b) {
    QImage img = NewImage(QSize(b.Width(), b.Height()), QImage::Format_ARGB32);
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
    // Converting first gives one QRgb per pixel whatever the picture's format; a null result from
    // a non-null picture means the copy could not be allocated.
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    if (src.isNull() && !image.isNull())
        throw EOutOfMemory("Not enough memory for a picture of " + std::to_string(image.width()) + " x " +
                           std::to_string(image.height()) + " pixels");
    bitmap.Allocate(src.width(), src.height(), TIEPixelFormat::ie24RGB);
    // Without keepAlpha, or for a picture with no alpha channel, the bitmap gets no alpha plane
    // and the alpha is dropped.
    const bool alpha = keepAlpha && image.hasAlphaChannel();
    if (alpha)
        bitmap.EnsureAlphaChannel();
    for (int y = 0; y < src.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uint8_t* d = bitmap.ScanLine(y);
        // Three bytes a pixel in the 24-bit bitmap, written blue, green, red.
        for (int x = 0; x < src.width(); ++x, d += 3) {
            d[0] = static_cast<uint8_t>(qBlue(s[x]));
            d[1] = static_cast<uint8_t>(qGreen(s[x]));
            d[2] = static_cast<uint8_t>(qRed(s[x]));
            if (alpha)
                bitmap.AlphaScanLine(y)[x] = static_cast<uint8_t>(qAlpha(s[x]));
        }
    }
}

// Layer 0 and both scroll bars must exist before ClearView, since it reads LayerAt(0) and its
// Refresh sizes the bars.
TLayeredView::TLayeredView(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAutoFillBackground(false);
    layers_.push_back(std::make_unique<TImageLayer>());
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {hbar_, vbar_}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus); // the keys stay with the view
        bar->setSingleStep(kScrollStep);
        // A scroll moves the content's origin, so the next paint composes a new part.
        connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    ClearView();
}

// The layer is at least 1 x 1 even over an empty background, and the current layer does not
// change.
int TLayeredView::AddEmptyLayer() {
    auto layer = std::make_unique<TImageLayer>();
    const TImageLayer& base = LayerAt(0);
    layer->Bitmap.Allocate(std::max(1, base.Width()), std::max(1, base.Height()), TIEPixelFormat::ie24RGB);
    layer->Bitmap.EnsureAlphaChannel();
    // Zeroed alpha makes every pixel fully transparent.
    for (int y = 0; y < layer->Height(); ++y)
        std::fill_n(layer->Bitmap.AlphaScanLine(y), layer->Width(), uint8_t{0});
    layers_.push_back(std::move(layer));
    Refresh();
    return LayerCount() - 1;
}

// The new layer keeps TImageLayer's defaults: at (0, 0), visible and opaque.
int TLayeredView::AddBitmapLayer(const TImageBitmap& bitmap) {
    auto layer = std::make_unique<TImageLayer>();
    layer->Bitmap.Assign(bitmap);
    layers_.push_back(std::move(layer));
    Refresh();
    return LayerCount() - 1;
}

// The current layer goes back to 0 because no other index is left.
void TLayeredView::RemoveUpperLayers() {
    layers_.resize(1);
    current_ = 0;
    Refresh();
}

// An index out of range is ignored and the current layer stays.
void TLayeredView::SetCurrentLayer(int i) {
    if (i >= 0 && i < LayerCount())
        current_ = i;
}

// The pixel takes the background colour at this call; a later SetBackgroundColor does not recolour
// it.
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

// With AutoFit on the stored zoom_ is kept, so switching AutoFit off brings it back.
double TLayeredView::Zoom() const {
    return autoFit_ ? std::min(1.0, FitZoom()) : zoom_;
}

void TLayeredView::SetZoom(double zoom) {
    // The content point at the middle of the view stays there.
    const QPointF middle = ViewToContent(QRectF(ViewArea()).center());
    // Limited to 1 % .. 5000 %; setting a zoom also switches AutoFit off.
    zoom_ = std::clamp(zoom, 0.01, 50.0);
    autoFit_ = false;
    // The scroll ranges must fit the new zoom before the bars are moved, or the new values would
    // be cut to the old ranges.
    UpdateScrollBars();
    // How far the old middle point moved at the new zoom; moving the bars by that much brings it
    // back to the centre.
    const QPointF shift = ContentToView(middle) - QRectF(ViewArea()).center();
    hbar_->setValue(hbar_->value() + static_cast<int>(std::lround(shift.x())));
    vbar_->setValue(vbar_->value() + static_cast<int>(std::lround(shift.y())));
    Refresh();
}

// zoom_ is left as it was.
void TLayeredView::SetAutoFit(bool on) {
    autoFit_ = on;
    Refresh();
}

void TLayeredView::SetContentCoversLayers(bool on) {
    coversLayers_ = on;
    Refresh();
}

// In layer 0's pixels, taken relative to layer 0's position; a layer left of or above layer 0
// gives a negative left or top, as with layer 0 at PosX 10 and a layer at PosX 0, which starts the
// extent at -10.
QRect TLayeredView::ContentExtent() const {
    const TImageLayer& base = LayerAt(0);
    QRect extent(0, 0, std::max(1, base.Width()), std::max(1, base.Height()));
    if (coversLayers_)
        for (size_t i = 1; i < layers_.size(); ++i) {
            const TImageLayer& l = *layers_[i];
            // Hidden and empty layers do not widen the content.
            if (l.Visible && !l.Bitmap.IsEmpty())
                extent |= QRect(l.PosX - base.PosX, l.PosY - base.PosY, l.Width(), l.Height());
        }
    return extent;
}

// Measured against FullArea, the area with no scroll bars.
double TLayeredView::FitZoom() const {
    const QRect area = FullArea();
    const QRect extent = ContentExtent();
    if (area.isEmpty())
        return 1.0;
    if (extent.width() <= area.width() && extent.height() <= area.height())
        return 1.0;
    // Content of 1000 x 500 in an area of 400 x 400 gives min(0.4, 0.8) = 0.4.
    return std::min(double(area.width()) / extent.width(), double(area.height()) / extent.height());
}

// An unlock with no lock held does nothing; only the last of nested unlocks repaints.
void TLayeredView::UnlockUpdate() {
    if (locks_ > 0 && --locks_ == 0)
        Refresh();
}

void TLayeredView::Refresh() {
    // The signature sees buffer addresses and sizes, not pixel values, so pixels changed in place
    // are composed anew only through this.
    composed_.Valid = false;
    UpdateScrollBars();
    if (locks_ == 0)
        update();
}

QRect TLayeredView::FullArea() const {
    const int r = rulers_ ? kRulerSize : 0;
    // The rulers take the top and left edges only; a 300 x 200 widget with rulers gives (22, 22)
    // and 274 x 174.
    return QRect(r + kMargin, r + kMargin, std::max(0, width() - r - 2 * kMargin),
                 std::max(0, height() - r - 2 * kMargin));
}

// One bar takes the other direction's room, so the other bar may then be needed too: content just
// fitting the width needs a horizontal bar once a vertical one narrows the area.
TLayeredView::TScrollNeed TLayeredView::ScrollNeed() const {
    const QRect full = FullArea();
    const QRect extent = ContentExtent();
    const double z = Zoom();
    const int w = ViewPixels(extent.width(), z);
    const int h = ViewPixels(extent.height(), z);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    TScrollNeed need;
    need.Horizontal = w > full.width();
    need.Vertical = h > full.height();
    if (need.Horizontal && !need.Vertical)
        need.Vertical = h > full.height() - bar;
    if (need.Vertical && !need.Horizontal)
        need.Horizontal = w > full.width() - bar;
    return need;
}

QRect TLayeredView::ViewArea() const {
    const TScrollNeed need = ScrollNeed();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QRect area = FullArea();
    // The bars take the right and bottom edges, so the area keeps its top-left corner.
    if (need.Vertical)
        area.setWidth(std::max(0, area.width() - bar));
    if (need.Horizontal)
        area.setHeight(std::max(0, area.height() - bar));
    return area;
}

void TLayeredView::UpdateScrollBars() {
    const TScrollNeed need = ScrollNeed();
    const QRect area = ViewArea();
    const QRect extent = ContentExtent();
    const double z = Zoom();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int r = rulers_ ? kRulerSize : 0;
    // Changing a range may move a bar's value; blocked signals keep that from asking for a repaint
    // in the middle of a layout change.
    const QSignalBlocker blockH(hbar_);
    const QSignalBlocker blockV(vbar_);
    // The range is how far the zoomed content overflows the area; a page step is one area's width
    // or height.
    hbar_->setRange(0, need.Horizontal ? std::max(0, ViewPixels(extent.width(), z) - area.width()) : 0);
    hbar_->setPageStep(std::max(1, area.width()));
    // The horizontal bar starts after the left ruler and stops short of the vertical bar when that
    // is shown.
    hbar_->setGeometry(r, height() - bar, std::max(0, width() - r - (need.Vertical ? bar : 0)), bar);
    vbar_->setRange(0, need.Vertical ? std::max(0, ViewPixels(extent.height(), z) - area.height()) : 0);
    vbar_->setPageStep(std::max(1, area.height()));
    vbar_->setGeometry(width() - bar, r, bar, std::max(0, height() - r - (need.Horizontal ? bar : 0)));
    // isVisibleTo compares the bar's own setting, which holds even while the view itself is
    // hidden.
    if (hbar_->isVisibleTo(this) != need.Horizontal)
        hbar_->setVisible(need.Horizontal);
    if (vbar_->isVisibleTo(this) != need.Vertical)
        vbar_->setVisible(need.Vertical);
}

// Content 800 wide in a 500 wide area scrolled by 100 starts 100 pixels left of the area; the min
// keeps a bar value beyond the overflow from scrolling past the content's end.
QRectF TLayeredView::ContentRect() const {
    const QRect area = ViewArea();
    const QRect extent = ContentExtent();
    const double z = Zoom();
    const int w = ViewPixels(extent.width(), z);
    const int h = ViewPixels(extent.height(), z);
    // Centred when smaller than the view, else scrolled.
    const int x = w <= area.width() ? area.left() + (area.width() - w) / 2
                                    : area.left() - std::min(hbar_->value(), w - area.width());
    const int y = h <= area.height() ? area.top() + (area.height() - h) / 2
                                     : area.top() - std::min(vbar_->value(), h - area.height());
    // The size is not rounded, so content and view coordinates convert exactly.
    return QRectF(x, y, extent.width() * z, extent.height() * z);
}

QPointF TLayeredView::ViewToContent(QPointF p) const {
    // Adding the extent's top-left keeps the result in layer 0's pixels even when the extent
    // starts at a negative point.
    return (p - ContentRect().topLeft()) / Zoom() + QPointF(ContentExtent().topLeft());
}

QPointF TLayeredView::ContentToView(QPointF p) const {
    return ContentRect().topLeft() + (p - QPointF(ContentExtent().topLeft())) * Zoom();
}

// Covers what decides the composed picture apart from pixel values: buffer and alpha plane
// addresses, sizes, format, positions, transparency, visibility, the background colour and
// coversLayers_.
uint64_t TLayeredView::LayersSignature() const {
    uint64_t h = Mix(0, background_.rgba());
    h = Mix(h, coversLayers_);
    for (const auto& l : layers_) {
        h = Mix(h, reinterpret_cast<uintptr_t>(l->Bitmap.Bits()));
        h = Mix(h, (uint64_t(uint32_t(l->Width())) << 32) | uint32_t(l->Height()));
        h = Mix(h, static_cast<uint64_t>(l->Bitmap.PixelFormat()));
        h = Mix(h, l->Bitmap.HasAlphaChannel() ? reinterpret_cast<uintptr_t>(l->Bitmap.AlphaScanLine(0)) : 0);
        h = Mix(h, (uint64_t(uint32_t(l->PosX)) << 32) | uint32_t(l->PosY));
        h = Mix(h, (uint64_t(uint32_t(l->Transparency)) << 1) | l->Visible);
    }
    return h;
}

QImage TLayeredView::ComposeArea(QRect part, QPointF origin, double zoom, bool chessboard) const {
    QImage out = NewImage(part.size(), QImage::Format_ARGB32_Premultiplied);
    // Cells counted from the content's corner stay fixed to the content as it scrolls.
    if (chessboard)
        PaintChessboard(out, origin.toPoint() - part.topLeft());
    else
        out.fill(Qt::transparent);
    const QRect extent = ContentExtent();
    const TImageLayer& base = LayerAt(0);
    // Where each layer lies in the view: its pixels from the first view pixel whose centre it covers.
    struct TPlace {
        QPointF At;
        QRect Shown;
        bool Opaque = false;
    };
    std::vector<TPlace> places;
    for (const auto& layer : layers_) {
        TPlace place;
        // The view point of the layer's top-left corner, given its offset from layer 0 and the
        // extent.
        place.At = QPointF(origin.x() + (layer->PosX - base.PosX - extent.left()) * zoom,
                           origin.y() + (layer->PosY - base.PosY - extent.top()) * zoom);
        // The first view pixel whose centre lies at or right of the corner: At 10.3 gives 10
        // (centre 10.5) and At 10.6 gives 11.
        const int x0 = static_cast<int>(std::ceil(place.At.x() - 0.5));
        const int y0 = static_cast<int>(std::ceil(place.At.y() - 0.5));
        const int x1 = static_cast<int>(std::ceil(place.At.x() + layer->Width() * zoom - 0.5));
        const int y1 = static_cast<int>(std::ceil(place.At.y() + layer->Height() * zoom - 0.5));
        // A hidden or empty layer keeps an empty Shown and is skipped below.
        if (layer->Visible && !layer->Bitmap.IsEmpty())
            place.Shown = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)) & part;
        // Only a layer with full transparency and no alpha plane hides what is under it.
        place.Opaque = layer->Transparency >= 255 && !layer->Bitmap.HasAlphaChannel();
        places.push_back(place);
    }
    // Sample points closer than a source pixel are averaged below 100 %.
    const int k = zoom >= 1.0 ? 1 : std::min(kMaxSamples, static_cast<int>(std::ceil(1.0 / zoom - 1e-9)));
    QPainter p(&out);
    for (size_t i = 0; i < layers_.size(); ++i) {
        const TImageLayer& layer = *layers_[i];
        const TPlace& place = places[i];
        if (place.Shown.isEmpty())
            continue;
        // A layer wholly under an opaque one is not sampled.
        const auto covers = [&](const TPlace& above) {
            // A layer counts as hidden only when a single opaque layer above contains it; several
            // covering it together do not.
            return above.Opaque && above.Shown.contains(place.Shown);
        };
        // Only layers later in the list, which are painted over this one, are checked.
        if (std::any_of(places.begin() + static_cast<std::ptrdiff_t>(i) + 1, places.end(), covers))
            continue;
        const QImage pixels = SampleBitmap(
            layer.Bitmap,
            SampleIndexes(place.Shown.left(), place.Shown.width(), k, place.At.x(), zoom, layer.Width()),
            SampleIndexes(place.Shown.top(), place.Shown.height(), k, place.At.y(), zoom, layer.Height()), k);
        // The layer's transparency blends the whole sampled picture over what is below.
        p.setOpacity(std::clamp(layer.Transparency, 0, 255) / 255.0);
        p.drawImage(place.Shown.topLeft() - part.topLeft(), pixels);
    }
    return out;
}

// At 100 % with the content at (0, 0), so the result is the whole extent, independent of the
// widget's size and scrolling.
QImage TLayeredView::ComposeLayers(bool chessboard) const {
    const QRect extent = ContentExtent();
    return ComposeArea(QRect(QPoint(0, 0), extent.size()), QPointF(0, 0), 1.0, chessboard);
}

void TLayeredView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A new size changes the bars and the fit zoom; the cached picture is redone at the next paint
    // because its part no longer matches.
    UpdateScrollBars();
}

void TLayeredView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    try {
        PaintView(p);
    } catch (const EOutOfMemory&) {
        // An error may not leave a paint into Qt's event loop: without memory for its pictures the view
        // shows its plain background, and the next paint tries again.
        composed_ = {};
        p.resetTransform();
        p.setClipping(false);
        p.fillRect(rect(), palette().color(QPalette::Window));
    }
}

void TLayeredView::PaintView(QPainter& p) {
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QRect area = ViewArea();
    const QRectF content = ContentRect();
    const QRect extent = ContentExtent();
    const double z = Zoom();
    const QPointF origin = content.topLeft();
    // The zoomed content clipped to the view area; scrolled or larger content shows only part of
    // it.
    const QRect part =
        QRect(origin.toPoint(), QSize(ViewPixels(extent.width(), z), ViewPixels(extent.height(), z))) & area;
    if (!part.isEmpty()) {
        const uint64_t signature = LayersSignature();
        TComposed& c = composed_;
        // The zoom is compared exactly, so any change composes afresh.
        if (!c.Valid || c.Part != part || c.Origin != origin || c.Zoom != z || c.Signature != signature) {
            c.Image = QImage(); // the old picture goes before the new one is made
            c.Valid = false;
            c.Image = ComposeArea(part, origin, z, true);
            c.Part = part;
            c.Origin = origin;
            c.Zoom = z;
            c.Signature = signature;
            c.Valid = true;
        }
        p.drawImage(part.topLeft(), c.Image);
    }
    // Frames and overlay are clipped to the view area, so they do not spill over rulers or bars.
    p.save();
    p.setClipRect(area);
    PaintOuterFrames(p);
    // Moved to layer 0's corner and scaled, the overlay draws in layer 0's pixels.
    p.translate(ContentToView(QPointF(0, 0)));
    p.scale(z, z);
    PaintOverlay(p);
    p.restore();
    if (rulers_)
        PaintRulers(p);
}

void TLayeredView::PaintOuterFrames(QPainter& p) const {
    const TImageLayer& base = LayerAt(0);
    const double z = Zoom();
    p.setPen(QColor(96, 96, 96));
    p.setBrush(Qt::NoBrush);
    for (const auto& layer : layers_) {
        if (!layer->DrawOuter || !layer->Visible)
            continue;
        // One pixel outside the layer all round.
        const QPoint tl = ContentToView(QPointF(layer->PosX - base.PosX, layer->PosY - base.PosY)).toPoint();
        // With the 1-pixel pen, a rectangle one pixel larger than the layer each way puts both
        // edges just outside it.
        p.drawRect(QRect(tl - QPoint(1, 1), QSize(ViewPixels(std::max(1, layer->Width()), z) + 1,
                                                  ViewPixels(std::max(1, layer->Height()), z) + 1)));
    }
}

// The rulers count layer 0's pixels, starting at the view point of its corner.
void TLayeredView::PaintRulers(QPainter& p) const {
    const QPointF origin = ContentToView(QPointF(0, 0));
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
    const int firstX = static_cast<int>(std::floor(-(origin.x() - kRulerSize) / z / step)) * step;
    // The first tick is the multiple of step at or before the ruler's start: origin.x 118 at zoom
    // 1 (step 5) gives firstX -100 at view x 18, just inside; ticks still under the ruler corner
    // are skipped.
    for (int v = firstX;; v += step) {
        const double x = origin.x() + v * z;
        if (x > width())
            break;
        if (x < kRulerSize)
            continue;
        // Long labelled ticks every 10 steps, middle ones every 5; a negative v also divides
        // evenly, so the left side is marked the same way.
        const bool major = v % labelEvery == 0;
        const bool mid = !major && v % (step * 5) == 0;
        const int len = major ? 10 : (mid ? 6 : 3);
        p.drawLine(QPointF(x, kRulerSize - len), QPointF(x, kRulerSize - 1));
        if (major)
            p.drawText(QPointF(x + 2, 9), QString::number(v));
    }
    // Vertical ruler.
    const int firstY = static_cast<int>(std::floor(-(origin.y() - kRulerSize) / z / step)) * step;
    for (int v = firstY;; v += step) {
        const double y = origin.y() + v * z;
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
    // Painted last, the corner square covers where the rulers' ticks and labels cross.
    p.fillRect(QRect(0, 0, kRulerSize, kRulerSize), QColor(240, 240, 240));
}

void TLayeredView::wheelEvent(QWheelEvent* e) {
    // Accepted, the event does not pass on to the parent widget.
    e->accept(); // the wheel does nothing here
}

} // namespace clipmint
