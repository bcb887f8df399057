/*
 * Draws a soft drop shadow for a borderless form into a separate translucent window and keeps that
 * window sized, placed and stacked with the form. BuildShadowShape paints the form's outline white
 * on black, blurs it and blacks the form area out again; RenderShadowPixels turns that grey into
 * alpha and premultiplies the shadow colour. TFormShadow watches the form through an event filter
 * and sends its geometry and state changes to RefreshFormFrame, which redraws the bitmap only when
 * the frame size changed. Activation and raising also restack it.
 */
#include "app/shell/FormShadow.h"

#include <QEvent>
#include <QPainter>

#include "platform/core/Numeric.h"
#include "platform/ui/Desktop.h"

namespace clipmint {

// Built once, on the first call. Each entry is the product divided by 255 and truncated: c 128
// with a 128 gives 16384 / 255 = 64, and c 255 with a 255 gives 255.
const std::array<std::array<uint8_t, 256>, 256>& PremultiplyTable() {
    static const auto table = [] {
        std::array<std::array<uint8_t, 256>, 256> t{};
        for (int c = 0; c < 256; ++c)
            for (int a = 0; a < 256; ++a)
                t[c][a] = static_cast<uint8_t>(c * a / 255);
        return t;
    }();
    return table;
}

// Only bytes 0 to 2 of each pixel change, so alpha stays as it was. Four samples of at most 255
// sum to at most 1020, whose quarter fits a byte; samples 255, 255, 0 and 0 give 510 >> 2 = 127.
// An empty bitmap is left alone.
void BlurPass(QImage& bitmap, int r) {
    const int w = bitmap.width(), h = bitmap.height();
    if (w == 0 || h == 0)
        return;
    const auto clampX = [w](int x) { return x < 0 ? 0 : (x >= w ? w - 1 : x); };
    const auto clampY = [h](int y) { return y < 0 ? 0 : (y >= h ? h - 1 : y); };
    for (int y = 0; y < h; ++y) {
        const uint8_t* up = bitmap.constScanLine(clampY(y - r));
        const uint8_t* down = bitmap.constScanLine(clampY(y + r));
        uint8_t* row = bitmap.scanLine(y);
        // The rows above may be this very row when clamped, so read through the live pointers.
        for (int x = 0; x < w; ++x) {
            const int xl = clampX(x - r) * 4, xr = clampX(x + r) * 4;
            for (int ch = 0; ch < 3; ++ch) {
                const int sum = up[xl + ch] + up[xr + ch] + down[xl + ch] + down[xr + ch];
                row[x * 4 + ch] = static_cast<uint8_t>(static_cast<unsigned>(sum) >> 2);
            }
        }
    }
}

namespace {

void FillShape(QImage& bitmap, const QRect& formRect, const QRegion& clip, QColor c) {
    QPainter p(&bitmap);
    // Source mode writes the colour, alpha included, instead of blending it over what is there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (!clip.isEmpty())
        p.setClipRegion(clip);
    p.fillRect(formRect, c);
}

} // namespace

QImage BuildShadowShape(int formW, int formH, const QRegion& formRegion) {
    // A 300 x 200 form gives a 332 x 232 bitmap with the form's corner at (16, 16).
    QImage bitmap(formW + 2 * kShadowMargin, formH + 2 * kShadowMargin, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(0, 0, 0, 255));
    // A region of more than one rectangle gives the shape; otherwise the form is a plain rectangle.
    const bool complex = formRegion.rectCount() > 1;
    const QRegion clip = complex ? formRegion.translated(kShadowMargin, kShadowMargin) : QRegion();
    // For a shaped form the fill covers the region's bounding box and the clip limits it to the
    // region. A region of one rectangle or none fills the whole form rectangle, offset by the
    // margin.
    const QRect formRect = complex ? clip.boundingRect() : QRect(kShadowMargin, kShadowMargin, formW, formH);
    FillShape(bitmap, formRect, clip, QColor(255, 255, 255, 255));
    BlurPass(bitmap, 1);
    BlurPass(bitmap, 2);
    BlurPass(bitmap, 3);
    // Blacking the shape out after the blur leaves zero under the form. Once blue becomes alpha,
    // the shadow is transparent there and only the blurred rim outside it shows.
    FillShape(bitmap, formRect, clip, QColor(0, 0, 0, 255));
    return bitmap;
}

void RenderShadowPixels(QImage& bitmap, QColor color, bool takeAlpha) {
    const auto& table = PremultiplyTable();
    const int sr = color.red(), sg = color.green(), sb = color.blue();
    for (int y = 0; y < bitmap.height(); ++y) {
        uint8_t* px = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x, px += 4) {
            // The shape is grey, so byte 0 serves as its shade: grey 128 with colour (128, 128,
            // 128) gives alpha 128 and colour bytes 64.
            if (takeAlpha)
                px[3] = px[0];
            const uint8_t a = px[3];
            px[0] = table[sb][a];
            px[1] = table[sg][a];
            px[2] = table[sr][a];
        }
    }
}

QImage MakeShadowBitmap(int formW, int formH, const QRegion& formRegion, QColor color) {
    QImage bitmap = BuildShadowShape(formW, formH, formRegion);
    RenderShadowPixels(bitmap, color, true);
    return bitmap;
}

// ---- the window

TFormShadow::TFormShadow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setObjectName(QStringLiteral("FormShadow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

TFormShadow::~TFormShadow() {
    AttachToForm(nullptr);
}

void TFormShadow::AttachToForm(QWidget* form) {
    if (form == attachedForm_)
        return;
    if (attachedForm_)
        attachedForm_->removeEventFilter(this);
    attachedForm_ = form;
    if (form)
        form->installEventFilter(this);
    // A new form always gets a fresh bitmap, even one of the same size.
    rebuildNeeded_ = true;
    RefreshFormFrame();
}

void TFormShadow::SetShadowVisible(bool visible) {
    if (visible == shadowVisible_)
        return;
    shadowVisible_ = visible;
    // Compositing is asked only when the shadow is switched on. composites_ starts false, so
    // nothing shows before the first SetShadowVisible(true).
    if (visible)
        composites_ = DesktopComposites();
    RefreshFormFrame();
}

void TFormShadow::ChangeShadowColor(QColor color) {
    if (color == shadowColor_)
        return;
    shadowColor_ = color;
    // Recolouring reads only each pixel's alpha, so it can repeat with any colour without
    // rebuilding the shape. On a bitmap not built yet it does nothing, and the colour waits for
    // RebuildShadow.
    RenderShadowPixels(shadowBitmap_, shadowColor_, false);
    update();
}

bool TFormShadow::FormIsNormal() const {
    return attachedForm_ && !(attachedForm_->windowState() &
                              (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

bool TFormShadow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == attachedForm_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            RefreshFormFrame();
            break;
        case QEvent::WindowActivate:
        case QEvent::ZOrderChange: // the form was raised
            RefreshFormFrame();
            Restack();
            break;
        default:
            break;
        }
    }
    return false; // the form always handles its own events as well
}

void TFormShadow::RefreshFormFrame() {
    if (!attachedForm_ || !attachedForm_->isWindow())
        return;
    // Without a compositing desktop the translucent shadow would show as a black box: none is better.
    const bool wanted = shadowVisible_ && FormIsNormal() && attachedForm_->isVisible() && composites_;
    if (!wanted) {
        hide();
        return;
    }
    RebuildShadow();
    const QRect frame = attachedForm_->frameGeometry();
    // The bitmap is the frame plus the margin on every side, so placing it 16 pixels up and left
    // of the frame centres the form on it.
    setGeometry(frame.x() - kShadowMargin, frame.y() - kShadowMargin, shadowBitmap_.width(),
                shadowBitmap_.height());
    if (!isVisible()) {
        show();
        Restack();
    }
}

void TFormShadow::Restack() {
    // Another window may have come between the two since: the shadow goes to the top, the form over
    // it, which leaves the shadow directly behind the form.
    if (restacking_ || !isVisible() || !attachedForm_)
        return;
    // The flag stays up while the form is raised here, so a ZOrderChange that this raise sends
    // back through eventFilter does not restack again.
    restacking_ = true;
    raise();
    attachedForm_->raise();
    restacking_ = false;
}

void TFormShadow::RebuildShadow() {
    if (!shadowVisible_ || !attachedForm_)
        return;
    const QRect frame = attachedForm_->frameGeometry();
    // Moving the form keeps its size and reuses the bitmap; only a size change or rebuildNeeded_
    // draws it again.
    if (shadowBitmap_.width() != frame.width() + 2 * kShadowMargin ||
        shadowBitmap_.height() != frame.height() + 2 * kShadowMargin) {
        rebuildNeeded_ = true;
    }
    if (!rebuildNeeded_)
        return;
    rebuildNeeded_ = false;
    // An unmasked form's mask() is an empty region, which gives the plain rectangle.
    shadowBitmap_ = BuildShadowShape(frame.width(), frame.height(), attachedForm_->mask());
    // The form's opacity at this rebuild scales the whole shadow in paintEvent: opacity 1.0 gives
    // 255.
    constantAlpha_ = Round32(attachedForm_->windowOpacity() * 255.0);
    RenderShadowPixels(shadowBitmap_, shadowColor_, true);
    ++rebuildCount_;
    update();
}

void TFormShadow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode replaces the window's pixels with the bitmap's, so the translucent window shows
    // only the shadow.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setOpacity(constantAlpha_ / 255.0);
    p.drawImage(QPoint(0, 0), shadowBitmap_);
}

} // namespace clipmint
