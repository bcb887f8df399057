// The watermark dialog driven through its controls: loading and sizing a picture, the size boxes,
// Remove, OK and Cancel, the background frame, a picture that cannot be loaded, the screenshot.
#include "tests/app/watermark/WatermarkTestSupport.h"

#include <QFocusEvent>

using namespace clipmint;
using wmtest::Fixture;

namespace {

// Compares size, alpha presence, every pixel and, when a has alpha, every alpha value. Each ASSERT
// ends only this helper at the first mismatch and reports the x,y where it happened; the calling
// test keeps running.
void ExpectSamePicture(const TImageBitmap& a, const TImageBitmap& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    ASSERT_EQ(a.HasAlphaChannel(), b.HasAlphaChannel());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << "," << y;
            if (a.HasAlphaChannel()) {
                ASSERT_EQ(a.Alpha(x, y), b.Alpha(x, y));
            }
        }
}

} // namespace

// Each side is capped on its own. 1200 x 300 becomes 500 x 300 rather than keeping its ratio, 300
// x 1200 becomes 300 x 500, and 200 x 100 stays as it is.
TEST_F(Fixture, LoadedPicturesAreBroughtToAtMost500PerSide) {
    struct Case {
        int w, h, wantW, wantH;
    };
    // The lambda captures c by reference; this works because Edit runs the hook synchronously
    // inside the same iteration.
    for (const Case c : {Case{1200, 300, 500, 300}, Case{300, 1200, 300, 500}, Case{200, 100, 200, 100}}) {
        dialogs.files.push_back(QString::fromStdString(Png("w.png", wmtest::Stripes(c.w, c.h))));
        driveDialog = [&](wmtest::Dialog& d) {
            d.BtnLoadImage->Click();
            // Layer 0 is the background frame (checked by BackgroundIsTheFrameAsItEntersTheGif),
            // so a loaded watermark makes two layers.
            ASSERT_EQ(d.VectWM->LayerCount(), 2);
            EXPECT_EQ(d.SpinEditWidth->IntValue(), c.wantW);
            EXPECT_EQ(d.SpinEditHeight->IntValue(), c.wantH);
            d.BtnOk->Click();
        };
        TImageBitmap wm;
        int x = 0, y = 0;
        ASSERT_TRUE(Edit(wm, x, y));
        EXPECT_EQ(wm.Width(), c.wantW);
        EXPECT_EQ(wm.Height(), c.wantH);
        EXPECT_TRUE(wm.HasAlphaChannel());
    }
    // Only the last request of the loop is checked; the title is the same for all three loads.
    EXPECT_EQ(dialogs.fileRequests.back().title, QStringLiteral("Load image"));
}

// Going down to 50 x 50 and back to 200 x 100 must give back the loaded pixels exactly. This shows
// that the size boxes rescale from the stored source and not from the last resized layer.
TEST_F(Fixture, SizeBoxesShrinkAndGrowFromTheLoadedPicture) {
    const TImageBitmap loaded = wmtest::Stripes(200, 100);
    dialogs.files.push_back(QString::fromStdString(Png("w.png", loaded)));
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnLoadImage->Click();
        d.SpinEditWidth->SetValue(50);
        d.SpinEditHeight->SetValue(50);
        EXPECT_EQ(d.VectWM->LayerAt(1).Width(), 50);
        d.SpinEditWidth->SetValue(200);
        d.SpinEditHeight->SetValue(100);
        ExpectSamePicture(d.VectWM->LayerAt(1).Bitmap, loaded);
        d.SpinEditWidth->SetText(QString()); // an empty box counts as 1
        EXPECT_EQ(d.VectWM->LayerAt(1).Width(), 1);
        // Leaving the box by Tab is what rewrites the empty text to "1"; the layer was already 1
        // wide before.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(d.SpinEditWidth, &out);
        EXPECT_EQ(d.SpinEditWidth->Text().toStdString(), "1") << "and shows it once left";
        EXPECT_EQ(d.VectWM->LayerAt(1).Width(), 1);
        // The width is restored before OK so that the result can be compared with the loaded
        // picture.
        d.SpinEditWidth->SetValue(200);
        d.BtnOk->Click();
    };
    TImageBitmap wm;
    int x = 0, y = 0;
    ASSERT_TRUE(Edit(wm, x, y));
    ExpectSamePicture(wm, loaded);
}

// The position is not limited to the frame: -1000 is taken and returned by OK unchanged.
TEST_F(Fixture, PositionBoxesMoveTheWatermarkAndOkReturnsThem) {
    TImageBitmap wm = wmtest::Stripes(30, 20);
    const TImageBitmap old = wm;
    int x = 12, y = 34;
    driveDialog = [&](wmtest::Dialog& d) {
        ASSERT_EQ(d.VectWM->LayerCount(), 2);
        EXPECT_EQ(d.VectWM->LayerAt(1).PosX, 12) << "stands at the stored position";
        EXPECT_EQ(d.VectWM->LayerAt(1).PosY, 34);
        d.SpinWMx->SetValue(-1000);
        d.SpinWMy->SetValue(55);
        EXPECT_EQ(d.VectWM->LayerAt(1).PosX, -1000);
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y));
    EXPECT_EQ(x, -1000);
    EXPECT_EQ(y, 55);
    ExpectSamePicture(wm, old);
}

TEST_F(Fixture, OkAfterRemoveEmptiesTheWatermarkAndStillStoresThePosition) {
    TImageBitmap wm = wmtest::Stripes(30, 20);
    int x = 1, y = 2;
    // The queued Yes answers the one delete question that Remove asks.
    dialogs.answers.push_back(TMsgResult::Yes);
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnClear->Click();
        EXPECT_EQ(d.VectWM->LayerCount(), 1);
        EXPECT_TRUE(d.WatermarkSource().IsEmpty());
        d.SpinWMx->SetValue(77);
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y));
    EXPECT_TRUE(wm.IsEmpty());
    EXPECT_EQ(x, 77);
    EXPECT_EQ(y, 2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const auto& m = dialogs.messages[0];
    EXPECT_EQ(m.text.toStdString(), messages.MS_InfoDelete);
    EXPECT_EQ(m.caption.toStdString(), messages.MS_Info);
    EXPECT_EQ(m.icon, TMsgIcon::Question);
    EXPECT_EQ(m.buttons, TMsgButtons::YesNo);
    // The question defaults to No, so just pressing Enter keeps the watermark.
    EXPECT_EQ(m.defaultButton, TMsgResult::No);
}

TEST_F(Fixture, RemoveAnsweredNoAndRemoveWithoutWatermarkChangeNothing) {
    TImageBitmap wm = wmtest::Stripes(30, 20);
    int x = 0, y = 0;
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnClear->Click(); // answered No
        EXPECT_EQ(d.VectWM->LayerCount(), 2);
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y));
    EXPECT_EQ(wm.Width(), 30);
    // A stored 2 x 40 picture is no watermark: not shown, Remove asks nothing, OK empties it.
    wm.Allocate(2, 40, TIEPixelFormat::ie24RGB);
    // Clearing the recorded messages means the check below counts only this second run.
    dialogs.messages.clear();
    driveDialog = [&](wmtest::Dialog& d) {
        // Only the background layer exists, because the 2 x 40 picture is not shown.
        EXPECT_EQ(d.VectWM->LayerCount(), 1);
        d.BtnClear->Click();
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(wm.IsEmpty());
}

// Both ways of closing return false and leave the picture and position as they were before the
// dialog. This holds even after a load and a position change inside the dialog.
TEST_F(Fixture, CancelAndTheCloseBoxKeepTheOldWatermark) {
    const TImageBitmap old = wmtest::Stripes(30, 20);
    dialogs.files.push_back(QString::fromStdString(Png("w.png", wmtest::Stripes(90, 60))));
    for (bool closeBox : {false, true}) {
        TImageBitmap wm = old;
        int x = 3, y = 4;
        driveDialog = [&](wmtest::Dialog& d) {
            d.BtnLoadImage->Click();
            d.SpinWMx->SetValue(99);
            if (closeBox)
                d.form.close();
            else
                d.BtnCancel->Click();
        };
        EXPECT_FALSE(Edit(wm, x, y));
        ExpectSamePicture(wm, old);
        EXPECT_EQ(x, 3);
        EXPECT_EQ(y, 4);
    }
}

// The 35 is only typed, never set as a value, yet a confirming key returns it. Escape returns
// false and keeps x at 3. The form is hidden in all three cases.
TEST_F(Fixture, EnterConfirmsAndEscapeCancels) {
    const TImageBitmap old = wmtest::Stripes(30, 20);
    const struct {
        int key;
        bool confirmed;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Escape, false}};
    for (const auto& c : cases) {
        TImageBitmap wm = old;
        int x = 3, y = 4;
        driveDialog = [&](wmtest::Dialog& d) {
            d.SpinWMx->SetText(QStringLiteral("35")); // typed, then the key in the same box
            testsupport::PressKey(*d.SpinWMx, c.key);
            EXPECT_FALSE(d.form.isVisible()) << c.key;
        };
        EXPECT_EQ(Edit(wm, x, y), c.confirmed) << c.key;
        EXPECT_EQ(x, c.confirmed ? 35 : 3) << c.key;
        EXPECT_EQ(wm.Width(), 30);
    }
}

TEST_F(Fixture, PictureThatCannotBeLoadedShowsTheFileErrorWithoutIcon) {
    // A file with text content gives the load a real file that fails to decode.
    std::ofstream(dir.file("broken.png")) << "not a picture";
    dialogs.files.push_back(QString::fromStdString(dir.file("broken.png")));
    TImageBitmap wm = wmtest::Stripes(30, 20);
    int x = 0, y = 0;
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnLoadImage->Click();
        // A failed load leaves layer 1 as it was instead of emptying it.
        EXPECT_EQ(d.VectWM->LayerAt(1).Width(), 30) << "layer 1 keeps the previous watermark";
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), messages.MS_InfoFileErr);
    EXPECT_EQ(dialogs.messages[0].caption.toStdString(), messages.MS_Error);
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::None);
    // OK after the failed load still returns true, with the old 30-wide watermark.
    EXPECT_EQ(wm.Width(), 30);
}

// For each geometry, layer 0 must equal the frame after ScaleCropFrame with that same geometry.
// Two geometries are tried, one with the first field true and one with it false.
TEST_F(Fixture, BackgroundIsTheFrameAsItEntersTheGif) {
    for (const TFrameGeometry g :
         {TFrameGeometry{true, 100, 160, 90, 0, 0}, TFrameGeometry{false, 150, 100, 80, 40, 30}}) {
        TImageBitmap expected;
        ScaleCropFrame(frame, expected, g);
        TImageBitmap wm;
        int x = 0, y = 0;
        driveDialog = [&](wmtest::Dialog& d) {
            ExpectSamePicture(d.VectWM->LayerAt(0).Bitmap, expected);
            d.BtnCancel->Click();
        };
        // The result is not checked; the dialog is always cancelled here.
        Edit(wm, x, y, g);
    }
}

TEST_F(Fixture, DialogRelabelsAndScreenshot) {
    // The program folder with the shipped language files.
    std::filesystem::create_directory(dir.path() / "Languages");
    // WmSetup points AppDir at the temporary folder, so the shipped language files are copied
    // there for the English labels to load.
    std::filesystem::copy(std::filesystem::path(GetAppDir()) / "Languages", dir.path() / "Languages",
                          std::filesystem::copy_options::overwrite_existing);
    dialogs.files.push_back(QString::fromStdString(Png("w.png", wmtest::Stripes(120, 60))));
    TImageBitmap wm;
    int x = 20, y = 15;
    driveDialog = [&](wmtest::Dialog& d) {
        EXPECT_EQ(d.form.objectName(), QStringLiteral("FrmWaterMark"));
        EXPECT_EQ(d.form.windowTitle(), QStringLiteral("Watermark"));
        d.BtnLoadImage->Click();
        // Lets the loaded picture be painted before the window is grabbed.
        QApplication::processEvents();
        const QImage shot = d.form.grab().toImage();
        // The grabbed window must be exactly the client size set by the form's constants.
        EXPECT_EQ(shot.size(), QSize(TFrmWaterMark::kClientWidth, TFrmWaterMark::kClientHeight));
        testsupport::SaveScreenshot(d.form, QStringLiteral("watermark"), CLIPMINT_SCREENSHOT_DIR);
        d.BtnOk->Click();
    };
    TWatermarkSetup s = WmSetup();
    s.Language = QStringLiteral("English");
    ASSERT_TRUE(EditWatermark(s, QStringLiteral("Watermark"), frame, wm, {true, 100, 320, 180, 0, 0}, x, y));
}
