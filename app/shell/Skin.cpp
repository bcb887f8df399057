/*
 * Draws all of the main window's chrome in code with QPainter, so no picture files are needed.
 * MakeSkinPicture draws a 100 x 100 skin whose title strip, frame and corner mark sit where
 * PaintSkinSlices expects its fixed corners and stretched edges. RoundRectRegion gives the
 * matching rounded shape, one scan row at a time. The button faces, glyphs, open-video picture and
 * flag are drawn at fixed sizes onto transparent or filled images. The only shared state is the
 * file's colour constants and kFormColor from the header.
 */
#include "app/shell/Skin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace clipmint {

namespace {

// The title gradient runs from kTitleTop, lightened to 115 % at the very top to form the
// highlight, down to kTitleBottom; kBorder is the one-pixel frame.
const QColor kTitleTop(52, 118, 196);
const QColor kTitleBottom(26, 76, 150);
const QColor kBorder(34, 78, 140);

// A closed three-point path, filled by FillPath; the point order only decides which way the
// triangle points.
QPainterPath Triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath t;
    t.moveTo(a);
    t.lineTo(b);
    t.lineTo(c);
    t.closeSubpath();
    return t;
}

// Leaves the painter with no pen and the given brush, so a caller that strokes lines afterwards
// must set its pen again.
void FillPath(QPainter& p, const QPainterPath& path, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

// Premultiplied ARGB cleared to transparent: only what is painted shows, and antialiased edges
// blend onto nothing rather than onto a background colour.
QImage NewImage(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace

// The layout matches PaintSkinSlices: the title strip (rows 0 to 32) lies inside the 40-row top
// slices and the mark lies inside the top-left 40 x 40 corner, so neither is ever stretched
// vertically. Filling with kFormColor first means any pixel not painted below is form colour.
QImage MakeSkinPicture() {
    QImage skin(100, 100, QImage::Format_ARGB32_Premultiplied);
    skin.fill(kFormColor);
    QPainter p(&skin);
    // Title strip: 31 rows of a blue gradient with a highlight along its top.
    QLinearGradient title(0, 0, 0, 31);
    title.setColorAt(0.0, kTitleTop.lighter(115));
    title.setColorAt(0.45, kTitleTop);
    title.setColorAt(1.0, kTitleBottom);
    p.fillRect(QRect(0, 0, 100, 31), title);
    p.fillRect(QRect(0, 31, 100, 1), QColor(14, 50, 110));
    p.fillRect(QRect(0, 32, 100, 1), QColor(246, 249, 253));
    // Body: a faint vertical gradient from the title down.
    QLinearGradient body(0, 33, 0, 100);
    body.setColorAt(0.0, QColor(236, 242, 249));
    body.setColorAt(0.12, kFormColor);
    body.setColorAt(1.0, kFormColor);
    p.fillRect(QRect(0, 33, 100, 67), body);
    // The frame: one dark line just inside the window region (which starts at column and row 1).
    p.setPen(kBorder);
    p.drawLine(1, 1, 98, 1);
    p.drawLine(1, 1, 1, 99);
    p.drawLine(99, 1, 99, 99);
    p.drawLine(1, 99, 99, 99);
    p.setPen(QColor(255, 255, 255, 60));
    p.drawLine(2, 2, 97, 2);
    // The program's mark in the top-left corner: a small film frame with a play triangle.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.2));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(QRectF(8.5, 8.5, 15, 13), 2, 2);
    FillPath(p, Triangle({13.5, 11.5}, {19.5, 15}, {13.5, 18.5}), QColor(255, 214, 90));
    return skin;
}

// Nine-slice copy with smoothing off. Corners are copied at their own size and edges are stretched
// along one axis only. For example, on a 400 x 300 target, the 20 source columns of the top edge
// fill 320 columns, and the 40 source rows of the side edges fill 240 rows.
void PaintSkinSlices(QImage& target, const QImage& skin) {
    const int W = target.width(), H = target.height();
    const int Ws = skin.width(), Hs = skin.height();
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const auto slice = [&](QRect from, QRect to) { p.drawImage(to, skin, from); };
    // Rectangles as left, top, right, bottom with right and bottom exclusive.
    const auto R = [](int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); };
    // The top corners are 40 x 40, so they hold the whole title strip and the mark. The bottom
    // corners are only 20 x 20.
    slice(R(0, 0, 40, 40), R(0, 0, 40, 40));
    slice(R(Ws - 40, 0, Ws, 40), R(W - 40, 0, W, 40));
    // The top edge is stretched only horizontally, so the 31-row title strip keeps its height at
    // every window width.
    slice(R(41, 0, 61, 40), R(40, 0, W - 40, 40));
    slice(R(0, Hs - 20, 20, Hs), R(0, H - 20, 20, H));
    slice(R(Ws - 20, Hs - 20, Ws, Hs), R(W - 20, H - 20, W, H));
    // The left and right edges take skin rows 40 to 80 and stretch them from row 40 down to 20
    // rows above the bottom.
    slice(R(0, 40, 20, 80), R(0, 40, 20, H - 20));
    slice(R(Ws - 20, 40, Ws, 80), R(W - 20, 40, W, H - 20));
    // The bottom edge and then the centre; the centre fills everything between the edges.
    slice(R(20, Hs - 20, Ws - 20, Hs), R(20, H - 20, W - 20, H));
    slice(R(20, 40, Ws - 20, Hs - 20), R(20, 40, W - 20, H - 20));
}

// Built as one 1-pixel-high rectangle per row, each inset from both sides by the corner curve at
// that row. A rectangle with no width or no height gives an empty region.
QRegion RoundRectRegion(int left, int top, int right, int bottom, int ellipseW, int ellipseH) {
    QRegion region;
    if (right <= left || bottom <= top)
        return region;
    // The radii are half the ellipse, but never more than half the side. An ellipse of 30 on a
    // rectangle 20 wide gives rx 10.
    const double rx = std::min(ellipseW, right - left) / 2.0;
    const double ry = std::min(ellipseH, bottom - top) / 2.0;
    for (int y = top; y < bottom; ++y) {
        // Distance of the row's centre from the nearer horizontal edge, against the corner's radius.
        const double fromEdge = std::min(y - top, bottom - 1 - y) + 0.5;
        int inset = 0;
        if (ry > 0 && fromEdge < ry) {
            const double dy = (ry - fromEdge) / ry;
            inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy))));
        }
        // Rows whose two insets meet or cross add nothing, so very small rectangles with large
        // corners can lose rows.
        if (right - inset > left + inset)
            region += QRect(left + inset, y, right - left - 2 * inset, 1);
    }
    return region;
}

// The rectangle is pulled in by half a pixel so that 1-pixel outlines fall on whole pixels and
// stay crisp under antialiasing.
QImage MakeButtonFace(QSize size, TButtonStyle style, TButtonFace face) {
    QImage img = NewImage(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Title-bar buttons are transparent when Normal or Disabled, so the title gradient shows
    // through. Hot paints a rounded tint (red for close, translucent white otherwise), and Down
    // paints a darker one.
    if (style == TButtonStyle::TitleBar || style == TButtonStyle::TitleClose) {
        if (face == TButtonFace::Normal || face == TButtonFace::Disabled)
            return img;
        QColor c = style == TButtonStyle::TitleClose ? QColor(214, 56, 48) : QColor(255, 255, 255, 60);
        if (face == TButtonFace::Down)
            c = style == TButtonStyle::TitleClose ? QColor(160, 36, 30) : QColor(0, 0, 0, 50);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(r, 3, 3);
        return img;
    }
    QColor top, bottom, edge;
    if (style == TButtonStyle::Command) {
        top = QColor(86, 160, 236);
        bottom = QColor(30, 98, 188);
        edge = QColor(22, 70, 140);
    } else {
        top = QColor(108, 170, 230);
        bottom = QColor(54, 120, 196);
        edge = QColor(40, 90, 160);
    }
    // Hot lightens both ends by 12 %, and Down swaps them so the light part is at the bottom.
    // Disabled replaces all three colours with greys whatever the style.
    switch (face) {
    case TButtonFace::Hot:
        top = top.lighter(112);
        bottom = bottom.lighter(112);
        break;
    case TButtonFace::Down:
        std::swap(top, bottom);
        top = top.darker(108);
        break;
    case TButtonFace::Disabled:
        top = QColor(196, 206, 220);
        bottom = QColor(170, 182, 198);
        edge = QColor(150, 162, 180);
        break;
    case TButtonFace::Normal:
        break;
    }
    // The stops at 0.5 and 0.51 make an almost hard step halfway down, giving a two-tone face. The
    // inner line drawn after it is a fainter white on disabled faces (alpha 60 rather than 90).
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(0.5, top.darker(104));
    g.setColorAt(0.51, bottom.lighter(106));
    g.setColorAt(1.0, bottom);
    p.setPen(edge);
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QColor(255, 255, 255, face == TButtonFace::Disabled ? 60 : 90));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
    return img;
}

// White 16 x 16 glyphs on a transparent ground. The strokes use a 1.6 pen with round caps;
// triangles are filled.
QImage MakeGlyph(TGlyph glyph) {
    QImage img = NewImage(QSize(16, 16));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor white(255, 255, 255);
    QPen pen(white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Draws a solid triangle 5 wide and 8 high from x, pointing right or left. The pen is set
    // again because FillPath cleared it; without that, the lines drawn after a triangle would not
    // show.
    const auto triangle = [&](double x, bool right) {
        FillPath(p, right ? Triangle({x, 4}, {x + 5, 8}, {x, 12}) : Triangle({x + 5, 4}, {x, 8}, {x + 5, 12}),
                 white);
        p.setPen(pen);
    };
    switch (glyph) {
    case TGlyph::Minimize:
        p.drawLine(QPointF(4, 11), QPointF(12, 11));
        break;
    case TGlyph::Close:
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        break;
    case TGlyph::PrevKeyFrame:
        p.drawLine(QPointF(2.5, 4), QPointF(2.5, 12));
        triangle(3.5, false);
        triangle(9, false);
        break;
    case TGlyph::NextFrame:
        triangle(5, true);
        p.drawLine(QPointF(12, 4), QPointF(12, 12));
        break;
    case TGlyph::NextKeyFrame:
        triangle(2, true);
        triangle(7.5, true);
        p.drawLine(QPointF(13.5, 4), QPointF(13.5, 12));
        break;
    case TGlyph::Open: {
        p.setBrush(QColor(255, 255, 255, 60));
        QPainterPath folder;
        folder.moveTo(1.5, 3.5);
        folder.lineTo(6, 3.5);
        folder.lineTo(7.5, 5);
        folder.lineTo(14.5, 5);
        folder.lineTo(14.5, 13);
        folder.lineTo(1.5, 13);
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case TGlyph::Save:
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(QRectF(2, 2, 12, 12), 1.5, 1.5);
        p.drawRect(QRectF(5, 2, 6, 4));
        p.drawRect(QRectF(4.5, 9, 7, 5));
        break;
    case TGlyph::Help:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7, QFont::Bold));
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case TGlyph::GoTo:
        triangle(5.5, true);
        break;
    }
    return img;
}

// Sprocket holes are 13.5 apart, seven per row, above and below the picture area. The play circle
// sits at the image centre (64, 64).
QImage MakeOpenVideoPicture() {
    QImage img = NewImage(QSize(128, 128));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A film strip with a play button over it.
    const QRectF film(14, 26, 100, 76);
    QLinearGradient g(film.topLeft(), film.bottomLeft());
    g.setColorAt(0, QColor(70, 84, 104));
    g.setColorAt(1, QColor(38, 48, 64));
    p.setPen(QPen(QColor(30, 38, 52), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(film, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(224, 232, 241));
    for (int i = 0; i < 7; ++i) {
        p.drawRoundedRect(QRectF(20 + i * 13.5, 31, 8, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(20 + i * 13.5, 90, 8, 7), 1.5, 1.5);
    }
    p.setBrush(QColor(110, 170, 230));
    p.drawRect(QRectF(20, 42, 88, 44));
    const QPointF c(64, 64);
    QRadialGradient rg(c, 22);
    rg.setColorAt(0, QColor(255, 255, 255));
    rg.setColorAt(1, QColor(232, 240, 250));
    p.setBrush(rg);
    p.setPen(QPen(QColor(30, 98, 188), 2));
    p.drawEllipse(c, 18, 18);
    FillPath(p, Triangle({58, 54}, {74, 64}, {58, 74}), QColor(30, 98, 188));
    // A plus badge: "open".
    p.setBrush(QColor(60, 170, 90));
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QPointF(104, 100), 13, 13);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(104, 94), QPointF(104, 106));
    p.drawLine(QPointF(98, 100), QPointF(110, 100));
    return img;
}

// Format_ARGB32 filled with opaque blue, so unlike the other pictures this one has no transparent
// pixels. A white circle is crossed by a horizontal and a vertical line.
QImage MakeDefaultFlag() {
    QImage img(18, 13, QImage::Format_ARGB32);
    img.fill(QColor(40, 90, 170));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4.5, 1.5, 9, 9));
    p.drawLine(QPointF(4.5, 6), QPointF(13.5, 6));
    p.drawLine(QPointF(9, 1.5), QPointF(9, 10.5));
    return img;
}

} // namespace clipmint
