// The preview window: the frame it shows is the frame the conversion writes (read back by giflib),
// it re-renders in place, places the frame for stretch and crop, writes its information texts, and
// opens, relabels and closes as one window.
#include "app/core/AppDir.h"
#include "app/core/Conversion.h"
#include "app/preview/FrmPreveiw.h"
#include "tests/app/ConversionSupport.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/WindowTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScreen>

using namespace clipmint;
using testsupport::PhotoFrame;

namespace {

struct PreviewFixture : ::testing::Test {
    testsupport::ScriptedDialogs dialogs;
    TFrameBitmap frame = PhotoFrame(96, 64);
    TImageBitmap watermark;
    int refreshes = 0;

    TPreviewSetup Setup(const QString& language = {}) {
        TPreviewSetup s;
        s.Dialogs = &dialogs;
        s.AppDir = QString::fromStdString(GetAppDir());
        s.Language = language;
        s.Refresh = [this] { ++refreshes; };
        return s;
    }
    void TearDown() override {
        ClosePreview();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TFrmPreveiw& Show(const TPreviewOptions& o, const QString& language = {}) {
        ShowPreview(Setup(language), QStringLiteral("Gif preview"), 100, 80, &frame, &watermark, o);
        FlushPreview(); // an open window renders after a short delay
        EXPECT_NE(PreviewWindow(), nullptr);
        return *PreviewWindow();
    }
};

TPreviewOptions Crop(int bits) {
    return {false, 150, 80, 50, 10, 7, 5, 4, bits};
}

TPreviewOptions Stretch(int bits) {
    return {true, 100, 64, 40, 0, 0, 30, 20, bits};
}

// A watermark with an alpha plane: a solid square fading to the right.
TImageBitmap FadingSquare() {
    TImageBitmap w;
    w.Allocate(20, 12, TIEPixelFormat::ie24RGB);
    w.FillArea(0, 0, 19, 11, TBGR{20, 200, 240});
    w.EnsureAlphaChannel();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            w.SetAlpha(x, y, static_cast<uint8_t>(255 - x * 12));
    return w;
}

// Frame 0 of the GIF the conversion writes from the same picture and options, as giflib reads it.
std::vector<uint32_t> ConvertedFrame0(const TFrameBitmap& picture, const TPreviewOptions& o,
                                      const TImageBitmap& watermark) {
    testsupport::PictureDecoder decoder(picture);
    convtest::RecordingHost host(decoder);
    testsupport::TempDir dir;
    TGifOptions g;
    g.Geometry = {o.Stretch, o.Scale, o.Width, o.Height, o.X, o.Y};
    g.ColorCount = 1 << o.ColorBits;
    EXPECT_TRUE(ConvertClip(decoder, host, dir.file("out.gif"), {0, 0, 40.0}, g,
                            {&watermark, o.WatermarkX, o.WatermarkY}));
    const convtest::Played played = convtest::PlayGif(dir.file("out.gif"));
    EXPECT_EQ(played.file.error, "");
    return played.screens.empty() ? std::vector<uint32_t>{} : played.screens[0];
}

} // namespace

TEST_F(PreviewFixture, ShowsFrameZeroOfTheConvertedGifPixelForPixel) {
    watermark = FadingSquare();
    for (int bits : {2, 3, 5, 7, 8})
        for (const TPreviewOptions& o : {Crop(bits), Stretch(bits)}) {
            TFrmPreveiw& w = Show(o);
            const TImageBitmap& shown = w.ImageView1->LayerAt(1).Bitmap;
            const std::vector<uint32_t> gif = ConvertedFrame0(frame, o, watermark);
            ASSERT_EQ(shown.Width(), o.Width);
            ASSERT_EQ(shown.Height(), o.Height);
            ASSERT_EQ(gif.size(), size_t(o.Width) * o.Height);
            int differ = 0;
            for (int y = 0; y < o.Height; ++y)
                for (int x = 0; x < o.Width; ++x)
                    differ += testsupport::Rgb(shown, x, y) != gif[size_t(y) * o.Width + x];
            EXPECT_EQ(differ, 0) << "bits " << bits << (o.Stretch ? " stretch" : " crop");
        }
}

TEST_F(PreviewFixture, OnePixelPictureStandsForNoWatermarkAndIsNotBlended) {
    TImageBitmap none;
    TFrmPreveiw& w = Show(Stretch(8));
    none.Assign(w.ImageView1->LayerAt(1).Bitmap);
    watermark.Allocate(1, 1, TIEPixelFormat::ie24RGB);
    watermark.SetPixel(0, 0, TBGR{0, 0, 255});
    RenderPreview({true, 100, 64, 40, 0, 0, 0, 0, 8});
    FlushPreview();
    RenderPreview(Stretch(8));
    FlushPreview();
    const TImageBitmap& shown = w.ImageView1->LayerAt(1).Bitmap;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(shown.Pixel(x, y), none.Pixel(x, y));
}

TEST_F(PreviewFixture, SecondShowRendersInPlaceInTheSameWindow) {
    TFrmPreveiw& first = Show(Stretch(8));
    first.move(123, 45);
    const QPoint at = first.pos();
    TFrmPreveiw& second = Show(Crop(4));
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.pos(), at);
    EXPECT_EQ(second.ImageView1->LayerAt(1).Width(), 80);
    EXPECT_EQ(second.ImageView1->LayerCount(), 2);
}

TEST_F(PreviewFixture, StretchCoversFromTheCornerAndCropSitsOverTheHatchedPicture) {
    TFrmPreveiw& w = Show(Stretch(8));
    const TImageLayer& back = w.ImageView1->LayerAt(0);
    const TImageLayer& gif = w.ImageView1->LayerAt(1);
    EXPECT_EQ(gif.PosX, 0);
    EXPECT_EQ(gif.PosY, 0);
    EXPECT_EQ(back.Transparency, 70);
    EXPECT_EQ(gif.Transparency, 255);
    EXPECT_EQ(back.Width(), 96); // scale 100 %
    auto blacks = [&] {
        int n = 0;
        for (int y = 0; y < back.Height(); ++y)
            for (int x = 0; x < back.Width(); ++x)
                n += back.Bitmap.Pixel(x, y) == TBGR{};
        return n;
    };
    const int plain = blacks();
    RenderPreview(Crop(8));
    FlushPreview();
    EXPECT_EQ(gif.PosX, 10);
    EXPECT_EQ(gif.PosY, 7);
    EXPECT_EQ(back.Width(), 144); // scale 150 %
    EXPECT_GT(blacks(), plain + 500) << "the hatch";
    EXPECT_EQ(back.Bitmap.Pixel(0, 0), TBGR{}) << "the dashed outline starts at the corner";
}

TEST_F(PreviewFixture, TypingRendersOnceItPauses) {
    TFrmPreveiw& w = Show(Stretch(8));
    const TImageLayer& gif = w.ImageView1->LayerAt(1);
    // Typing 32 in the width field asks for 3, then for 32.
    for (int width : {3, 32})
        RenderPreview({true, 100, width, 40, 0, 0, 0, 0, 8});
    EXPECT_EQ(gif.Width(), 64) << "nothing is rendered while the requests come";
    QElapsedTimer waited;
    waited.start();
    while (gif.Width() == 64 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(gif.Width(), 32) << "the last request, once they pause";
    // A waiting render dies with its window.
    RenderPreview(Stretch(8));
    ClosePreview();
    FlushPreview();
    EXPECT_EQ(PreviewWindow(), nullptr);
}

TEST_F(PreviewFixture, InformationTexts) {
    TFrmPreveiw& w = Show({false, 150, 384, 216, 0, 0, 0, 0, 6});
    EXPECT_EQ(w.LabelInfoGif->Caption(), QStringLiteral("Size:: 384x216   Color:: 64"));
    EXPECT_EQ(w.LabelInfoVideo->Caption(), QStringLiteral("Size:(150%): 144x96"));
    EXPECT_FALSE(w.LabelSizeGif->isVisible());
}

TEST_F(PreviewFixture, ClosingAndReopeningRelabelsAndPlacesItAgain) {
    TFrmPreveiw& w = Show(Stretch(8), QStringLiteral("English"));
    EXPECT_EQ(w.objectName(), QStringLiteral("FrmPreveiw"));
    EXPECT_EQ(w.BtnOk->Caption(), QStringLiteral("Close"));
    EXPECT_EQ(w.LabelInfoGif->Caption(), QStringLiteral("Size: 64x40   Color: 256"));
    w.BtnRefresh->Click();
    EXPECT_EQ(refreshes, 1);
    w.move(5, 5);
    w.BtnOk->Click();
    EXPECT_EQ(PreviewWindow(), nullptr);
    RenderPreview(Stretch(8)); // nothing open: nothing happens
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TFrmPreveiw& again = Show(Stretch(8), QStringLiteral("English"));
    EXPECT_EQ(again.pos(), QPoint(100, 80));
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Gif preview"));
}

TEST_F(PreviewFixture, EnterAndEscapeCloseItAndEnterOnRefreshRefreshes) {
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        TFrmPreveiw& w = Show(Stretch(8));
        testsupport::PressKey(*w.ImageView1, key);
        EXPECT_EQ(PreviewWindow(), nullptr) << key;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TFrmPreveiw& w = Show(Stretch(8));
    testsupport::PressKey(*w.BtnRefresh, Qt::Key_Return);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(PreviewWindow(), &w);
}

TEST_F(PreviewFixture, OpensAsNearTheWantedPlaceAsTheScreenShowsItWhole) {
    TFrmPreveiw& w = Show(Stretch(8));
    const QRect area = w.screen()->availableGeometry();
    ClosePreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Off the right edge, and off the left and bottom edges: moved in only along the axes that need it.
    const struct {
        QPoint wanted;
        bool keepsX, keepsY;
    } cases[] = {{{area.right() - 100, 80}, false, true},
                 {{-22, area.bottom() - 50}, false, false},
                 {{100, 80}, true, true}};
    for (const auto& c : cases) {
        ShowPreview(Setup(), QStringLiteral("Gif preview"), c.wanted.x(), c.wanted.y(), &frame, &watermark,
                    Stretch(8));
        TFrmPreveiw& p = *PreviewWindow();
        EXPECT_TRUE(area.contains(p.frameGeometry())) << c.wanted.x() << "," << c.wanted.y();
        EXPECT_EQ(p.x() == c.wanted.x(), c.keepsX) << c.wanted.x();
        EXPECT_EQ(p.y() == c.wanted.y(), c.keepsY) << c.wanted.y();
        ClosePreview();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PreviewFixture, Screenshot) {
    watermark = FadingSquare();
    TFrmPreveiw& w = Show(Crop(5), QStringLiteral("English"));
    QCoreApplication::processEvents();
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(600, 460));
    testsupport::SaveScreenshot(w, QStringLiteral("preview"), CLIPMINT_SCREENSHOT_DIR);
}
