/*
 * Implements the spin edit, drop-down list and track bar declared in Editors.h. TSpinEdit keeps no
 * number of its own: its value is always read from the line edit's text, so SetValue, stepping and
 * the focus-out check all write formatted text, and the text-change signal drives OnChange. A
 * shared proxy style gives every spin edit its thin frame and narrow arrows. TTrackBar paints
 * itself and maps between positions and pixels with the same margin, so clicks land where the
 * thumb is drawn. Its drag state runs from a press to the release, focus loss or hiding.
 */
#include "platform/ui/Editors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionSpinBox>
#include <cmath>

#include "platform/core/Numeric.h"

namespace clipmint {

// ---- TSpinEdit

namespace {

// The number fields' look: a thin frame (the outline and one pixel inside it) and narrow arrows, so that
// five digits fit a field of 50 pixels; everything else is the application's style.
class TNumberFieldStyle final : public QProxyStyle {
  public:
    explicit TNumberFieldStyle(QStyle* base) : QProxyStyle(base) {}

    // Example: a 50×22 field has inside x 2..47 and height 18, so the arrows start at x 39 (9
    // wide), the edit field is 37 wide, and up and down are 9 high each.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (control != CC_SpinBox || !spin || !spin->frame ||
            spin->buttonSymbols == QAbstractSpinBox::NoButtons)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect inside = option->rect.adjusted(kFrame, kFrame, -kFrame, -kFrame);
        const int arrowsLeft = inside.right() + 1 - kArrowsWidth;
        const int upHeight = inside.height() / 2;
        switch (part) {
        case SC_SpinBoxEditField:
            return QRect(inside.left(), inside.top(), arrowsLeft - inside.left(), inside.height());
        case SC_SpinBoxUp:
            return QRect(arrowsLeft, inside.top(), kArrowsWidth, upHeight);
        case SC_SpinBoxDown:
            return QRect(arrowsLeft, inside.top() + upHeight, kArrowsWidth, inside.height() - upHeight);
        default:
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
    }

  private:
    static constexpr int kFrame = 2;
    static constexpr int kArrowsWidth = 9;
};

// One style for every number field of the application, made on the application's own style and
// deleted with the application.
QStyle* NumberFieldStyle() {
    // The QPointer goes null if the style is ever deleted, so the next call builds a new one. The
    // proxy takes ownership of the base style made from the current style's name.
    static QPointer<QStyle> style;
    if (!style) {
        style = new TNumberFieldStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent, const QString& name) : QAbstractSpinBox(parent) {
    setObjectName(name);
    setStyle(NumberFieldStyle());
    // The edit's own two pixels beside the text shrink to one.
    lineEdit()->setTextMargins(-1, 0, -1, 0);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    lineEdit()->setText(QStringLiteral("0"));
    // textChanged fires for SetText and SetValue as well as typing, so OnChange sees program
    // changes too.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

QString TSpinEdit::Format(double v) {
    // Whole numbers print without exponent: 1e7 gives "10000000" rather than the default "1e+07".
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v);
}

QString TSpinEdit::Text() const {
    return lineEdit()->text();
}

void TSpinEdit::SetText(const QString& text) {
    typing_ = false;
    lineEdit()->setText(text);
}

// Text the validator lets through but that is no number, such as "-" or ".", reads as the minimum.
double TSpinEdit::Value() const {
    const QString t = lineEdit()->text().trimmed();
    if (t.isEmpty())
        return blankValue_ ? *blankValue_ : BlankTakesMinimum() ? Min() : 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : Min();
}

int TSpinEdit::IntValue() const {
    return Round32(Value());
}

void TSpinEdit::SetValue(double v) {
    // Written as a negated comparison so that NaN, which fails every comparison, is caught here.
    // Min() never exceeds max_, so the two checks cannot conflict.
    if (!(v >= Min()))
        v = Min(); // NaN takes the minimum as well
    if (v > max_)
        v = max_;
    typing_ = false;
    lineEdit()->setText(Format(v));
}

// Only the range changes; the text is left as it is.
void TSpinEdit::SetMin(double v) {
    min_ = v;
    if (max_ < min_)
        max_ = min_;
}

void TSpinEdit::SetMax(double v) {
    max_ = v;
    SetValue(Value());
}

void TSpinEdit::stepBy(int steps) {
    // Going through SetValue clamps the result and clears typing_, so arrow steps are not counted
    // as typing.
    SetValue(Value() + steps * increment_);
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    // Both directions stay enabled even at a bound; SetValue clamps the step instead.
    if (!isEnabled() || isReadOnly())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    // Accepts an optional minus, digits and an optional fraction, with spaces around. Empty text
    // is acceptable too. Everything else, such as exponents or commas, is refused outright.
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d*(\\.\\d*)?\\s*$"));
    return number.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

void TSpinEdit::keyPressEvent(QKeyEvent* e) {
    // Keys that step the value set it (and end the typing) on their way through.
    typing_ = true;
    QAbstractSpinBox::keyPressEvent(e);
}

void TSpinEdit::focusOutEvent(QFocusEvent* e) {
    // Read before resetting, so OnExit fires only when the user typed since the field was entered.
    // Values inside the range are left as typed.
    const bool typed = typing_;
    typing_ = false;
    if (!lineEdit()->text().trimmed().isEmpty()) {
        const double v = Value();
        if (v < Min() || v > max_)
            SetValue(v);
    } else if (BlankTakesMinimum()) {
        SetValue(Min());
    }
    QAbstractSpinBox::focusOutEvent(e);
    if (typed && OnExit)
        OnExit();
}

// ---- TComboBox

TComboBox::TComboBox(QWidget* parent, const QString& name) : QComboBox(parent) {
    setObjectName(name);
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] {
        if (OnChange)
            OnChange();
    });
}

void TComboBox::SetItemIndex(int i) {
    // -1 shows no selection.
    setCurrentIndex(i >= 0 && i < count() ? i : -1);
}

QStringList TComboBox::Items() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void TComboBox::SetItems(const QStringList& items) {
    clear();
    addItems(items);
    // addItems on an emptied list selects its first item; this undoes that.
    setCurrentIndex(-1);
}

// ---- TTrackBar

TTrackBar::TTrackBar(QWidget* parent, const QString& name) : QSlider(Qt::Horizontal, parent) {
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    setRange(0, 10);
    setPageStep(2);
    // valueChanged fires on setValue as well, so program moves also reach OnChange.
    connect(this, &QSlider::valueChanged, this, [this] {
        if (OnChange)
            OnChange();
    });
}

// Min and Max come from language files as any 32-bit values, so their span is taken in 64 bits.
int TTrackBar::PositionToX(int v) const {
    // Example: width 200 gives usable 177; with range 0..10, value 5 maps to 11 + 5·177/10 = 99. A
    // span of at least 1 avoids dividing by zero when Min equals Max.
    const int64_t span = std::max<int64_t>(1, int64_t{maximum()} - minimum());
    const int64_t usable = std::max(1, width() - 2 * kMargin - 1);
    return kMargin + static_cast<int>((int64_t{v} - minimum()) * usable / span);
}

int TTrackBar::XToPosition(int x) const {
    const int64_t span = int64_t{maximum()} - minimum();
    const int usable = std::max(1, width() - 2 * kMargin - 1);
    // Clicks in the margins clamp to the ends. Example: x 99 gives f ≈ 0.497, which rounds to
    // position 5, the inverse of the example above.
    const double f = std::clamp((static_cast<double>(x) - kMargin) / usable, 0.0, 1.0);
    return static_cast<int>(
        std::clamp<int64_t>(minimum() + Round(f * static_cast<double>(span)), minimum(), maximum()));
}

void TTrackBar::MoveBy(int64_t delta) {
    // The sum is taken in 64 bits so that a step past an int limit clamps instead of overflowing.
    setValue(static_cast<int>(std::clamp<int64_t>(int64_t{value()} + delta, minimum(), maximum())));
}

void TTrackBar::keyPressEvent(QKeyEvent* e) {
    bool consumed = false;
    if (OnKeyDown)
        OnKeyDown(e->key(), e->modifiers(), consumed);
    if (consumed) {
        e->accept();
        return;
    }
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Plus:
    case Qt::Key_Right:
        MoveBy(1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Minus:
    case Qt::Key_Left:
        MoveBy(-1);
        break;
    // PageUp lowers the position and PageDown raises it, the reverse of the arrow keys.
    case Qt::Key_PageUp:
        MoveBy(-int64_t{pageStep()});
        break;
    case Qt::Key_PageDown:
        MoveBy(pageStep());
        break;
    case Qt::Key_Home:
        setValue(minimum());
        break;
    case Qt::Key_End:
        setValue(maximum());
        break;
    default:
        // Unhandled keys skip QSlider's own key handling.
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TTrackBar::mousePressEvent(QMouseEvent* e) {
    // Other buttons are dropped without reaching QSlider. A left press jumps the thumb straight to
    // the clicked spot.
    if (e->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    setValue(XToPosition(e->position().toPoint().x()));
    e->accept();
}

void TTrackBar::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_)
        setValue(XToPosition(e->position().toPoint().x()));
    e->accept();
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* e) {
    const bool dragged = dragging_;
    dragging_ = false;
    // Recorded on every release, but OnRelease fires only for a drag that began with a press here.
    releasePosition_ = XToPosition(e->position().toPoint().x());
    e->accept();
    if (dragged && OnRelease)
        OnRelease();
}

void TTrackBar::focusOutEvent(QFocusEvent* e) {
    dragging_ = false;
    QSlider::focusOutEvent(e);
}

void TTrackBar::hideEvent(QHideEvent* e) {
    dragging_ = false;
    QSlider::hideEvent(e);
}

void TTrackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isEnabled();
    const int cy = height() / 2;
    // The channel runs 2 pixels past the left margin and 1 past the right one.
    const QRectF channel(kMargin - 2, cy - 3, width() - 2 * kMargin + 3, 6);
    p.setPen(QColor(150, 166, 188));
    p.setBrush(on ? QColor(250, 252, 255) : QColor(236, 240, 245));
    p.drawRoundedRect(channel, 3, 3);
    // Drawn only for a non-empty selection, clipped to Min..Max and at least one pixel wide.
    if (selEnd_ > selStart_) {
        const int x1 = PositionToX(std::max(selStart_, minimum()));
        const int x2 = PositionToX(std::min(selEnd_, maximum()));
        p.setPen(Qt::NoPen);
        p.setBrush(on ? QColor(64, 140, 220) : QColor(160, 180, 205));
        p.drawRect(QRectF(x1, cy - 2, std::max(1, x2 - x1), 4));
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(90, 120, 160), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const int tx = PositionToX(value());
    // A 12×16 thumb centred on the position's x.
    const QRectF thumb(tx - 6, cy - 8, 12, 16);
    QLinearGradient g(thumb.topLeft(), thumb.bottomLeft());
    g.setColorAt(0, on ? QColor(120, 180, 245) : QColor(210, 218, 228));
    g.setColorAt(1, on ? QColor(30, 100, 190) : QColor(170, 180, 195));
    p.setPen(on ? QColor(20, 70, 140) : QColor(150, 160, 175));
    p.setBrush(g);
    p.drawRoundedRect(thumb, 3, 3);
}

} // namespace clipmint
