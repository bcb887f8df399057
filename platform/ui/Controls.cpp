/*
 * Implements the form's visual controls on top of Qt widgets, each passing mouse, click or toggle
 * events to optional callbacks. TLabel and TCheckBox take part in caption fitting: they report the
 * size a caption needs through CaptionExtent, store the chosen scale and wrap in their TCaptionFit
 * through ApplyCaptionFit, and paint the text themselves only while that fit is adjusted, leaving
 * painting to Qt otherwise. Setting a caption on an anchored control fits it again. Before that, a
 * label sizes itself by its auto-size rule, which also drops any earlier fit. TPanel disables its
 * direct children while remembering their own states. SetControlEnabled routes through nested
 * panels so each keeps its own memory.
 */
#include "platform/ui/Controls.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/core/Numeric.h"
#include "platform/ui/Properties.h"

namespace clipmint {

namespace {

bool InsideOnRelease(QWidget* w, QMouseEvent* e) {
    // A click counts only for a left-button release inside the widget, so moving out before
    // releasing cancels it.
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

} // namespace

// ---- TLabel

TLabel::TLabel(QWidget* parent, const QString& name) : QLabel(parent) {
    setObjectName(name);
    // Plain text only, so a caption is never read as markup and measures the same as in
    // CaptionTextSize.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TLabel::SetCaption(const QString& caption) {
    setText(caption);
    // Once anchored, fitting decides the size from the anchor. Before the first fit, or for a
    // label that does not take part, the auto-size rule does.
    if (fit_.Anchored && FitsCaption())
        FitCaption(*this);
    else
        AdjustBounds();
}

void TLabel::SetAutoSize(bool on) {
    autoSize_ = on;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool on) {
    setWordWrap(on);
    AdjustBounds();
}

void TLabel::SetTextColor(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    // The disabled colour is derived from the normal one, 60% lighter.
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.lighter(160));
    setPalette(p);
}

void TLabel::SetFontStyle(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
    AdjustBounds();
}

void TLabel::AdjustBounds() {
    // Sized by its own rule again: the caption is drawn as it is until it is fitted anew.
    if (fit_.Adjusted()) {
        fit_.Scale = 1.0;
        fit_.Wrap = TCaptionWrap::None;
        update();
    }
    // Without auto-size the label keeps the size it was given; only the fit reset above applies.
    if (!autoSize_)
        return;
    // A right-aligned label keeps its right edge and grows to the left; one centred vertically keeps
    // its row.
    const int right = x() + width();
    // Right anchoring applies only to a single-line label; a wrapped one keeps its left edge and
    // width and takes only the height its lines need.
    const bool anchoredRight = (alignment() & Qt::AlignRight) && !wordWrap();
    const QFontMetrics fm(font());
    if (wordWrap()) {
        // Laid out in the current width (at least 1) and a height too large to clip; the result is
        // never less than one line, even for empty text.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width()), 100000), Qt::TextWordWrap, text());
        resize(width(), std::max(fm.height(), r.height()));
    } else {
        // KeepsRow keeps a given height taller than one line; otherwise the label becomes one line
        // high. Example: right edge 200 and text 80 wide give width 80, moved to x 120.
        const int h = KeepsRow() ? std::max(fm.height(), height()) : fm.height();
        resize(std::max(0, fm.horizontalAdvance(text())), h);
        if (anchoredRight)
            move(right - width(), y());
    }
}

QSize TLabel::CaptionExtent(qreal scale, TCaptionWrap wrap, int width) const {
    const QMargins m = contentsMargins();
    // The text gets the given width less the contents margins, and the margins are added back. The
    // height is at least one line at that scale, so an empty caption still takes a row.
    const QSize text =
        CaptionTextSize(ScaledFont(font(), scale), this->text(), wrap, width - m.left() - m.right());
    const int lineHeight = QFontMetrics(ScaledFont(font(), scale)).height();
    return {text.width() + m.left() + m.right(), std::max(lineHeight, text.height()) + m.top() + m.bottom()};
}

void TLabel::ApplyCaptionFit(qreal scale, TCaptionWrap wrap) {
    // Does not resize the label; it only records how to draw and schedules a repaint.
    fit_.Scale = scale;
    fit_.Wrap = wrap;
    update();
}

void TLabel::paintEvent(QPaintEvent* e) {
    // While the scale is 1 and no wrap is chosen, QLabel paints as usual; otherwise the text is
    // drawn here inside contentsRect in CaptionFont(), with the label's own alignment.
    if (!fit_.Adjusted()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    DrawCaptionText(p, contentsRect(), CaptionFont(), text(), fit_.Wrap, alignment());
}

void TLabel::mousePressEvent(QMouseEvent* e) {
    // Fires for any button on press, before QLabel's own handling.
    if (OnMouseDown)
        OnMouseDown(e->button(), e->position().toPoint());
    QLabel::mousePressEvent(e);
}

void TLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (OnClick && InsideOnRelease(this, e))
        OnClick();
    QLabel::mouseReleaseEvent(e);
}

// ---- TAALabel

TAALabel::TAALabel(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TAALabel::SetCaption(const QString& caption) {
    caption_ = caption;
    AdjustBounds();
    update();
}

void TAALabel::SetElideWidth(int width) {
    // A negative width is taken as 0, which turns elision off.
    elideWidth_ = std::max(0, width);
    AdjustBounds();
    update();
}

void TAALabel::AdjustBounds() {
    // Two pixels beyond the text for its shadow.
    const QFontMetrics fm(font());
    shown_ = caption_;
    if (elideWidth_ > 0) {
        // Elided only when text plus the 2 shadow pixels exceeds the limit, and cut so those 2
        // pixels still fit. Example: limit 100 and text 120 wide give text at most 98 wide.
        if (fm.horizontalAdvance(caption_) + 2 > elideWidth_)
            shown_ = fm.elidedText(caption_, Qt::ElideRight, elideWidth_ - 2);
        // The full caption becomes the hint only when it was cut, otherwise an empty QString is
        // passed. Without elision the hint is left as it was.
        SetHint(this, shown_ == caption_ ? QString() : caption_);
    }
    // The size always follows the shown text plus 2 pixels each way, so the label shrinks as well
    // as grows.
    resize(fm.horizontalAdvance(shown_) + 2, fm.height() + 2);
}

void TAALabel::changeEvent(QEvent* e) {
    // A new font changes the text's size, so it is measured again.
    if (e->type() == QEvent::FontChange)
        AdjustBounds();
    QWidget::changeEvent(e);
}

void TAALabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QFontMetrics fm(font());
    // The baseline sits at the ascent, so the text's top touches the widget's top.
    const int baseline = fm.ascent();
    if (shadow_) {
        // A soft shadow: the text twice, offset down and right, in translucent dark blue.
        p.setPen(QColor(0, 20, 60, 90));
        p.drawText(QPointF(2, baseline + 2), shown_);
        p.setPen(QColor(0, 20, 60, 150));
        p.drawText(QPointF(1, baseline + 1), shown_);
    }
    // A disabled label darkens its colour instead of taking a palette colour.
    p.setPen(isEnabled() ? color_ : color_.darker(130));
    p.drawText(QPointF(0, baseline), shown_);
}

void TAALabel::mouseReleaseEvent(QMouseEvent* e) {
    if (OnClick && InsideOnRelease(this, e))
        OnClick();
    QWidget::mouseReleaseEvent(e);
}

// ---- TImage

TImage::TImage(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (background_.style() != Qt::NoBrush)
        p.fillRect(rect(), background_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (picture_.isNull()) {
        // nothing to draw but the background and the frame
    } else if (fit_) {
        QSize s = picture_.size();
        if (s.width() > width() || s.height() > height())
            s.scale(size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), picture_);
    } else if (stretch_) {
        p.drawImage(rect(), picture_);
    } else if (center_) {
        p.drawImage(QPoint((width() - picture_.width()) / 2, (height() - picture_.height()) / 2), picture_);
    } else {
        p.drawImage(QPoint(0, 0), picture_);
    }
    if (frame_.isValid()) {
        p.setPen(frame_);
        p.setBrush(Qt::NoBrush);
        // Shrunk by one so the right and bottom lines fall inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TImage::mouseReleaseEvent(QMouseEvent* e) {
    if (OnClick && InsideOnRelease(this, e))
        OnClick();
    QWidget::mouseReleaseEvent(e);
}

// ---- TBitmapButton

TBitmapButton::TBitmapButton(QWidget* parent, const QString& name) : QAbstractButton(parent) {
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // Uses QAbstractButton's clicked, so mouse release inside and keyboard activation both reach
    // OnClick.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            OnClick();
    });
}

void TBitmapButton::SetPicture(State s, const QImage& picture) {
    pictures_[s] = picture;
    update();
}

void TBitmapButton::Click() {
    // A disabled button ignores Click.
    if (isEnabled())
        click();
}

void TBitmapButton::enterEvent(QEnterEvent* e) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void TBitmapButton::leaveEvent(QEvent* e) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void TBitmapButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    State s = Normal;
    // Disabled wins over pressed, and pressed over hovered.
    if (!isEnabled())
        s = Disabled;
    else if (isDown())
        s = Down;
    else if (hot_)
        s = Hot;
    const QImage* pic = &pictures_[s];
    if (pic->isNull())
        pic = &pictures_[Normal];
    if (!pic->isNull())
        p.drawImage(rect(), *pic);
    // A pressed button shifts its content one pixel down and right.
    const int shift = s == Down ? 1 : 0;
    // A caption too long for the face drops the glyph first, then loses its end to an ellipsis.
    const QFontMetrics fm(font());
    // Four pixels are kept clear on each side.
    const int room = std::max(0, width() - 8);
    QString caption = text();
    int textWidth = caption.isEmpty() ? 0 : fm.horizontalAdvance(caption);
    bool withGlyph = !glyph_.isNull();
    // Example: room 92, glyph 16 and text 80 need 16 + 6 + 80 = 102, so the glyph is dropped and
    // the text fits whole.
    if (withGlyph && textWidth > 0 && glyph_.width() + 6 + textWidth > room)
        withGlyph = false;
    if (textWidth > room) {
        caption = fm.elidedText(caption, Qt::ElideRight, room);
        textWidth = fm.horizontalAdvance(caption);
    }
    const int gap = (withGlyph && textWidth > 0) ? 6 : 0;
    const int total = (withGlyph ? glyph_.width() : 0) + gap + textWidth;
    // The glyph and text are centred together as one group.
    int x = (width() - total) / 2 + shift;
    if (withGlyph) {
        QImage g = glyph_;
        if (s == Disabled && dimWhenDisabled_)
            p.setOpacity(0.45);
        p.drawImage(QPoint(x, (height() - g.height()) / 2 + shift), g);
        // Opacity is reset so the caption and focus ring are not dimmed with the glyph.
        p.setOpacity(1.0);
        x += g.width() + gap;
    }
    if (textWidth > 0) {
        p.setFont(font());
        const int baseline = (height() - fm.height()) / 2 + fm.ascent() + shift;
        // A faint shadow one pixel down and right under the text.
        p.setPen(QColor(0, 0, 0, 60));
        p.drawText(QPoint(x + 1, baseline + 1), caption);
        p.setPen(s == Disabled && dimWhenDisabled_
                     ? QColor(textColor_.red(), textColor_.green(), textColor_.blue(), 150)
                     : textColor_);
        p.drawText(QPoint(x, baseline), caption);
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(QColor(255, 255, 255, 140), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 3, 3);
    }
}

// ---- TPanel

TPanel::TPanel(QWidget* parent, const QString& name) : QFrame(parent) {
    setObjectName(name);
}

void TPanel::SetColor(const QColor& c) {
    QPalette p = palette();
    p.setColor(QPalette::Window, c);
    setPalette(p);
    setAutoFillBackground(true);
}

void TPanel::SetEnabled(bool on) {
    // Without this check a second disable would overwrite the remembered states with the
    // children's already-disabled ones.
    if (on == enabled_)
        return;
    enabled_ = on;
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!on) {
        remembered_.clear();
        for (QWidget* c : children) {
            // WA_ForceDisabled is set by an explicit setEnabled(false), not by a disabled parent.
            // So a child that was disabled before the panel stays disabled when the panel comes
            // back.
            remembered_[c] = !c->testAttribute(Qt::WA_ForceDisabled);
            SetControlEnabled(c, false);
        }
        setEnabled(false);
    } else {
        setEnabled(true);
        for (QWidget* c : children) {
            const auto it = remembered_.find(c);
            // A child added while the panel was disabled has nothing remembered and is enabled.
            SetControlEnabled(c, it == remembered_.end() ? true : it->second);
        }
        remembered_.clear();
    }
}

void TPanel::SetFace(const QColor& fill, const QColor& border, int radius) {
    faceFill_ = fill;
    faceBorder_ = border;
    faceRadius_ = radius;
    update();
}

void TPanel::paintEvent(QPaintEvent* e) {
    // The rounded face is painted only when a fill or border colour is set; QFrame's own frame is
    // drawn over it.
    if (faceFill_.isValid() || faceBorder_.isValid()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(faceBorder_.isValid() ? QPen(faceBorder_) : QPen(Qt::NoPen));
        p.setBrush(faceFill_.isValid() ? QBrush(faceFill_) : QBrush(Qt::NoBrush));
        // The half-pixel inset keeps the antialiased border inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), faceRadius_, faceRadius_);
    }
    QFrame::paintEvent(e);
}

void TPanel::InitEnabled(bool on) {
    // Sets the state without touching the children and forgets anything remembered.
    enabled_ = on;
    remembered_.clear();
    setEnabled(on);
}

void TPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (OnClick && InsideOnRelease(this, e))
        OnClick();
    QFrame::mouseReleaseEvent(e);
}

void SetControlEnabled(QWidget* control, bool on) {
    // Panels go through SetEnabled so that nested panels remember their own children.
    if (auto* panel = dynamic_cast<TPanel*>(control)) {
        panel->SetEnabled(on);
    } else {
        control->setEnabled(on);
    }
}

// ---- TSeparator

TSeparator::TSeparator(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TSeparator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int y = height() / 2;
    // A dark line with a white one below it.
    p.setPen(QColor(160, 178, 200));
    p.drawLine(0, y, width() - 1, y);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(0, y + 1, width() - 1, y + 1);
}

// ---- TProgressBar

TProgressBar::TProgressBar(QWidget* parent, const QString& name) : QProgressBar(parent) {
    setObjectName(name);
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void TProgressBar::SetTotalParts(int64_t total) {
    total_ = total;
    Recompute();
}

void TProgressBar::SetPartsComplete(int64_t done) {
    done_ = done;
    Recompute();
}

void TProgressBar::Recompute() {
    int percent = 0;
    // With no total, or a negative one, the bar shows 0. Otherwise the percentage is rounded and
    // clamped: 1 of 4 shows 25, and 5 of 4 shows 100.
    if (total_ > 0) {
        const double v = static_cast<double>(done_) * 100.0 / static_cast<double>(total_);
        percent = static_cast<int>(std::clamp<int64_t>(Round(v), 0, 100));
    }
    setValue(percent);
}

// ---- TCheckBox

TCheckBox::TCheckBox(QWidget* parent, const QString& name) : QCheckBox(parent) {
    setObjectName(name);
    // toggled also fires when the state is set by code, so OnClick runs then as well.
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick)
            OnClick();
    });
}

void TCheckBox::SetCaption(const QString& caption) {
    setText(caption);
    // Fits again whenever anchored; unlike TLabel there is no FitsCaption check.
    if (fit_.Anchored)
        FitCaption(*this);
}

QRect TCheckBox::CaptionRect() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
}

QSize TCheckBox::CaptionExtent(qreal scale, TCaptionWrap wrap, int width) const {
    // The caption starts where the style puts it beside the box.
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Example: a 150-wide control whose caption area is 128 wide has aside 22, so a fitting width
    // of 200 leaves 178 for the text. The height is never less than the indicator's.
    const int aside = this->width() - CaptionRect().width(); // the box, the gap and the style's margins
    const QSize text = CaptionTextSize(ScaledFont(font(), scale), this->text(), wrap, width - aside);
    const int box = style()->pixelMetric(QStyle::PM_IndicatorHeight, &opt, this);
    return {aside + text.width(), std::max(box, text.height())};
}

void TCheckBox::ApplyCaptionFit(qreal scale, TCaptionWrap wrap) {
    fit_.Scale = scale;
    fit_.Wrap = wrap;
    update();
}

void TCheckBox::paintEvent(QPaintEvent* e) {
    if (!fit_.Adjusted()) {
        QCheckBox::paintEvent(e);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    QStyleOptionButton box = opt;
    // The box is drawn by the style at its usual place, and only the caption is drawn by
    // DrawCaptionText.
    box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);
    const QRect textRect = CaptionRect();
    p.setPen(palette().color(QPalette::WindowText));
    DrawCaptionText(p, textRect, CaptionFont(), text(), fit_.Wrap, Qt::AlignLeft | Qt::AlignVCenter);
    // The focus frame surrounds the caption area, not the box.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect;
        p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool TCheckBox::hitButton(const QPoint& pos) const {
    // The caption may be drawn smaller or over several lines: the whole control takes the click.
    return fit_.Adjusted() ? rect().contains(pos) : QCheckBox::hitButton(pos);
}

} // namespace clipmint
