#include "platform/views/VectorView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/core/Numeric.h"

namespace clipmint {

namespace {

constexpr int kShadowBlur = 2;
constexpr int kShadowAlpha = 160;
constexpr int kBoxPadding = 4;

QFont FontOf(const TObjectFont& f) {
    QFont font(QString::fromStdString(f.Name));
    font.setPixelSize(std::max(1, f.Height));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor ColorOf(uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;

// One pass of a box blur along a line of alphas: each becomes the mean (truncated) of the alphas the
// line holds within radius of it. The window slides, so a pass costs the same at any radius.
template <typename At> void BlurLine(std::vector<int>& line, int count, int radius, At at) {
    for (int i = 0; i < count; ++i)
        line[static_cast<size_t>(i)] = qAlpha(at(i));
    int sum = 0;
    for (int k = 0; k < std::min(count, radius + 1); ++k)
        sum += line[static_cast<size_t>(k)];
    for (int i = 0; i < count; ++i) {
        const int first = std::max(0, i - radius);
        const int last = std::min(count - 1, i + radius);
        at(i) = qRgba(0, 0, 0, sum / (last - first + 1));
        if (i + radius + 1 < count)
            sum += line[static_cast<size_t>(i + radius + 1)];
        if (i - radius >= 0)
            sum -= line[static_cast<size_t>(i - radius)];
    }
}

// Box blur of the alpha of a premultiplied picture, two passes each way: the soft shadow.
void BlurAlpha(QImage& img, int radius) {
    const int w = img.width();
    const int h = img.height();
    std::vector<int> line(static_cast<size_t>(std::max(w, h)));
    // The pixels are reached through one pointer: asking the picture for each row would check, pixel by
    // pixel down the columns, whether it is shared.
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    const auto pixel = [bits, stride](int x, int y) -> QRgb& {
        return reinterpret_cast<QRgb*>(bits + y * stride)[x];
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            BlurLine(line, w, radius, [&pixel, y](int x) -> QRgb& { return pixel(x, y); });
        for (int x = 0; x < w; ++x)
            BlurLine(line, h, radius, [&pixel, x](int y) -> QRgb& { return pixel(x, y); });
    }
}

void SetTextTransform(QPainter& p, const TVectorObject& o) {
    p.setTransform(TextTransform(o), true);
}

// Around its text a shadow picture holds this many blank pixels: the blur (two passes each way)
// reaches 2 * kShadowBlur from the text, and a pixel within kShadowBlur of the picture's edge is
// averaged over fewer neighbours, which then must all be blank. So the shadow comes out the same
// whatever else of the box the picture covers.
constexpr int kShadowMargin = 3 * kShadowBlur + 1;

// Where the object's text and its shadow can leave ink, in device pixels: the text's lines as laid
// out in its box, widened by a line's height for what glyphs reach past their advances, and the
// shadow offset and blurred around that; within TextDeviceBounds.
struct TInkBounds {
    QRect Text;
    QRect Shadow; // empty without a shadow
};

TInkBounds InkBounds(const QTransform& world, const TVectorObject& o, const QFont& font,
                     const QString& text) {
    const QFontMetricsF m(font);
    const qreal reach = m.height();
    const QRectF lines = m.boundingRect(TextBox(o), kTextFlags, text).adjusted(-reach, -reach, reach, reach);
    const QRect device = TextDeviceBounds(world, o);
    const QRect ink = (TextTransform(o) * world).mapRect(lines).toAlignedRect();
    TInkBounds b{ink & device, {}};
    if (o.Shadow)
        b.Shadow = ink.translated(kTextShadowOffset, kTextShadowOffset)
                       .adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin) &
                   device;
    return b;
}

// The in-place text editor. Enter ends the editing there and goes no further, so that it never
// presses the default button of the window around the view.
class TInPlaceEditor final : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        QLineEdit::keyPressEvent(e);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            e->accept();
    }
};

} // namespace

bool HasVisibleText(const TVectorObject& o) {
    return o.Kind == TObjectKind::okText && !QString::fromStdString(o.Text).trimmed().isEmpty();
}

int FontHeightFromPoints(int points) {
    return static_cast<int>(MulDiv(points, kScreenPixelsPerInch, 72));
}

int FontPointsFromHeight(int height) {
    return static_cast<int>(MulDiv(height, 72, kScreenPixelsPerInch));
}

void PaintTextObject(QPainter& p, const TVectorObject& o) {
    if (o.Kind != TObjectKind::okText || o.Text.empty())
        return;
    // What can be seen: the device, within the clip.
    QRect limit(0, 0, p.device()->width(), p.device()->height());
    if (p.hasClipping())
        limit &= p.worldTransform().mapRect(p.clipBoundingRect()).toAlignedRect();
    if ((TextDeviceBounds(p.worldTransform(), o) & limit).isEmpty())
        return;
    const QString text = QString::fromStdString(o.Text);
    const QFont font = FontOf(o.Font);
    const QRectF box = TextBox(o);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (o.Shadow) {
        // The shadow is drawn into a picture, blurred, and laid under the text. The picture covers only
        // what its text can darken and can be seen: around the text's lines rather than the whole box,
        // within the device and the clip and the pixels the blur reaches in from there, so that a huge
        // box costs no more than the text it holds.
        const int reach = 2 * kShadowBlur;
        const QRect r = InkBounds(p.worldTransform(), o, font, text).Shadow &
                        limit.adjusted(-reach, -reach, reach, reach);
        if (!r.isEmpty()) {
            QImage shade = NewImage(r.size(), QImage::Format_ARGB32_Premultiplied);
            shade.fill(Qt::transparent);
            {
                QPainter s(&shade);
                s.setRenderHint(QPainter::Antialiasing);
                s.setRenderHint(QPainter::TextAntialiasing);
                s.translate(-r.topLeft() + QPointF(kTextShadowOffset, kTextShadowOffset));
                s.setTransform(p.worldTransform(), true);
                SetTextTransform(s, o);
                s.setFont(font);
                s.setPen(Qt::black);
                s.drawText(box, kTextFlags, text);
            }
            BlurAlpha(shade, kShadowBlur);
            p.save();
            p.resetTransform();
            p.setOpacity(p.opacity() * kShadowAlpha / 255.0);
            p.drawImage(r.topLeft(), shade);
            p.restore();
        }
    }
    SetTextTransform(p, o);
    p.setFont(font);
    p.setPen(ColorOf(o.Font.Color));
    p.drawText(box, kTextFlags, text);
    p.restore();
}

TVectorView::TVectorView(QWidget* parent, const QString& name) : TLayeredView(parent, name) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
}

TVectorObject& TVectorView::Object(int handle) {
    return handle == kTemplate ? template_ : objects_.at(handle);
}

const TVectorObject& TVectorView::Object(int handle) const {
    return handle == kTemplate ? template_ : objects_.at(handle);
}

void TVectorView::ObjectFontFrom(int handle, const TObjectFont& font) {
    TVectorObject& o = Object(handle);
    o.Font = font;
    o.Font.Height = std::clamp(font.Height, kMinFontHeight, kMaxFontHeight);
    if (handle != kTemplate)
        FitBoxToText(o);
    Refresh();
}

void TVectorView::SetObjectTextAngle(int handle, double degrees) {
    const double d = std::isfinite(degrees) ? std::clamp(degrees, -90.0, 90.0) : 0.0;
    Object(handle).AngleTenths = static_cast<int>(Trunc(d * 10.0));
    Refresh();
}

void TVectorView::SetObjectShadow(int handle, bool on) {
    Object(handle).Shadow = on;
    Refresh();
}

int TVectorView::AddObject(const TVectorObject& o) {
    const int h = nextHandle_++;
    objects_[h] = o;
    order_.push_back(h);
    Refresh();
    return h;
}

int TVectorView::AddNewObjectAt(int x, int y) {
    TVectorObject o = template_;
    o.Left = x;
    o.Top = y;
    return AddObject(o);
}

void TVectorView::RemoveObject(int handle) {
    if (handle == kTemplate || !objects_.count(handle))
        return;
    if (editing_ == handle)
        SetEditingObject(-1);
    objects_.erase(handle);
    order_.erase(std::remove(order_.begin(), order_.end(), handle), order_.end());
    const size_t before = selected_.size();
    selected_.erase(std::remove(selected_.begin(), selected_.end(), handle), selected_.end());
    if (selected_.size() != before)
        SelectionChanged();
    Refresh();
}

void TVectorView::RemoveAllObjects() {
    SetEditingObject(-1);
    objects_.clear();
    order_.clear();
    const bool had = !selected_.empty();
    selected_.clear();
    if (had)
        SelectionChanged();
    Refresh();
}

void TVectorView::MoveObject(int handle, int dx, int dy) {
    TVectorObject& o = Object(handle);
    o.Left = std::clamp(o.Left + dx, -kMaxObjectCoordinate, kMaxObjectCoordinate);
    o.Top = std::clamp(o.Top + dy, -kMaxObjectCoordinate, kMaxObjectCoordinate);
    Refresh();
}

bool TVectorView::IsSelected(int handle) const {
    return std::find(selected_.begin(), selected_.end(), handle) != selected_.end();
}

void TVectorView::AddSelectObject(int handle) {
    if (handle == kTemplate || !objects_.count(handle) || IsSelected(handle))
        return;
    selected_.push_back(handle);
    SelectionChanged();
}

void TVectorView::UnSelAllObjects() {
    if (selected_.empty())
        return;
    selected_.clear();
    SelectionChanged();
}

void TVectorView::SelectionChanged() {
    Refresh();
    if (OnSelectObject)
        OnSelectObject();
}

void TVectorView::FitBoxToText(TVectorObject& o) const {
    if (o.Text.empty())
        return;
    const QFontMetrics m(FontOf(o.Font));
    const QRect need = m.boundingRect(QRect(0, 0, kMaxDesignSide, kMaxDesignSide), kTextFlags,
                                      QString::fromStdString(o.Text));
    o.Width = std::max(o.Width, std::min(need.width() + kBoxPadding, kMaxDesignSide));
    o.Height = std::max(o.Height, std::min(need.height() + kBoxPadding, kMaxDesignSide));
}

void TVectorView::SetEditingObject(int handle) {
    if (editing_ >= 0 && editor_) {
        QLineEdit* editor = editor_;
        const int edited = editing_;
        editor_ = nullptr;
        editing_ = -1;
        editor->disconnect(this);
        if (objects_.count(edited)) {
            TVectorObject& o = objects_.at(edited);
            o.Text = editor->text().toStdString();
            FitBoxToText(o);
        }
        editor->setObjectName(QString());
        editor->hide();
        editor->deleteLater();
        // A text left without anything to see is dropped: it would only ever render as nothing.
        if (objects_.count(edited) && !HasVisibleText(objects_.at(edited)))
            RemoveObject(edited);
        Refresh();
    }
    if (handle < 0 || !objects_.count(handle))
        return;
    const TVectorObject& o = objects_.at(handle);
    editing_ = handle;
    editor_ = new TInPlaceEditor(this);
    editor_->setObjectName(QStringLiteral("ObjectTextEditor"));
    // No longer than a design file holds (in UTF-8 a character takes at most 4 bytes), so that a
    // long text cannot make the saved design unreadable.
    editor_->setMaxLength(kMaxEditedTextChars);
    editor_->setText(QString::fromStdString(o.Text));
    QFont f = FontOf(o.Font);
    f.setPixelSize(std::max(8, static_cast<int>(o.Font.Height * Zoom())));
    editor_->setFont(f);
    const QPointF tl = ContentToView(QPointF(o.Left, o.Top));
    editor_->setGeometry(
        QRectF(tl, QSizeF(std::max(80.0, o.Width * Zoom()), editor_->sizeHint().height())).toRect());
    connect(editor_, &QLineEdit::editingFinished, this, [this] { SetEditingObject(-1); });
    editor_->show();
    editor_->setFocus();
}

void TVectorView::FlattenObjects() {
    TImageLayer& base = LayerAt(0);
    TImageBitmap& bmp = base.Bitmap;
    if (bmp.IsEmpty())
        return;
    if (bmp.PixelFormat() != TIEPixelFormat::ie24RGB)
        bmp.ConvertTo(TIEPixelFormat::ie24RGB);
    const bool alpha = bmp.HasAlphaChannel();
    QTransform world;
    world.translate(-base.PosX, -base.PosY);
    for (int h : order_) {
        // Each object on its own, in a picture of the part of the layer it can touch: its coverage
        // decides how much of it covers the background.
        const TVectorObject& o = objects_.at(h);
        if (o.Kind != TObjectKind::okText || o.Text.empty())
            continue;
        // A text that cannot reach the layer is not laid out at all.
        if ((TextDeviceBounds(world, o) & QRect(0, 0, bmp.Width(), bmp.Height())).isEmpty())
            continue;
        const TInkBounds ink = InkBounds(world, o, FontOf(o.Font), QString::fromStdString(o.Text));
        const QRect r = (ink.Text | ink.Shadow) & QRect(0, 0, bmp.Width(), bmp.Height());
        if (r.isEmpty())
            continue;
        QImage layer = NewImage(r.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            p.translate(-r.topLeft());
            p.setTransform(world, true);
            PaintTextObject(p, o);
        }
        for (int y = 0; y < r.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            uint8_t* d = bmp.ScanLine(r.top() + y) + 3 * r.left();
            uint8_t* a = alpha ? bmp.AlphaScanLine(r.top() + y) + r.left() : nullptr;
            for (int x = 0; x < r.width(); ++x, d += 3) {
                const int cover = qAlpha(src[x]);
                if (cover == 0)
                    continue;
                // The object over the background ("over" with the background's own alpha): the colour is
                // the premultiplied sum divided by the alpha that results.
                const int da = a ? a[x] : 255;
                const int rest = (da * (255 - cover) + 127) / 255; // background share, 0..255
                const int outA = cover + rest;
                const int s[3] = {qBlue(src[x]), qGreen(src[x]), qRed(src[x])};
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<uint8_t>(std::min(255, (s[k] * 255 + d[k] * rest + outA / 2) / outA));
                if (a)
                    a[x] = static_cast<uint8_t>(outA);
            }
        }
    }
    Refresh();
}

void TVectorView::SetAlphaForColorRange(TBGR lo, TBGR hi, uint8_t alpha) {
    TImageBitmap& bmp = LayerAt(0).Bitmap;
    bmp.EnsureAlphaChannel();
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            const TBGR c = bmp.Pixel(x, y);
            if (c.b >= lo.b && c.b <= hi.b && c.g >= lo.g && c.g <= hi.g && c.r >= lo.r && c.r <= hi.r)
                bmp.AlphaScanLine(y)[x] = alpha;
        }
    Refresh();
}

TVectorDesign TVectorView::Design() const {
    TVectorDesign d;
    const TImageLayer& base = LayerAt(0);
    d.Layer.Assign(base.Bitmap);
    if (d.Layer.PixelFormat() != TIEPixelFormat::ie24RGB)
        d.Layer.ConvertTo(TIEPixelFormat::ie24RGB);
    d.Layer.RemoveAlphaChannel();
    d.LayerX = base.PosX;
    d.LayerY = base.PosY;
    d.Transparency = base.Transparency;
    for (int h : order_)
        d.Objects.push_back(objects_.at(h));
    return d;
}

void TVectorView::SaveObjectsFile(const std::string& fileName) const {
    SaveVectorDesignFile(fileName, Design());
}

bool TVectorView::LoadObjectsFile(const std::string& fileName, std::string* why) {
    TVectorDesign d;
    if (!LoadVectorDesignFile(fileName, d, why))
        return false;
    RemoveAllObjects();
    RemoveUpperLayers();
    TImageLayer& base = LayerAt(0);
    base.Bitmap = std::move(d.Layer);
    base.PosX = d.LayerX;
    base.PosY = d.LayerY;
    base.Transparency = d.Transparency;
    for (const TVectorObject& o : d.Objects)
        AddObject(o);
    Refresh();
    return true;
}

void TVectorView::PaintOverlay(QPainter& p) const {
    // The objects show where they land: on the layer.
    const TImageLayer& base = LayerAt(0);
    const QRect background(0, 0, std::max(1, base.Width()), std::max(1, base.Height()));
    const auto paintTexts = [this](QPainter& on) {
        for (int h : order_)
            if (h != editing_)
                PaintTextObject(on, objects_.at(h));
    };
    p.save();
    p.setClipRect(QRectF(background), Qt::IntersectClip);
    if (Zoom() > 1.0) {
        // Zoomed in, the texts are painted at 100 % over the pixels of the background the view shows,
        // and that picture is shown enlarged as the background is: the view shows the pixels the texts
        // leave in the watermark, and a turned text costs no more than at 100 % however far it is
        // zoomed in (enlarged, its outlines would cost more with every step of the zoom).
        const QRect shown = p.clipBoundingRect().toAlignedRect() & background;
        if (!shown.isEmpty()) {
            QImage texts = NewImage(shown.size(), QImage::Format_ARGB32_Premultiplied);
            texts.fill(Qt::transparent);
            {
                QPainter t(&texts);
                t.translate(-shown.topLeft());
                paintTexts(t);
            }
            p.drawImage(shown.topLeft(), texts);
        }
    } else {
        paintTexts(p);
    }
    p.restore();
    QPen pen(QColor(0, 120, 215));
    pen.setStyle(Qt::DashLine);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (int h : selected_) {
        // The box the clicks test: turned with the text.
        const TVectorObject& o = objects_.at(h);
        p.save();
        SetTextTransform(p, o);
        p.drawRect(QRectF(o.Left, o.Top, o.Width, o.Height));
        p.restore();
    }
    if (banding_)
        p.drawRect(QRectF(pressAt_, lastAt_).normalized());
}

int TVectorView::ObjectAt(QPointF c) const {
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const TVectorObject& o = objects_.at(*it);
        const QPointF local = TextTransform(o).inverted().map(c);
        if (QRectF(o.Left, o.Top, o.Width, o.Height).contains(local))
            return *it;
    }
    return -1;
}

void TVectorView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    setFocus();
    if (editing_ >= 0)
        SetEditingObject(-1);
    const QPointF c = ViewToContent(e->position());
    if (mode_ == TMouseInteractVt::miPutText) {
        const int h =
            AddNewObjectAt(static_cast<int>(std::floor(c.x())), static_cast<int>(std::floor(c.y())));
        selected_.clear();
        selected_.push_back(h);
        SelectionChanged();
        if (OnNewObject)
            OnNewObject(h);
        if (objects_.count(h) && objects_.at(h).Editable)
            SetEditingObject(h);
        return;
    }
    const int hit = ObjectAt(c);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    pressAt_ = lastAt_ = c;
    if (hit >= 0) {
        if (shift && IsSelected(hit)) {
            selected_.erase(std::remove(selected_.begin(), selected_.end(), hit), selected_.end());
            SelectionChanged();
            return;
        }
        if (!IsSelected(hit)) {
            if (!shift)
                selected_.clear();
            selected_.push_back(hit);
            SelectionChanged();
        }
        dragging_ = true;
    } else {
        if (!shift)
            UnSelAllObjects();
        banding_ = true;
    }
}

void TVectorView::mouseMoveEvent(QMouseEvent* e) {
    const QPointF c = ViewToContent(e->position());
    if (dragging_) {
        const int dx = static_cast<int>(std::round(c.x() - lastAt_.x()));
        const int dy = static_cast<int>(std::round(c.y() - lastAt_.y()));
        if (dx != 0 || dy != 0) {
            for (int h : selected_)
                MoveObject(h, dx, dy);
            lastAt_ += QPointF(dx, dy);
        }
    } else if (banding_) {
        lastAt_ = c;
        Refresh();
    }
}

void TVectorView::mouseReleaseEvent(QMouseEvent* e) {
    if (banding_) {
        lastAt_ = ViewToContent(e->position());
        const QRectF band = QRectF(pressAt_, lastAt_).normalized();
        bool changed = false;
        for (int h : order_) {
            const TVectorObject& o = objects_.at(h);
            if (band.intersects(QRectF(o.Left, o.Top, o.Width, o.Height)) && !IsSelected(h)) {
                selected_.push_back(h);
                changed = true;
            }
        }
        banding_ = false;
        if (changed)
            SelectionChanged();
        Refresh();
    }
    dragging_ = false;
}

void TVectorView::mouseDoubleClickEvent(QMouseEvent* e) {
    const int hit = ObjectAt(ViewToContent(e->position()));
    if (hit >= 0 && objects_.at(hit).Editable)
        SetEditingObject(hit);
}

void TVectorView::keyPressEvent(QKeyEvent* e) {
    if (OnKeyDown)
        OnKeyDown(e->key(), e->modifiers());
    TLayeredView::keyPressEvent(e);
}

} // namespace clipmint
