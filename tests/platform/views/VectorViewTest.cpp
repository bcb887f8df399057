// The vector view: text objects by handle, the template, mouse selection and placing, in-place
// editing, flattening into layer 0 with coverage, the colour-range alpha and the design file.
#include "platform/views/VectorView.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestRerun.h"
#include "tests/support/TestSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <cstdlib>
#include <ctime>
#include <iostream>

using namespace clipmint;

namespace {

void Mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(&w, &e);
}

void Click(TVectorView& v, QPointF content, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF at = v.ContentToView(content);
    Mouse(v, QEvent::MouseButtonPress, at, mods);
    Mouse(v, QEvent::MouseButtonRelease, at, mods);
}

struct ViewFixture : ::testing::Test {
    TVectorView view{nullptr};
    void SetUp() override {
        view.resize(400, 300);
        view.LayerAt(0).Bitmap.Allocate(200, 100, TIEPixelFormat::ie24RGB);
        view.LayerAt(0).Bitmap.FillArea(0, 0, 199, 99, TBGR{255, 255, 255});
    }
    int Add(int x, int y, const std::string& text) {
        TVectorObject o;
        o.Left = x;
        o.Top = y;
        o.Width = 40;
        o.Height = 20;
        o.Text = text;
        o.Font.Height = 16;
        return view.AddObject(o);
    }
};

} // namespace

TEST_F(ViewFixture, AnglesAreKeptInTruncatedTenthsWithinNinetyDegrees) {
    const int h = Add(0, 0, "a");
    for (auto [in, tenths] : {std::pair{12.37, 123}, {-12.37, -123}, {95.0, 900}, {-200.0, -900}}) {
        view.SetObjectTextAngle(h, in);
        EXPECT_EQ(view.Object(h).AngleTenths, tenths) << in;
    }
}

TEST_F(ViewFixture, ClickSelectsShiftAddsBandSelectsAndDragMoves) {
    const int a = Add(10, 10, "a");
    const int b = Add(100, 10, "b");
    const int c = Add(10, 60, "c");
    int changes = 0;
    view.OnSelectObject = [&] { ++changes; };
    Click(view, {15, 15});
    ASSERT_EQ(view.SelectedObjectsCount(), 1);
    EXPECT_EQ(view.SelectedObject(0), a);
    Click(view, {105, 15}, Qt::ShiftModifier);
    ASSERT_EQ(view.SelectedObjectsCount(), 2);
    EXPECT_EQ(view.SelectedObject(1), b);
    EXPECT_EQ(changes, 2);
    // Empty space clears; a rubber band takes what it touches.
    Mouse(view, QEvent::MouseButtonPress, view.ContentToView({5, 50}));
    EXPECT_EQ(view.SelectedObjectsCount(), 0);
    Mouse(view, QEvent::MouseMove, view.ContentToView({30, 95}));
    Mouse(view, QEvent::MouseButtonRelease, view.ContentToView({30, 95}));
    ASSERT_EQ(view.SelectedObjectsCount(), 1);
    EXPECT_EQ(view.SelectedObject(0), c);
    // Dragging moves the selection by the mouse's way in content pixels.
    Mouse(view, QEvent::MouseButtonPress, view.ContentToView({15, 65}));
    Mouse(view, QEvent::MouseMove, view.ContentToView({22, 61}));
    Mouse(view, QEvent::MouseButtonRelease, view.ContentToView({22, 61}));
    EXPECT_EQ(view.Object(c).Left, 17);
    EXPECT_EQ(view.Object(c).Top, 56);
    EXPECT_EQ(view.Object(a).Left, 10);
}

TEST_F(ViewFixture, PlaceTextModeAddsACopyOfTheTemplateAndEditsItInPlace) {
    view.Object(TVectorView::kTemplate).Font.Height = 21;
    view.SetMouseInteractVt(TMouseInteractVt::miPutText);
    int placed = -2;
    view.OnNewObject = [&](int h) { placed = h; };
    Click(view, {30, 40});
    ASSERT_EQ(view.ObjectsCount(), 1);
    EXPECT_EQ(placed, view.ObjectHandle(0));
    EXPECT_EQ(view.Object(placed).Left, 30);
    EXPECT_EQ(view.Object(placed).Font.Height, 21);
    ASSERT_EQ(view.EditingObject(), placed);
    auto* editor = view.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Hello"));
    view.SetEditingObject(-1);
    EXPECT_EQ(view.Object(placed).Text, "Hello");
    EXPECT_EQ(view.EditingObject(), -1);
}

TEST_F(ViewFixture, FlattenPaintsTextWithItsOwnCoverageOverATransparentBackground) {
    const int h = Add(20, 20, "HHHH");
    view.Object(h).Font.Height = 40;
    view.Object(h).Font.Color = 0x0000FF;
    view.SetAlphaForColorRange(TBGR{255, 255, 255}, TBGR{255, 255, 255}, 0);
    view.FlattenObjects();
    const TImageBitmap& b = view.LayerAt(0).Bitmap;
    ASSERT_TRUE(b.HasAlphaChannel());
    int opaqueBlue = 0;
    int partial = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const uint8_t a = b.Alpha(x, y);
            if (a == 255 && b.Pixel(x, y) == TBGR{255, 0, 0})
                ++opaqueBlue;
            else if (a > 0 && a < 255) {
                ++partial;
                EXPECT_EQ(b.Pixel(x, y), (TBGR{255, 0, 0})) << "edge pixels keep the text colour";
            }
        }
    EXPECT_GT(opaqueBlue, 50);
    EXPECT_GT(partial, 0);
    EXPECT_EQ(b.Alpha(2, 2), 0);
}

TEST_F(ViewFixture, ShadowDarkensBesideTheText) {
    const int h = Add(20, 20, "I");
    view.Object(h).Font.Height = 50;
    view.Object(h).Font.Color = 0xFFFFFF;
    view.Object(h).Shadow = true;
    view.FlattenObjects();
    int darker = 0;
    const TImageBitmap& with = view.LayerAt(0).Bitmap;
    for (int y = 0; y < with.Height(); ++y)
        for (int x = 0; x < with.Width(); ++x)
            darker += with.Pixel(x, y).r < 200;
    EXPECT_GT(darker, 10);
}

TEST_F(ViewFixture, ObjectsFileRestoresLayerAndObjects) {
    testsupport::TempDir dir;
    Add(3, 4, "one");
    const int b = Add(50, 6, "two");
    view.SetObjectShadow(b, true);
    view.LayerAt(0).Transparency = 90;
    view.SaveObjectsFile(dir.file("w.tmp"));
    TVectorView other(nullptr);
    ASSERT_TRUE(other.LoadObjectsFile(dir.file("w.tmp")));
    ASSERT_EQ(other.ObjectsCount(), 2);
    EXPECT_EQ(other.Object(other.ObjectHandle(1)), view.Object(b));
    EXPECT_EQ(other.LayerAt(0).Width(), 200);
    EXPECT_EQ(other.LayerAt(0).Transparency, 90);
    // A bad file changes nothing.
    std::ofstream(dir.file("bad.tmp")) << "garbage";
    EXPECT_FALSE(other.LoadObjectsFile(dir.file("bad.tmp")));
    EXPECT_EQ(other.ObjectsCount(), 2);
}

TEST_F(ViewFixture, KeysReachTheHandler) {
    std::vector<int> keys;
    view.OnKeyDown = [&](int key, Qt::KeyboardModifiers) { keys.push_back(key); };
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(&view, &del);
    EXPECT_EQ(keys, std::vector<int>{Qt::Key_Delete});
}

TEST_F(ViewFixture, SelectionBoxIsDrawnTurnedWithTheText) {
    // At 90 degrees the 40 x 20 box about (40, 50) stands 20 wide and 40 high: x 30..50, y 30..70.
    const int h = Add(20, 40, "");
    view.SetObjectTextAngle(h, 90);
    view.AddSelectObject(h);
    view.SetZoom(1.5);
    const QImage shot = view.grab().toImage();
    auto boxPixels = [&](QPointF from, QPointF to) {
        int n = 0;
        for (int i = 0; i <= 20; ++i) {
            const QPointF c = from + (to - from) * (i / 20.0);
            n += shot.pixelColor(view.ContentToView(c).toPoint()) == QColor(0, 120, 215);
        }
        return n;
    };
    EXPECT_GT(boxPixels({30, 62}, {30, 69}), 0) << "the turned box's left edge, below the plain box";
    EXPECT_EQ(boxPixels({52, 40}, {59, 40}), 0) << "the plain box's top edge, beside the turned box";
}

TEST_F(ViewFixture, HugeShadowedBoxDrawsLikeTheBoxItsTextNeeds) {
    // Text at the top-left of its box looks the same in any box that holds it; the shadow of a box
    // of 65535 pixels a side is worked out only where it can be seen.
    auto render = [&](QSize box, bool flatten) {
        view.RemoveAllObjects();
        view.LayerAt(0).Bitmap.FillArea(0, 0, 199, 99, TBGR{255, 255, 255});
        const int h = Add(30, 20, "Hi");
        view.Object(h).Width = box.width();
        view.Object(h).Height = box.height();
        view.Object(h).Font.Height = 30;
        view.SetObjectShadow(h, true);
        if (!flatten)
            return view.grab().toImage();
        view.FlattenObjects();
        return ToArgbImage(view.LayerAt(0).Bitmap);
    };
    for (bool flatten : {true, false}) {
        const QImage small = render({100, 60}, flatten);
        const QImage huge = render({kMaxDesignSide, kMaxDesignSide}, flatten);
        EXPECT_TRUE(small == huge) << (flatten ? "flattened" : "painted");
    }
}

namespace {

// The timed paint runs in a new run of this test program: a forked copy of a program whose Qt already
// painted would wait for the painting threads that did not come along. The variable names the
// design file the child paints; it prints the processor time and the pictures' fingerprint.
constexpr const char* kPaintDesignVariable = "VECTOR_VIEW_PAINT_DESIGN";

struct TimedPaint {
    double seconds = -1;
    size_t picture = 0;
};

// Paints the design and flattens it as the editor's OK does: the processor time of the child (all its
// threads), which other processes on a busy machine do not stretch as they stretch wall time, the
// best of three rounds.
TimedPaint PaintDesign(const std::string& file) {
    TVectorView view(nullptr);
    view.resize(496, 280);
    TimedPaint out{1e9, 0};
    for (int round = 0; round < 3; ++round) {
        if (!view.LoadObjectsFile(file))
            return {};
        const std::clock_t start = std::clock();
        const QImage shot = view.grab().toImage();
        view.FlattenObjects();
        out.seconds = std::min(out.seconds, testsupport::CpuSecondsSince(start));
        const QImage flat = ToArgbImage(view.LayerAt(0).Bitmap);
        out.picture = qHashBits(shot.constBits(), static_cast<size_t>(shot.sizeInBytes())) ^
                      qHashBits(flat.constBits(), static_cast<size_t>(flat.sizeInBytes()));
    }
    return out;
}

// The fields of the child's line that starts with the word, or none.
QList<QByteArray> ChildLine(const QByteArray& output, const QByteArray& word) {
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith(word + ' '))
            return line.split(' ');
    return {};
}

TimedPaint PaintDesignInChild(const std::string& file) {
    const QList<QByteArray> f = ChildLine(
        testsupport::RunThisTestAgain(kPaintDesignVariable, QString::fromStdString(file)), "painted");
    if (f.isEmpty())
        return {};
    return {f.value(1).toDouble(), static_cast<size_t>(f.value(2).toULongLong())};
}

} // namespace

TEST(VectorViewPaint, ShadowedTextsInHugeBoxesPaintAsFastAsInTheirOwnBoxes) {
    // A design file of shadowed texts in boxes of 8000 pixels a side, as many as the reader takes when
    // each box covers the background, reopened as the editor does, painted in a view of the editor's
    // size and flattened as its OK does. Each shadow is worked out around its text, so the huge boxes
    // give the same pictures in about the processor time boxes of 100 x 50 pixels take, measured in a
    // child process.
    if (const char* file = std::getenv(kPaintDesignVariable)) {
        const TimedPaint p = PaintDesign(file);
        std::cout << "painted " << p.seconds << " " << p.picture << std::endl;
        return;
    }
    testsupport::TempDir dir;
    auto paint = [&](QSize box) {
        TVectorDesign d;
        d.Layer.Allocate(640, 360, TIEPixelFormat::ie24RGB);
        d.Layer.FillArea(0, 0, 639, 359, TBGR{255, 255, 255});
        for (int i = 0; i < int(kHeavyDesignTexts); ++i) {
            TVectorObject o;
            o.Text = "Text " + std::to_string(i);
            o.Left = (i * 37) % 620 - 20;
            o.Top = (i * 53) % 370 - 10;
            o.Width = box.width();
            o.Height = box.height();
            o.Shadow = true;
            d.Objects.push_back(o);
        }
        const std::string file = dir.file("w" + std::to_string(box.width()) + ".tmp");
        SaveVectorDesignFile(file, d);
        return PaintDesignInChild(file);
    };
    const TimedPaint own = paint({100, 50});
    const TimedPaint huge = paint({8000, 8000});
    ASSERT_GT(own.seconds, 0.0);
    ASSERT_GT(huge.seconds, 0.0);
    EXPECT_EQ(huge.picture, own.picture);
    EXPECT_LT(huge.seconds, 3 * own.seconds + 0.05)
        << own.seconds << " s in boxes of 100 x 50, " << huge.seconds << " s in boxes of 8000 x 8000";
}

namespace {

constexpr const char* kFlattenDesignVariable = "VECTOR_VIEW_FLATTEN_DESIGN";

// FNV-1a over the colours and the alphas of the flattened background.
uint64_t Fingerprint(const TImageBitmap& b) {
    uint64_t h = 14695981039346656037ull;
    const auto add = [&h](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    for (int y = 0; y < b.Height(); ++y) {
        add(b.ScanLine(y), static_cast<size_t>(b.Width()) * 3);
        if (b.HasAlphaChannel())
            add(b.AlphaScanLine(y), static_cast<size_t>(b.Width()));
    }
    return h;
}

// Opens the design file as the text editor does and renders it as its OK does: the background's
// colour takes the background's opacity, then the texts are flattened onto it. The fingerprint of the
// result, or 0 when the file does not open.
uint64_t RenderDesign(const std::string& file) {
    TVectorView view(nullptr);
    view.resize(496, 280);
    if (!view.LoadObjectsFile(file))
        return 0;
    const TImageLayer& base = view.LayerAt(0);
    const TBGR back = base.Bitmap.Pixel(1, 1);
    view.SetAlphaForColorRange(back, back, static_cast<uint8_t>(base.Transparency));
    view.FlattenObjects();
    return Fingerprint(base.Bitmap);
}

// Renders the design in a new run of this test program, so that a design that takes too long fails by
// the child's kill rather than holding up the tests.
uint64_t RenderDesignInChild(const TVectorDesign& d) {
    testsupport::TempDir dir;
    const std::string file = dir.file("w.tmp");
    SaveVectorDesignFile(file, d);
    const QList<QByteArray> f = ChildLine(
        testsupport::RunThisTestAgain(kFlattenDesignVariable, QString::fromStdString(file)), "rendered");
    return f.isEmpty() ? 0 : f.value(1).toULongLong();
}

TVectorObject DesignText(const std::string& text, int left, int top, int fontHeight, int angleTenths) {
    TVectorObject o;
    o.Text = text;
    o.Left = left;
    o.Top = top;
    o.Width = 400;
    o.Height = fontHeight + fontHeight / 2;
    o.Font = {"DejaVu Sans", fontHeight, 0x2040C0, false, false, false};
    o.AngleTenths = angleTenths;
    o.Shadow = true;
    return o;
}

TVectorDesign DesignBackground(int width, int height, TBGR colour, int transparency) {
    TVectorDesign d;
    d.Layer.Allocate(width, height, TIEPixelFormat::ie24RGB);
    d.Layer.FillArea(0, 0, width - 1, height - 1, colour);
    d.Transparency = transparency;
    return d;
}

} // namespace

// The rendered watermarks of two heavy designs are the ones the editor has always made: texts far
// outside the background leave it untouched and only those over it show, and texts in a huge font
// show the parts of their glyphs that fall on the background, each with its shadow.
TEST(VectorViewRender, FarAwayAndHugeFontDesignsRenderAsBefore) {
    if (const char* file = std::getenv(kFlattenDesignVariable)) {
        std::cout << "rendered " << RenderDesign(file) << std::endl;
        return;
    }
    TVectorDesign far = DesignBackground(500, 500, TBGR{255, 255, 255}, 0);
    const std::string longText = [] {
        std::string s;
        while (s.size() < kMaxObjectTextBytes)
            s += "Far away text ";
        s.resize(kMaxObjectTextBytes);
        return s;
    }();
    for (int i = 0; i < 990; ++i) {
        const int side = i % 4;
        const int along = (i * 997) % 40000 - 20000;
        const int left = side == 0 ? kMaxObjectCoordinate - 70000 : side == 1 ? -kMaxObjectCoordinate : along;
        const int top = side == 2 ? kMaxObjectCoordinate - 2000 : side == 3 ? -kMaxObjectCoordinate : along;
        TVectorObject o = DesignText(longText, left, top, 40, (i * 37) % 1801 - 900);
        o.Width = kMaxDesignSide;
        far.Objects.push_back(o);
    }
    for (int i = 0; i < 10; ++i)
        far.Objects.push_back(
            DesignText("Near " + std::to_string(i), 20 + 40 * i, 30 + 45 * i, 24, 150 * i - 600));

    TVectorDesign huge = DesignBackground(400, 300, TBGR{230, 240, 250}, 128);
    const char* words[] = {"W", "Clip", "mint", "@", "Ag", "x"};
    for (int i = 0; i < 12; ++i) {
        TVectorObject o =
            DesignText(words[i % 6], -600 + 97 * i, -500 + 61 * i, kMaxFontHeight, 900 - 163 * i);
        o.Width = 1800;
        o.Font.Color = 0x101010u * static_cast<uint32_t>(i + 1);
        o.Font.Bold = i % 3 == 0;
        o.Font.Italic = i % 4 == 1;
        o.Shadow = i % 2 == 0;
        huge.Objects.push_back(o);
    }

    // The fingerprints of what the editor rendered before it left out the far texts' work.
    EXPECT_EQ(RenderDesignInChild(far), 17720494570054512384u);
    EXPECT_EQ(RenderDesignInChild(huge), 12720882778150276399u);
}
