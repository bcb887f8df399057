#include "platform/ui/CaptionFit.h"

#include <QPainter>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/ui/Controls.h"

namespace clipmint {

namespace {

// The free pixels kept between a caption and the control next to it.
constexpr int kGap = 2;
// The sizes a caption is tried at, largest first: steps of half a point on an 8-point font.
constexpr qreal kScales[] = {1.0, 15.0 / 16, 14.0 / 16, 13.0 / 16, 12.0 / 16};

QTextOption::WrapMode ToWrapMode(TCaptionWrap wrap) {
    switch (wrap) {
    case TCaptionWrap::Words:
        return QTextOption::WordWrap;
    case TCaptionWrap::Anywhere:
        return QTextOption::WrapAtWordBoundaryOrAnywhere;
    case TCaptionWrap::None:
        break;
    }
    return QTextOption::NoWrap;
}

// Lays the text out in lines of lineWidth; returns the height of all lines and the widest line.
QSizeF Layout(QTextLayout& layout, TCaptionWrap wrap, qreal lineWidth, Qt::Alignment alignment) {
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(ToWrapMode(wrap));
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0, widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

struct TRoom {
    int Left = 0, Right = 0; // right exclusive
};

// A control whose caption is fitted.
struct TPlaced {
    QWidget* Control;
    IFittedCaption* Caption;
};

IFittedCaption* FittedCaptionOf(QWidget* w) {
    auto* c = dynamic_cast<IFittedCaption*>(w);
    return c && c->FitsCaption() && !w->isHidden() ? c : nullptr;
}

// The anchor: the place the fit started from last time, unless the window has moved or resized the
// control since.
QRect AnchorOf(QWidget& w, TCaptionFit& fit) {
    if (!fit.Anchored || w.geometry() != fit.Fitted) {
        fit.Anchor = w.geometry();
        fit.Anchored = true;
    }
    return fit.Anchor;
}

// The anchored edge, kept inside the parent.
int AnchorEdge(const IFittedCaption& c, const QRect& anchor, const QRect& inside) {
    const int edge = c.GrowsLeft() ? anchor.x() + anchor.width() : anchor.x();
    return std::clamp(edge, inside.left(), inside.left() + inside.width());
}

// The controls beside w that its caption must not cover: shown, not a separator line (those follow
// the captions they belong to), and not lying under w's anchor (a background, or a picture shown in
// another state of the window, such as the video over the empty-state hints).
std::vector<QRect> Obstacles(const QWidget& w, QPoint anchorPoint) {
    std::vector<QRect> out;
    for (QObject* o : w.parentWidget()->children()) {
        auto* s = qobject_cast<QWidget*>(o);
        if (!s || s == &w || s->isHidden() || s->isWindow() || qobject_cast<TSeparator*>(s))
            continue;
        if (s->geometry().contains(anchorPoint))
            continue;
        out.push_back(s->geometry());
    }
    return out;
}

void FitAt(QWidget& w, IFittedCaption& c, const QRect& anchor) {
    QWidget* parent = w.parentWidget();
    if (!parent)
        return;
    const QRect inside = parent->contentsRect();
    const int edge = AnchorEdge(c, anchor, inside);
    const int rowTop = anchor.y(), rowBottom = anchor.y() + anchor.height();
    const int centre = anchor.y() + anchor.height() / 2;
    const auto obstacles = Obstacles(w, QPoint(c.GrowsLeft() ? edge - 1 : edge, centre));

    // The room along the row, from the anchored edge to the next control or the parent's edge.
    TRoom room{inside.left(), inside.left() + inside.width()};
    (c.GrowsLeft() ? room.Right : room.Left) = edge;
    for (const QRect& o : obstacles) {
        if (o.y() >= rowBottom || o.y() + o.height() <= rowTop)
            continue;
        if (c.GrowsLeft() && o.x() + o.width() <= edge)
            room.Left = std::max(room.Left, o.x() + o.width() + kGap);
        else if (!c.GrowsLeft() && o.x() >= edge)
            room.Right = std::min(room.Right, o.x() - kGap);
    }
    const int roomWidth = std::max(0, room.Right - room.Left);

    // Places a candidate if it fits in the room and between the controls above and below.
    const auto place = [&](QSize need, TCaptionWrap wrap, bool force) -> std::optional<QRect> {
        if (need.width() > roomWidth && !force)
            return std::nullopt;
        // Lines broken for the room keep it, so that they break the same way when drawn.
        int width = wrap == TCaptionWrap::None ? std::min(need.width(), roomWidth) : roomWidth;
        if (c.KeepsAnchorWidth())
            width = std::max(width, std::min(anchor.width(), roomWidth));
        const int x = c.GrowsLeft() ? room.Right - width : room.Left;
        int top = inside.top(), bottom = inside.top() + inside.height();
        for (const QRect& o : obstacles) {
            // A caption not fitted yet stands at its anchor without width, but its row is taken.
            if (o.x() >= x + width || o.x() + std::max(1, o.width()) <= x)
                continue;
            if (o.y() + o.height() <= centre)
                top = std::max(top, o.y() + o.height() + kGap);
            else if (o.y() > centre)
                bottom = std::min(bottom, o.y() - kGap);
        }
        const int free = std::max(0, bottom - top);
        if (need.height() > free && !force)
            return std::nullopt;
        // A control that keeps its row keeps as much of it as the rows beside it leave.
        int height = c.KeepsRow() ? std::max(need.height(), std::min(anchor.height(), free)) : need.height();
        height = std::min(height, free);
        const int wanted = c.KeepsRow() ? centre - height / 2 : anchor.y();
        return QRect(x, std::clamp(wanted, top, std::max(top, bottom - height)), width, height);
    };

    const auto apply = [&](const QRect& r, qreal scale, TCaptionWrap wrap) {
        c.ApplyCaptionFit(scale, wrap);
        w.setGeometry(r);
        c.CaptionFit().Fitted = w.geometry();
    };
    for (qreal scale : kScales)
        for (TCaptionWrap wrap : {TCaptionWrap::None, TCaptionWrap::Words})
            if (const auto r = place(c.CaptionExtent(scale, wrap, roomWidth), wrap, false)) {
                apply(*r, scale, wrap);
                return;
            }
    for (qreal scale : kScales)
        if (const auto r = place(c.CaptionExtent(scale, TCaptionWrap::Anywhere, roomWidth),
                                 TCaptionWrap::Anywhere, false)) {
            apply(*r, scale, TCaptionWrap::Anywhere);
            return;
        }
    // No room at all: the smallest letters in what room there is.
    const qreal smallest = kScales[std::size(kScales) - 1];
    apply(*place(c.CaptionExtent(smallest, TCaptionWrap::Anywhere, roomWidth), TCaptionWrap::Anywhere, true),
          smallest, TCaptionWrap::Anywhere);
}

} // namespace

QFont ScaledFont(const QFont& font, qreal scale) {
    if (scale == 1.0)
        return font;
    QFont f = font;
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * scale))));
    else
        f.setPointSizeF(f.pointSizeF() * scale);
    return f;
}

QSize CaptionTextSize(const QFont& font, const QString& text, TCaptionWrap wrap, int width) {
    if (text.isEmpty())
        return {0, 0};
    QTextLayout layout(text, font);
    const qreal lineWidth = wrap == TCaptionWrap::None ? 1e6 : std::max(1, width);
    const QSizeF s = Layout(layout, wrap, lineWidth, Qt::AlignLeft);
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

void DrawCaptionText(QPainter& p, const QRect& r, const QFont& font, const QString& text, TCaptionWrap wrap,
                     Qt::Alignment alignment) {
    if (text.isEmpty())
        return;
    QTextLayout layout(text, font);
    const QSizeF s = Layout(layout, wrap, std::max(1, r.width()), alignment);
    qreal top = r.top();
    if (alignment & Qt::AlignVCenter)
        top += (r.height() - s.height()) / 2;
    else if (alignment & Qt::AlignBottom)
        top += r.height() - s.height();
    layout.draw(&p, QPointF(r.left(), top));
}

int PlaceCaptionColumn(TCaptionColumn& column) {
    if (column.Captions.empty())
        return 0;
    // A caption fitted since the last placing stands, for this, where the placing put it: a fit only
    // fills in its room. Moved or resized otherwise, its right edge or its row is its own.
    for (auto& [control, place] : column.Captions) {
        QRect now = control->geometry();
        if (auto* c = dynamic_cast<IFittedCaption*>(control))
            if (const TCaptionFit& fit = c->CaptionFit(); fit.Anchored && now == fit.Fitted)
                now = fit.Anchor;
        if (now.x() + now.width() != place.x() + place.width() + column.Shift || now.y() != place.y() ||
            now.height() != place.height())
            place = QRect(now.x() + now.width() - place.width(), now.y(), place.width(), now.height());
    }
    for (auto& [control, place] : column.Rows)
        if (control->x() != place.x() + column.Shift)
            place.moveLeft(control->x());
    QWidget* parent = column.Captions.front().first->parentWidget();
    const int inside = parent ? parent->contentsRect().left() : 0;
    // What the most needing caption lacks: laid out a word to a line, it is as wide as its longest word.
    int wanted = 0;
    for (const auto& [control, place] : column.Captions)
        if (auto* c = dynamic_cast<IFittedCaption*>(control))
            wanted = std::max(wanted, c->CaptionExtent(1.0, TCaptionWrap::Words, 1).width() -
                                          (place.x() + place.width() - inside));
    // The free room right of each row, up to the first control beside it that stays.
    const auto inColumn = [&column](const QWidget* w) {
        const auto is = [w](const auto& entry) { return entry.first == w; };
        return std::any_of(column.Captions.begin(), column.Captions.end(), is) ||
               std::any_of(column.Rows.begin(), column.Rows.end(), is);
    };
    std::vector<QRect> staying;
    if (parent)
        for (QObject* o : parent->children())
            if (auto* s = qobject_cast<QWidget*>(o);
                s && !s->isHidden() && !s->isWindow() && !qobject_cast<TSeparator*>(s) && !inColumn(s))
                staying.push_back(s->geometry());
    int shift = wanted;
    for (const auto& [control, place] : column.Rows)
        for (const QRect& s : staying)
            if (s.top() <= place.bottom() && place.top() <= s.bottom() && s.x() >= place.x() + place.width())
                shift = std::min(shift, s.x() - kGap - (place.x() + place.width()));
    shift = std::max(shift, 0);

    // Each caption stands at its place moved by the shift, and is fitted from there: what an earlier
    // language's texts made of it (a row taken over, a width of nothing) is not carried on.
    for (const auto& [control, place] : column.Captions) {
        const QRect at = place.translated(shift, 0);
        control->setGeometry(at);
        if (auto* c = dynamic_cast<IFittedCaption*>(control)) {
            TCaptionFit& fit = c->CaptionFit();
            fit.Anchored = true;
            fit.Anchor = at;
            fit.Fitted = control->geometry();
        }
    }
    for (const auto& [control, place] : column.Rows)
        control->move(place.x() + shift, control->y());
    column.Shift = shift;
    return shift;
}

void FitCaption(QWidget& control) {
    if (IFittedCaption* c = FittedCaptionOf(&control))
        FitAt(control, *c, AnchorOf(control, c->CaptionFit()));
}

void FitCaptions(QWidget& window) {
    std::vector<TPlaced> placed;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (IFittedCaption* c = FittedCaptionOf(w))
            if (w->window() == &window)
                placed.push_back({w, c});
    // Every caption first stands at its anchored edge with nothing but its row, so that none is
    // squeezed by the text another had before.
    for (const TPlaced& p : placed) {
        TCaptionFit& fit = p.Caption->CaptionFit();
        const QRect anchor = AnchorOf(*p.Control, fit);
        QRect parked = anchor;
        if (!p.Caption->KeepsAnchorWidth())
            parked = QRect(p.Caption->GrowsLeft() ? anchor.x() + anchor.width() : anchor.x(), anchor.y(), 0,
                           anchor.height());
        p.Control->setGeometry(parked);
        fit.Fitted = p.Control->geometry();
    }
    for (const TPlaced& p : placed)
        FitAt(*p.Control, *p.Caption, p.Caption->CaptionFit().Anchor);
}

} // namespace clipmint
