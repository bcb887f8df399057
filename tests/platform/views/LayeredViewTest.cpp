// The layered view: layers, transparency over the chessboard, clearing, zoom and the wheel, what a
// paint shows at each zoom and scroll position, and the layers' outer frames.
#include "platform/views/LayeredView.h"
#include "platform/core/Exceptions.h"
#include "tests/support/QtTestSupport.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

using namespace clipmint;

namespace {

TImageBitmap Solid(int w, int h, TBGR c) {
    TImageBitmap b;
    b.Allocate(w, h, TIEPixelFormat::ie24RGB);
    b.FillArea(0, 0, w - 1, h - 1, c);
    return b;
}

// What the view shows at a content point (the middle of the view pixel it lands on).
QColor Shown(const TLayeredView& view, const QImage& shot, QPointF content) {
    const QPointF at = view.ContentToView(content + QPointF(0.5, 0.5));
    return shot.pixelColor(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
}

std::vector<QScrollBar*> ShownBars(TLayeredView& view) {
    std::vector<QScrollBar*> bars;
    for (QScrollBar* b : view.findChildren<QScrollBar*>())
        if (b->isVisibleTo(&view))
            bars.push_back(b);
    return bars;
}

} // namespace

TEST(LayeredView, LayersStackAtTheirPositionsWithTheirTransparency) {
    TLayeredView view(nullptr);
    view.LayerAt(0).Bitmap = Solid(20, 10, {0, 0, 255}); // red
    const int i = view.AddBitmapLayer(Solid(4, 4, {255, 0, 0}));
    ASSERT_EQ(i, 1);
    view.LayerAt(1).PosX = 5;
    view.LayerAt(1).PosY = 3;
    QImage img = view.ComposeLayers(false);
    EXPECT_EQ(img.pixelColor(6, 4), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(2, 2), QColor(255, 0, 0));
    // A faint background: the chessboard shows through layer 0.
    view.LayerAt(0).Transparency = 70;
    img = view.ComposeLayers(true);
    const QColor faint = img.pixelColor(0, 0);
    EXPECT_GT(faint.green(), 120);                      // mostly chessboard: 70 of 255 is faint
    EXPECT_EQ(img.pixelColor(6, 4), QColor(0, 0, 255)); // layer 1 stays opaque
}

TEST(LayeredView, EmptyLayerIsTransparentAndSizedLikeTheBackground) {
    TLayeredView view(nullptr);
    view.LayerAt(0).Bitmap = Solid(30, 12, {1, 2, 3});
    view.AddEmptyLayer();
    EXPECT_EQ(view.LayerAt(1).Width(), 30);
    EXPECT_EQ(view.LayerAt(1).Height(), 12);
    EXPECT_EQ(view.ComposeLayers(false).pixelColor(5, 5), QColor(3, 2, 1));
}

TEST(LayeredView, ClearViewLeavesOnePixelOfTheBackgroundColour) {
    TLayeredView view(nullptr);
    view.SetBackgroundColor(QColor(10, 20, 30));
    view.LayerAt(0).Bitmap = Solid(8, 8, {});
    view.AddBitmapLayer(Solid(2, 2, {}));
    view.ClearView();
    ASSERT_EQ(view.LayerCount(), 1);
    EXPECT_EQ(view.LayerAt(0).Width(), 1);
    EXPECT_EQ(view.LayerAt(0).Bitmap.Pixel(0, 0), (TBGR{30, 20, 10}));
}

TEST(LayeredView, FitZoomShrinksOnlyAndTheWheelDoesNothing) {
    TLayeredView view(nullptr);
    view.resize(200 + 2 * 4 + TLayeredView::kRulerSize, 100 + 2 * 4 + TLayeredView::kRulerSize);
    view.LayerAt(0).Bitmap = Solid(400, 100, {});
    EXPECT_DOUBLE_EQ(view.FitZoom(), 0.5);
    view.LayerAt(0).Bitmap = Solid(50, 50, {});
    EXPECT_DOUBLE_EQ(view.FitZoom(), 1.0);
    view.SetZoom(1.2);
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(0, 120), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.2);
    // Content and view coordinates map both ways.
    const QPointF p = view.ContentToView(QPointF(10, 20));
    EXPECT_NEAR(view.ViewToContent(p).x(), 10, 1e-9);
    EXPECT_NEAR(view.ViewToContent(p).y(), 20, 1e-9);
}

TEST(LayeredView, PaintShowsTheLayersAtEveryZoomAndFollowsTheirChanges) {
    TLayeredView view(nullptr);
    view.resize(300, 200);
    view.LayerAt(0).Bitmap = Solid(100, 60, {0, 0, 255});        // red
    view.LayerAt(0).Bitmap.FillArea(50, 0, 99, 59, {255, 0, 0}); // the right half blue
    view.AddBitmapLayer(Solid(10, 10, {0, 255, 0}));             // green, opaque
    view.LayerAt(1).PosX = 20;
    view.LayerAt(1).PosY = 30;
    for (double zoom : {0.3, 1.0, 2.5}) {
        view.SetZoom(zoom);
        const QImage shot = view.grab().toImage();
        EXPECT_EQ(Shown(view, shot, {10, 10}), QColor(255, 0, 0)) << zoom;
        EXPECT_EQ(Shown(view, shot, {80, 50}), QColor(0, 0, 255)) << zoom;
        EXPECT_EQ(Shown(view, shot, {25, 35}), QColor(0, 255, 0)) << zoom;
    }
    // A layer changed in place, or replaced, shows at the next paint.
    view.SetZoom(1.0);
    (void)view.grab();
    view.LayerAt(0).Bitmap.FillArea(0, 0, 49, 59, {0, 0, 0});
    view.Refresh();
    EXPECT_EQ(Shown(view, view.grab().toImage(), {10, 10}), QColor(0, 0, 0));
    view.LayerAt(1).Bitmap = Solid(10, 10, {255, 255, 255});
    EXPECT_EQ(Shown(view, view.grab().toImage(), {25, 35}), QColor(255, 255, 255));
}

TEST(LayeredView, ContentLargerThanTheViewScrolls) {
    // A 640 x 360 design in the text editor's 496 x 280 view at 100 %.
    TLayeredView view(nullptr);
    view.resize(496, 280);
    view.LayerAt(0).Bitmap = Solid(640, 360, {255, 255, 255});
    view.LayerAt(0).Bitmap.SetPixel(639, 359, {0, 0, 255});
    view.SetZoom(1.0);
    const std::vector<QScrollBar*> bars = ShownBars(view);
    ASSERT_EQ(bars.size(), 2u);
    for (QScrollBar* bar : bars)
        bar->setValue(bar->maximum());
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(Shown(view, shot, {639, 359}), QColor(255, 0, 0));
    const QPoint corner = view.ContentToView({639, 359}).toPoint();
    for (QScrollBar* bar : bars)
        EXPECT_FALSE(bar->geometry().contains(corner));
    // At the size that fits there is nothing to scroll.
    view.SetZoom(view.FitZoom());
    EXPECT_TRUE(ShownBars(view).empty());
    EXPECT_EQ(view.ViewToContent(view.ContentToView({0, 0})), QPointF(0, 0));
}

TEST(LayeredView, OuterFrameIsDrawnAroundTheLayer) {
    TLayeredView view(nullptr);
    view.resize(200, 150);
    view.SetBackgroundColor(Qt::white);
    view.LayerAt(0).Bitmap = Solid(50, 40, {255, 255, 255});
    const QPointF outside(-1, 20); // the pixel left of the layer
    const QColor plain = Shown(view, view.grab().toImage(), outside);
    view.LayerAt(0).DrawOuter = true;
    view.Refresh();
    const QImage shot = view.grab().toImage();
    EXPECT_NE(Shown(view, shot, outside), plain);
    EXPECT_EQ(Shown(view, shot, outside), Shown(view, shot, {20, 40})); // below the layer
    EXPECT_EQ(Shown(view, shot, {0, 20}), QColor(255, 255, 255));       // the layer's own pixels stay
}

// A paint that cannot have the memory for a picture shows the plain background instead of ending the
// program (nothing may be thrown into Qt's event loop), and the next paint draws the layers again.
TEST(LayeredView, PaintWithoutMemoryShowsTheBackgroundAndTheNextPaintRecovers) {
    struct TShortOfMemory : TLayeredView {
        using TLayeredView::TLayeredView;
        mutable bool fail = true;
        void PaintOverlay(QPainter&) const override {
            if (fail)
                throw EOutOfMemory("Not enough memory for a picture");
        }
    } view(nullptr);
    view.LayerAt(0).Bitmap = Solid(20, 10, {0, 0, 255});
    view.resize(60, 40);
    const QColor background = view.palette().color(QPalette::Window);
    QImage shot = view.grab().toImage();
    EXPECT_EQ(Shown(view, shot, QPointF(5, 5)), background);
    view.fail = false;
    view.update();
    shot = view.grab().toImage();
    EXPECT_EQ(Shown(view, shot, QPointF(5, 5)), QColor(255, 0, 0));
}
