// The layered view: layers, transparency over the chessboard, clearing, zoom and the wheel.
#include "platform/views/LayeredView.h"
#include "tests/support/QtTestSupport.h"

#include <QWheelEvent>

using namespace clipmint;

namespace {

// Builds a w x h 24-bit bitmap of one colour. FillArea takes inclusive corners, so (0, 0) to (w -
// 1, h - 1) covers every pixel.
TImageBitmap Solid(int w, int h, TBGR c) {
    TImageBitmap b;
    b.Allocate(w, h, TIEPixelFormat::ie24RGB);
    b.FillArea(0, 0, w - 1, h - 1, c);
    return b;
}

} // namespace

TEST(LayeredView, LayersStackAtTheirPositionsWithTheirTransparency) {
    TLayeredView view(nullptr);
    // TBGR lists blue, green, red in that order, while QColor takes red, green, blue. So {255, 0,
    // 0} below is QColor(0, 0, 255).
    view.LayerAt(0).Bitmap = Solid(20, 10, {0, 0, 255}); // red
    const int i = view.AddBitmapLayer(Solid(4, 4, {255, 0, 0}));
    ASSERT_EQ(i, 1);
    view.LayerAt(1).PosX = 5;
    view.LayerAt(1).PosY = 3;
    // Layer 1 is 4 x 4 at (5, 3), so it covers x 5..8 and y 3..6. (6, 4) falls inside it and shows
    // layer 1's colour; (2, 2) falls outside it and shows the background.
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
    // The empty layer takes the background layer's 30 x 12 size. The composed pixel still shows
    // the background, so nothing in the new layer covers it.
    view.AddEmptyLayer();
    EXPECT_EQ(view.LayerAt(1).Width(), 30);
    EXPECT_EQ(view.LayerAt(1).Height(), 12);
    // Bitmap colour {1, 2, 3} in B,G,R order reads back as QColor(3, 2, 1).
    EXPECT_EQ(view.ComposeLayers(false).pixelColor(5, 5), QColor(3, 2, 1));
}

TEST(LayeredView, ClearViewLeavesOnePixelOfTheBackgroundColour) {
    TLayeredView view(nullptr);
    view.SetBackgroundColor(QColor(10, 20, 30));
    // ClearView drops every added layer. It replaces layer 0 by a single pixel of the background
    // colour.
    view.LayerAt(0).Bitmap = Solid(8, 8, {});
    view.AddBitmapLayer(Solid(2, 2, {}));
    view.ClearView();
    ASSERT_EQ(view.LayerCount(), 1);
    EXPECT_EQ(view.LayerAt(0).Width(), 1);
    // QColor(10, 20, 30) stored in B,G,R order is TBGR{30, 20, 10}.
    EXPECT_EQ(view.LayerAt(0).Bitmap.Pixel(0, 0), (TBGR{30, 20, 10}));
}

TEST(LayeredView, FitZoomShrinksOnlyAndTheWheelDoesNothing) {
    TLayeredView view(nullptr);
    // The window is the 200 x 100 area plus 4 pixels on each side plus the ruler. A 400 x 100
    // layer then fits at 200 / 400 = 0.5. A 50 x 50 layer stays at 1.0 instead of growing to 2.0.
    view.resize(200 + 2 * 4 + TLayeredView::kRulerSize, 100 + 2 * 4 + TLayeredView::kRulerSize);
    view.LayerAt(0).Bitmap = Solid(400, 100, {});
    EXPECT_DOUBLE_EQ(view.FitZoom(), 0.5);
    view.LayerAt(0).Bitmap = Solid(50, 50, {});
    EXPECT_DOUBLE_EQ(view.FitZoom(), 1.0);
    view.SetZoom(1.2);
    // One wheel notch (120) without modifiers; the zoom set just before must not change.
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(0, 120), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.2);
    // Content and view coordinates map both ways.
    const QPointF p = view.ContentToView(QPointF(10, 20));
    EXPECT_NEAR(view.ViewToContent(p).x(), 10, 1e-9);
    EXPECT_NEAR(view.ViewToContent(p).y(), 20, 1e-9);
}
