// The drop shadow: its bitmap, worked by hand on a small case and checked on the main window's shape,
// and the shadow window following its form.
#include <gtest/gtest.h>

#include "app/shell/FormShadow.h"
#include "app/shell/Skin.h"
#include "tests/support/QtTestSupport.h"

using namespace clipmint;

namespace {

QImage GreyBitmap(int w, int h, std::initializer_list<int> blues) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0, 0, 0, 255));
    auto it = blues.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, ++it) {
            uint8_t* px = img.scanLine(y) + 4 * x;
            px[0] = px[1] = px[2] = static_cast<uint8_t>(*it);
        }
    return img;
}

int Blue(const QImage& img, int x, int y) {
    return img.constScanLine(y)[4 * x];
}
int Alpha(const QImage& img, int x, int y) {
    return img.constScanLine(y)[4 * x + 3];
}

} // namespace

TEST(ShadowBitmap, BlurPassWorkedByHand) {
    // Radius 1 over a 3 x 3 bitmap with a white centre. Rows run top to bottom and read what the pass
    // wrote already: row 0 takes its upper samples from itself, row 2 its lower ones.
    QImage img = GreyBitmap(3, 3, {0, 0, 0, 0, 255, 0, 0, 0, 0});
    BlurPass(img, 1);
    const int expected[3][3] = {{63, 15, 67}, {19, 32, 20}, {12, 12, 16}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(Blue(img, x, y), expected[y][x]) << x << "," << y;
            EXPECT_EQ(Alpha(img, x, y), 255); // the blur leaves alpha alone
        }
}

TEST(ShadowBitmap, PremultipliedColourAndRecolouringKeepAlpha) {
    EXPECT_EQ(PremultiplyTable()[128][63], 31);
    EXPECT_EQ(PremultiplyTable()[255][255], 255);
    QImage img = GreyBitmap(1, 1, {63});
    RenderShadowPixels(img, QColor(128, 128, 128), true);
    EXPECT_EQ(Alpha(img, 0, 0), 63);
    EXPECT_EQ(Blue(img, 0, 0), 31);
    RenderShadowPixels(img, QColor(255, 0, 0), false);
    EXPECT_EQ(Alpha(img, 0, 0), 63);
    EXPECT_EQ(img.constScanLine(0)[2], 63); // red 255 at alpha 63
    EXPECT_EQ(Blue(img, 0, 0), 0);
}

TEST(ShadowBitmap, MainWindowShape) {
    const QRegion region = RoundRectRegion(1, 1, 479, 632, 9, 9);
    const QImage bmp = MakeShadowBitmap(479, 632, region, QColor(128, 128, 128));
    ASSERT_EQ(bmp.size(), QSize(511, 664));
    // Inside the form's shape nothing of the shadow shows.
    for (QPoint p : {QPoint(240, 300), QPoint(2, 300), QPoint(478, 300), QPoint(240, 631), QPoint(5, 5)}) {
        ASSERT_TRUE(region.contains(p));
        EXPECT_EQ(Alpha(bmp, p.x() + 16, p.y() + 16), 0) << p.x() << "," << p.y();
    }
    // The rounded corners and the column and row outside the region keep the blurred shade.
    for (QPoint p :
         {QPoint(0, 0), QPoint(1, 1), QPoint(478, 0), QPoint(0, 631), QPoint(478, 631), QPoint(0, 300)}) {
        ASSERT_FALSE(region.contains(p));
        EXPECT_GT(Alpha(bmp, p.x() + 16, p.y() + 16), 0) << p.x() << "," << p.y();
    }
    // The blur reaches six pixels: the bitmap's own corners stay clear, the edge next to the form not.
    EXPECT_EQ(Alpha(bmp, 0, 0), 0);
    EXPECT_GT(Alpha(bmp, 14, 300), 0);
}

TEST(ShadowBitmap, RectangularFormWithoutRegion) {
    const QImage bmp = MakeShadowBitmap(20, 10, QRegion(), QColor(0, 0, 0));
    ASSERT_EQ(bmp.size(), QSize(52, 42));
    EXPECT_EQ(Alpha(bmp, 16, 16), 0);
    EXPECT_GT(Alpha(bmp, 15, 15), 0);
}

TEST(ShadowWindow, FollowsItsFormAndRedrawsOnlyOnResize) {
    QWidget form(nullptr, Qt::Window | Qt::FramelessWindowHint);
    form.setGeometry(100, 120, 200, 150);
    TFormShadow shadow;
    shadow.AttachToForm(&form);
    shadow.ChangeShadowColor(QColor(128, 128, 128));
    form.show();
    shadow.SetShadowVisible(true);
    EXPECT_TRUE(shadow.isVisible());
    EXPECT_EQ(shadow.geometry(), QRect(84, 104, 232, 182));
    EXPECT_FALSE(shadow.isActiveWindow());
    EXPECT_TRUE(shadow.testAttribute(Qt::WA_TransparentForMouseEvents));
    const int built = shadow.RebuildCount();

    form.move(300, 300);
    EXPECT_EQ(shadow.pos(), QPoint(284, 284));
    EXPECT_EQ(shadow.RebuildCount(), built);
    form.resize(220, 150);
    EXPECT_EQ(shadow.RebuildCount(), built + 1);
    EXPECT_EQ(shadow.ShadowBitmap().size(), QSize(252, 182));

    form.showMinimized();
    EXPECT_FALSE(shadow.isVisible());
    form.showNormal();
    EXPECT_TRUE(shadow.isVisible());
    shadow.SetShadowVisible(false);
    EXPECT_FALSE(shadow.isVisible());
}

namespace {

// Counts how often a window was raised.
class RaiseCounter : public QObject {
  public:
    int raises = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ZOrderChange)
            ++raises;
        return false;
    }
};

} // namespace

TEST(ShadowWindow, RestackedUnderItsFormOnEveryActivationAndRaise) {
    QWidget form(nullptr, Qt::Window | Qt::FramelessWindowHint);
    form.setGeometry(100, 120, 200, 150);
    TFormShadow shadow;
    shadow.AttachToForm(&form);
    form.show();
    shadow.SetShadowVisible(true);
    ASSERT_TRUE(shadow.isVisible());
    RaiseCounter shadowRaises, formRaises;
    shadow.installEventFilter(&shadowRaises);
    form.installEventFilter(&formRaises);
    // The user switched to another window and back: the shadow goes up, the form over it.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    EXPECT_EQ(shadowRaises.raises, 1);
    EXPECT_EQ(formRaises.raises, 1);
    form.raise();
    EXPECT_EQ(shadowRaises.raises, 2);
    EXPECT_EQ(formRaises.raises, 3); // the program's raise and the one over the shadow
}
