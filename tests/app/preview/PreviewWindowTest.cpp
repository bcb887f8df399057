// The preview window: the frame it shows is the frame the conversion writes (read back by giflib),
// it re-renders in place, places the frame for stretch and crop, writes its information texts, and
// opens, relabels and closes as one window.
#include "app/core/AppDir.h"
#include "app/core/Conversion.h"
#include "app/preview/FrmPreveiw.h"
#include "platform/core/Exceptions.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ConversionSupport.h"
#include "tests/app/preview/PreviewControls.h"
#include "tests/support/HugeGeometryLanguage.h"
#include "tests/support/LongTextLanguage.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/WindowTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <filesystem>

using namespace clipmint;
using testsupport::PhotoFrame;
using testsupport::PreviewControls;

namespace {

// Each test gets its own dialogs, a 96 x 64 picture, an empty watermark and a holder; the setup's
// callbacks read `frame` and `watermark` through `this`, so changing them after Show affects the
// next render.
struct PreviewFixture : ::testing::Test {
    testsupport::ScriptedDialogs dialogs;
    TFrameBitmap frame = PhotoFrame(96, 64);
    TImageBitmap watermark;
    int refreshes = 0;
    // Declared last, so it is destroyed first, before the picture and watermark that its callbacks
    // still reference.
    TPreviewHolder preview;

    TPreviewSetup PreviewSetup(const QString& language = {}) {
        TPreviewSetup s;
        s.Dialogs = &dialogs;
        s.AppDir = QString::fromStdString(GetAppDir());
        s.Language = language;
        // Counts each Refresh request, such as a click on BtnRefresh.
        s.Refresh = [this] { ++refreshes; };
        // The callbacks return references to the fixture's members, so each render reads them as
        // they are at that moment.
        s.Picture = [this]() -> const TFrameBitmap& { return frame; };
        s.Watermark = [this]() -> const TImageBitmap& { return watermark; };
        return s;
    }
    void TearDown() override {
        // Closing posts deferred deletions; delivering them here makes sure no preview window
        // outlives the test.
        preview.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PreviewControls Show(const TPreviewOptions& o, const QString& language = {}) {
        // Every window opens at the wanted place (100, 80) under the given title.
        preview.Show(PreviewSetup(language), QStringLiteral("Gif preview"), 100, 80, o);
        preview.Flush(); // an open window renders after a short delay
        EXPECT_NE(preview.Window(), nullptr);
        return PreviewControls(*preview.Window());
    }
};

TPreviewOptions Crop(int bits) {
    // Following the mapping in ConvertedFrame0: no stretch, 150 %, an 80 x 50 GIF cut from (10,
    // 7), with the watermark at (5, 4).
    return {false, 150, 80, 50, 10, 7, 5, 4, bits};
}

TPreviewOptions Stretch(int bits) {
    // Stretch at 100 % to 64 x 40 from (0, 0), with the watermark at (30, 20).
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
    // The decoder serves the one picture, so the clip's frame 0 is that picture.
    testsupport::PictureDecoder decoder(picture);
    convtest::RecordingHost host(decoder);
    testsupport::TempDir dir;
    TGifOptions g;
    g.Geometry = {o.Stretch, o.Scale, o.Width, o.Height, o.X, o.Y};
    // For example, 5 bits gives 1 << 5 = 32 colours.
    g.ColorCount = 1 << o.ColorBits;
    EXPECT_TRUE(ConvertClip(decoder, host, dir.file("out.gif"), {0, 0, 40.0}, g,
                            {&watermark, o.WatermarkX, o.WatermarkY}));
    const convtest::Played played = convtest::PlayGif(dir.file("out.gif"));
    EXPECT_EQ(played.file.error, "");
    // Without a played screen the result is empty, so the caller's size assertion fails instead of
    // indexing past the end.
    return played.screens.empty() ? std::vector<uint32_t>{} : played.screens[0];
}

} // namespace

TEST_F(PreviewFixture, ShowsFrameZeroOfTheConvertedGifPixelForPixel) {
    watermark = FadingSquare();
    // Five bit depths times two geometries gives 10 comparisons; each Show after the first renders
    // in place in the same window.
    for (int bits : {2, 3, 5, 7, 8})
        for (const TPreviewOptions& o : {Crop(bits), Stretch(bits)}) {
            PreviewControls w = Show(o);
            // Layer 1 holds the GIF frame and layer 0 the background picture.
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
    PreviewControls w = Show(Stretch(8));
    // The frame rendered with the empty watermark is kept as the reference.
    none.Assign(w.ImageView1->LayerAt(1).Bitmap);
    watermark.Allocate(1, 1, TIEPixelFormat::ie24RGB);
    watermark.SetPixel(0, 0, TBGR{0, 0, 255});
    // The one-pixel watermark is rendered first at (0, 0), then at Stretch's (30, 20); neither may
    // change a pixel.
    preview.RenderLater({true, 100, 64, 40, 0, 0, 0, 0, 8});
    preview.Flush();
    preview.RenderLater(Stretch(8));
    preview.Flush();
    const TImageBitmap& shown = w.ImageView1->LayerAt(1).Bitmap;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(shown.Pixel(x, y), none.Pixel(x, y));
}

TEST_F(PreviewFixture, LanguageGeometryAtTheEndsOfTheRangeIsKeptWithinTheScreenRange) {
    testsupport::TempDir dir;
    testsupport::AddHugeGeometryLanguage(dir.path());
    TPreviewSetup s = PreviewSetup(QStringLiteral("Huge"));
    // The program folder becomes the temporary one, which holds the huge-geometry language.
    s.AppDir = QString::fromStdString(apptest::Folder(dir));
    preview.Show(s, QStringLiteral("Gif preview"), 100, 80, Stretch(8));
    preview.Flush();
    ASSERT_NE(preview.Window(), nullptr);
    EXPECT_TRUE(preview.Window()->isVisible());
    testsupport::ExpectGeometryBounded(*preview.Window()); // its controls keep to its corners
}

TEST_F(PreviewFixture, SecondShowRendersInPlaceInTheSameWindow) {
    PreviewControls first = Show(Stretch(8));
    first.window.move(123, 45);
    const QPoint at = first.window.pos();
    // The second Show wants (100, 80) again, yet the moved position is kept, the GIF layer is
    // Crop's 80 wide, and still only two layers exist.
    PreviewControls second = Show(Crop(4));
    EXPECT_EQ(&first.window, &second.window);
    EXPECT_EQ(second.window.pos(), at);
    EXPECT_EQ(second.ImageView1->LayerAt(1).Width(), 80);
    EXPECT_EQ(second.ImageView1->LayerCount(), 2);
}

TEST_F(PreviewFixture, AWindowWhoseFirstRenderFailedIsGoneAndTheNextShowOpensOne) {
    TPreviewSetup failing = PreviewSetup();
    failing.Profile.BuildFrame = [](const TFrameBitmap&, TImageBitmap&, const TPreviewOptions&,
                                    const TImageBitmap*) {
        throw EOutOfRange("Image size 38400 x 21600 is out of range");
    };
    // Counts top-level preview windows, hidden ones included.
    const auto previews = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<TFrmPreveiw*>(w) != nullptr;
        return n;
    };
    // The first render runs inside Show, so its exception reaches the caller.
    EXPECT_THROW(preview.Show(failing, QStringLiteral("Gif preview"), 100, 80, Stretch(8)), EOutOfRange);
    EXPECT_EQ(preview.Window(), nullptr);
    EXPECT_EQ(previews(), 0) << "no hidden window is left behind";
    preview.Show(PreviewSetup(), QStringLiteral("Gif preview"), 100, 80, Stretch(8));
    ASSERT_NE(preview.Window(), nullptr);
    EXPECT_TRUE(preview.Window()->isVisible());
    // No Flush is needed: a new window's first render runs inside Show, unlike RenderLater.
    EXPECT_EQ(PreviewControls(*preview.Window()).ImageView1->LayerAt(1).Width(), 64) << "rendered at once";
}

// The render holds the event loop: the cursor says so while it runs and is the user's again once it
// ends, also when it fails.
TEST_F(PreviewFixture, TheWaitCursorShowsWhileItRendersAndGoesAfterwardsAlsoAfterAFailure) {
    std::vector<int> seen; // the override cursor's shape at each frame build, -1 for none
    bool fail = false;
    TPreviewSetup s = PreviewSetup();
    s.Profile.BuildFrame = [&, build = s.Profile.BuildFrame](const TFrameBitmap& picture, TImageBitmap& out,
                                                             const TPreviewOptions& o,
                                                             const TImageBitmap* mark) {
        const QCursor* c = QApplication::overrideCursor();
        // -1 stands for "no override cursor".
        seen.push_back(c ? c->shape() : -1);
        if (fail)
            throw EOutOfRange("Image size 38400 x 21600 is out of range");
        build(picture, out, o, mark);
    };
    // The first render runs inside Show.
    preview.Show(s, QStringLiteral("Gif preview"), 100, 80, Stretch(8)); // the first render
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    preview.RenderLater(Crop(8)); // a render in place
    preview.Flush();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    fail = true;
    preview.RenderLater(Crop(8));
    // Flush rethrows the render's failure.
    EXPECT_THROW(preview.Flush(), EOutOfRange);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    preview.Close();
    // The window is destroyed, so the next Show opens a new one whose first render fails.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_THROW(preview.Show(s, QStringLiteral("Gif preview"), 100, 80, Stretch(8)), EOutOfRange);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Four builds ran (first render, render in place, failed render in place, failed first
    // render), all under the wait cursor.
    EXPECT_EQ(seen, std::vector<int>(4, Qt::WaitCursor));
}

TEST_F(PreviewFixture, StretchCoversFromTheCornerAndCropSitsOverTheHatchedPicture) {
    PreviewControls w = Show(Stretch(8));
    const TImageLayer& back = w.ImageView1->LayerAt(0);
    const TImageLayer& gif = w.ImageView1->LayerAt(1);
    EXPECT_EQ(gif.PosX, 0);
    EXPECT_EQ(gif.PosY, 0);
    EXPECT_EQ(back.Transparency, 70);
    // The background is drawn at transparency 70, the GIF layer fully opaque.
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
    preview.RenderLater(Crop(8));
    preview.Flush();
    EXPECT_EQ(gif.PosX, 10);
    EXPECT_EQ(gif.PosY, 7);
    // 96 x 150 % = 144.
    EXPECT_EQ(back.Width(), 144); // scale 150 %
    // Cropping draws a hatch over the background, adding more than 500 such pixels.
    EXPECT_GT(blacks(), plain + 500) << "the hatch";
    EXPECT_EQ(back.Bitmap.Pixel(0, 0), TBGR{}) << "the dashed outline starts at the corner";
}

TEST_F(PreviewFixture, TypingRendersOnceItPauses) {
    PreviewControls w = Show(Stretch(8));
    const TImageLayer& gif = w.ImageView1->LayerAt(1);
    // Typing 32 in the width field asks for 3, then for 32.
    for (int width : {3, 32})
        preview.RenderLater({true, 100, width, 40, 0, 0, 0, 0, 8});
    EXPECT_EQ(gif.Width(), 64) << "nothing is rendered while the requests come";
    QElapsedTimer waited;
    waited.start();
    // Events are processed in 20 ms slices for up to 5 s, until the waiting render runs.
    while (gif.Width() == 64 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(gif.Width(), 32) << "the last request, once they pause";
    // A waiting render dies with its window.
    preview.RenderLater(Stretch(8));
    preview.Close();
    // The render that was waiting when the window closed does nothing; Flush finds no window.
    preview.Flush();
    EXPECT_EQ(preview.Window(), nullptr);
}

TEST_F(PreviewFixture, RendersThePictureItIsHandedNowAndGoesWithItsHolder) {
    PreviewControls w = Show(Stretch(8));
    frame = PhotoFrame(48, 32, 3); // the owner's picture changes
    preview.RenderLater(Crop(8));
    preview.Flush();
    // The new picture is 48 wide, and 48 x 150 % = 72.
    EXPECT_EQ(w.ImageView1->LayerAt(0).Width(), 72) << "150 % of the new picture";
    QPointer<TFrmPreveiw> gone;
    {
        TPreviewHolder owner;
        owner.Show(PreviewSetup(), QStringLiteral("Gif preview"), 100, 80, Stretch(8));
        gone = owner.Window();
        ASSERT_FALSE(gone.isNull());
        // This render is still waiting when the holder is destroyed.
        owner.RenderLater(Crop(8)); // still waiting when the holder goes
    }
    // The QPointer is null without any posted events being delivered, so the holder's destruction
    // deletes its window at once.
    EXPECT_TRUE(gone.isNull());
}

TEST_F(PreviewFixture, InformationTexts) {
    // 6 bits gives 64 colours; the video line is 96 x 64 at 150 %, which is 144 x 96.
    PreviewControls w = Show({false, 150, 384, 216, 0, 0, 0, 0, 6});
    // With no language chosen these captions show a doubled colon; the English captions in the
    // next test show one.
    EXPECT_EQ(w.LabelInfoGif->Caption(), QStringLiteral("Size:: 384x216   Color:: 64"));
    EXPECT_EQ(w.LabelInfoVideo->Caption(), QStringLiteral("Size:(150%): 144x96"));
    EXPECT_FALSE(w.LabelSizeGif->isVisible());
}

TEST_F(PreviewFixture, ClosingAndReopeningRelabelsAndPlacesItAgain) {
    PreviewControls w = Show(Stretch(8), QStringLiteral("English"));
    EXPECT_EQ(w.window.objectName(), QStringLiteral("FrmPreveiw"));
    EXPECT_EQ(w.BtnOk->Caption(), QStringLiteral("Close"));
    EXPECT_EQ(w.LabelInfoGif->Caption(), QStringLiteral("Size: 64x40   Color: 256"));
    w.BtnRefresh->Click();
    // Refresh calls the setup's callback once and leaves the window open.
    EXPECT_EQ(refreshes, 1);
    w.window.move(5, 5);
    w.BtnOk->Click();
    EXPECT_EQ(preview.Window(), nullptr);
    // With no window open, a render request is ignored.
    preview.RenderLater(Stretch(8)); // nothing open: nothing happens
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PreviewControls again = Show(Stretch(8), QStringLiteral("English"));
    // A new window opens at the wanted (100, 80), not at (5, 5) where the closed one was left.
    EXPECT_EQ(again.window.pos(), QPoint(100, 80));
    EXPECT_EQ(again.window.windowTitle(), QStringLiteral("Gif preview"));
}

TEST_F(PreviewFixture, EnterAndEscapeCloseItAndEnterOnRefreshRefreshes) {
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        PreviewControls w = Show(Stretch(8));
        // Both Return and Escape close the window, even when the key goes to the image view.
        testsupport::PressKey(*w.ImageView1, key);
        EXPECT_EQ(preview.Window(), nullptr) << key;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PreviewControls w = Show(Stretch(8));
    // Return on the focused Refresh button refreshes instead of closing.
    testsupport::PressKey(*w.BtnRefresh, Qt::Key_Return);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(preview.Window(), &w.window);
}

TEST_F(PreviewFixture, OpensAsNearTheWantedPlaceAsTheScreenShowsItWhole) {
    PreviewControls w = Show(Stretch(8));
    // The available area is read while a window is shown on the screen that is used.
    const QRect area = w.window.screen()->availableGeometry();
    preview.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Off the right edge, and off the left and bottom edges: moved in only along the axes that need it.
    const struct {
        QPoint wanted;
        bool keepsX, keepsY;
    } cases[] = {{{area.right() - 100, 80}, false, true},
                 {{-22, area.bottom() - 50}, false, false},
                 {{100, 80}, true, true}};
    for (const auto& c : cases) {
        preview.Show(PreviewSetup(), QStringLiteral("Gif preview"), c.wanted.x(), c.wanted.y(), Stretch(8));
        TFrmPreveiw& p = *preview.Window();
        // frameGeometry includes the window frame, so the whole window, frame and all, must fit.
        EXPECT_TRUE(area.contains(p.frameGeometry())) << c.wanted.x() << "," << c.wanted.y();
        EXPECT_EQ(p.x() == c.wanted.x(), c.keepsX) << c.wanted.x();
        EXPECT_EQ(p.y() == c.wanted.y(), c.keepsY) << c.wanted.y();
        preview.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The buttons keep the bottom right corner and the gap between them; a text longer than the design
// width widens its button to the left. English keeps the design.
TEST_F(PreviewFixture, ButtonsShowTheirWholeTextInEveryLanguage) {
    testsupport::TempDir dir;
    testsupport::AddLongTextLanguage(dir.path());
    // English is copied beside the long-text language, so all three choices can be loaded from the
    // temporary folder.
    std::filesystem::copy_file(GetAppDir() + "Languages/English.isl", dir.path() / "Languages/English.isl");
    for (const char* language : {"", "English", "German"}) {
        SCOPED_TRACE(language);
        TPreviewSetup s = PreviewSetup(QString::fromLatin1(language));
        s.AppDir = QString::fromStdString(apptest::Folder(dir));
        preview.Show(s, QStringLiteral("Gif preview"), 100, 80, Crop(5));
        ASSERT_NE(preview.Window(), nullptr);
        PreviewControls w(*preview.Window());
        // Pending events are processed so the button geometry has been laid out before it is
        // measured.
        QCoreApplication::processEvents();
        testsupport::ExpectButtonTextsWhole(w.window);
        // 513 + 79 - 1 = 591, the English layout's right edge.
        EXPECT_EQ(w.BtnOk->geometry().right(), 591) << "the corner stays";
        // The gap is measured between the buttons' facing edges: 513 - (426 + 79 - 1) - 1 = 8.
        EXPECT_EQ(w.BtnOk->x() - w.BtnRefresh->geometry().right() - 1, 8) << "the gap stays";
        if (language == std::string("English")) {
            EXPECT_EQ(w.BtnRefresh->geometry(), QRect(426, 412, 79, 25));
            EXPECT_EQ(w.BtnOk->geometry(), QRect(513, 412, 79, 25));
        }
        if (language == std::string("German")) {
            ASSERT_EQ(w.BtnRefresh->Caption(), QStringLiteral("Aktualisieren"));
            testsupport::SaveScreenshot(w.window, QStringLiteral("preview-long-text"),
                                        CLIPMINT_SCREENSHOT_DIR);
        }
        preview.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PreviewFixture, Screenshot) {
    watermark = FadingSquare();
    PreviewControls w = Show(Crop(5), QStringLiteral("English"));
    QCoreApplication::processEvents();
    const QImage shot = w.window.grab().toImage();
    // The window grabs at its design size, 600 x 460.
    EXPECT_EQ(shot.size(), QSize(600, 460));
    testsupport::SaveScreenshot(w.window, QStringLiteral("preview"), CLIPMINT_SCREENSHOT_DIR);
}
