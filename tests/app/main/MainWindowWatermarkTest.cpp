// The main window's preview and watermark buttons: the preview opens beside the window and follows
// the size options, the colour count and the watermark (not speed, thinning or loop); the watermark
// dialog's result reaches the thumbnail, the position label and the GIF's watermark.
#include "app/preview/FrmPreveiw.h"
#include "app/watermark/FrmWaterMark.h"
#include "platform/ui/Buttons.h"
#include "tests/app/WidgetInput.h"
#include "tests/app/main/VideoWindowSupport.h"
#include "tests/app/preview/PreviewControls.h"

#include <QCoreApplication>
#include <QTimer>

using namespace clipmint;

namespace {

struct WatermarkWindow : ::testing::Test {
    apptest::FakeVideoWindow w;
    void SetUp() override { w.Open(); }
    void TearDown() override {
        SetModalHook({});
        w.folder.dialogs.whileBoxShown = {};
        w.form->Preview.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TImageBitmap Square(int side) {
        TImageBitmap b;
        b.Allocate(side, side, TIEPixelFormat::ie24RGB);
        b.FillArea(0, 0, side - 1, side - 1, TBGR{0, 0, 255});
        return b;
    }
    // Counts the preview's renders where it builds its frame.
    void CountRenders(int& renders) {
        TPreviewProfile& p = w.form->PreviewProfile;
        p.BuildFrame = [&renders, build = p.BuildFrame](const TFrameBitmap& picture, TImageBitmap& frame,
                                                        const TPreviewOptions& o, const TImageBitmap* mark) {
            ++renders;
            build(picture, frame, o, mark);
        };
    }
};

} // namespace

TEST_F(WatermarkWindow, PreviewOpensBesideTheWindowAndFollowsTheOptionsThatShapeTheFrame) {
    TFrmClipmintTestAccess& f = *w.form;
    f.Window().move(-400, 0); // room for the preview beside it on the small test screen
    f.Ctl<TBitmapButton>("BtnPreview")->Click();
    TFrmPreveiw* p = f.Preview.Window();
    ASSERT_NE(p, nullptr);
    const testsupport::PreviewControls c(*p);
    EXPECT_EQ(p->pos(), QPoint(f.Window().x() + f.Window().width() + 6, f.Window().y() + 36));
    // A tool window of the main window, not above every window of the desktop.
    EXPECT_EQ(p->parentWidget(), &f.Window());
    EXPECT_EQ(p->windowType(), Qt::Tool);
    EXPECT_FALSE(p->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(p->windowTitle(), f.Ctl<TBitmapButton>("BtnPreview")->Caption());
    const QString before = c.LabelInfoGif->Caption();
    // Speed, thinning and loop leave it alone.
    f.Ctl<TSpinEdit>("SpinEditSpeed")->SetValue(200);
    f.Ctl<TComboBox>("ComboBoxFrameCount")->SetItemIndex(3);
    f.Ctl<TCheckBox>("LabelGifLoop")->SetChecked(!f.Ctl<TCheckBox>("LabelGifLoop")->Checked());
    EXPECT_EQ(c.LabelInfoGif->Caption(), before);
    // The colour count and the size re-render it.
    f.Ctl<TComboBox>("ComboBoxColor")->SetItemIndex(2);
    f.Ctl<TComboBox>("ComboBoxColor")->OnChange();
    f.Preview.Flush();
    EXPECT_TRUE(c.LabelInfoGif->Caption().endsWith(QStringLiteral(": 16")));
    f.Ctl<TSpinEdit>("SpinEditScale")->SetValue(50);
    f.Preview.Flush();
    EXPECT_TRUE(c.LabelInfoVideo->Caption().contains(QStringLiteral("32x24")))
        << c.LabelInfoVideo->Caption().toStdString();
    // A second click renders in place; Refresh goes through the same button.
    p->move(10, 10);
    f.Ctl<TBitmapButton>("BtnPreview")->Click();
    EXPECT_EQ(f.Preview.Window(), p);
    EXPECT_EQ(p->pos(), QPoint(10, 10));
    c.BtnRefresh->Click();
    EXPECT_EQ(f.Preview.Window(), p);
}

TEST_F(WatermarkWindow, WatermarkDialogResultReachesThumbnailLabelAndPreview) {
    TFrmClipmintTestAccess& f = *w.form;
    f.Ctl<TBitmapButton>("BtnPreview")->Click();
    const std::string square = w.folder.Path() + "square.png";
    Square(12).SaveImageFile(square);
    SetModalHook([&](TForm& form) {
        auto* d = qobject_cast<TFrmWaterMark*>(&form);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), f.Ctl<TBitmapButton>("BtnWM")->Caption());
        w.folder.dialogs.files.push_back(QString::fromStdString(square));
        testsupport::Named<TButton>(*d, "BtnLoadImage")->Click();
        testsupport::Named<TSpinEdit>(*d, "SpinWMx")->SetValue(4);
        testsupport::Named<TSpinEdit>(*d, "SpinWMy")->SetValue(6);
        testsupport::Named<TButton>(*d, "BtnOk")->Click();
    });
    f.Ctl<TBitmapButton>("BtnWM")->Click();
    EXPECT_EQ(f.Shell().WatermarkBitmap.Width(), 12);
    EXPECT_EQ(f.Shell().State.WMPosX, 4);
    EXPECT_EQ(f.Ctl<TLabel>("LabelPos")->Caption(), QStringLiteral("X: 4  Y: 6"));
    EXPECT_FALSE(f.Ctl<TImage>("ImageWM")->Picture().isNull());
    f.Preview.Flush();
    const TImageBitmap& shown =
        testsupport::PreviewControls(*f.Preview.Window()).ImageView1->LayerAt(1).Bitmap;
    EXPECT_EQ(shown.Pixel(5, 7), (TBGR{0, 0, 255})) << "the preview shows the new watermark";

    // Remove and OK: no watermark, the thumbnail cleared to its one pixel, the position kept.
    SetModalHook([&](TForm& form) {
        auto* d = qobject_cast<TFrmWaterMark*>(&form);
        w.folder.dialogs.answers.push_back(TMsgResult::Yes);
        testsupport::Named<TButton>(*d, "BtnClear")->Click();
        testsupport::Named<TSpinEdit>(*d, "SpinWMx")->SetValue(9);
        testsupport::Named<TButton>(*d, "BtnOk")->Click();
    });
    f.Ctl<TBitmapButton>("BtnWM")->Click();
    EXPECT_FALSE(f.Shell().HasWatermark());
    EXPECT_EQ(f.Shell().WatermarkBitmap.Width(), 1);
    EXPECT_TRUE(f.Ctl<TImage>("ImageWM")->Picture().isNull());
    EXPECT_EQ(f.Ctl<TLabel>("LabelPos")->Caption(), QStringLiteral("X: 9  Y: 6"));

    // Cancel changes nothing.
    SetModalHook([&](TForm& form) { testsupport::Named<TButton>(form, "BtnCancel")->Click(); });
    f.Ctl<TBitmapButton>("BtnWM")->Click();
    EXPECT_EQ(f.Shell().State.WMPosX, 9);
}

TEST_F(WatermarkWindow, ClosingTheMainWindowClosesThePreview) {
    w.form->Ctl<TBitmapButton>("BtnPreview")->Click();
    ASSERT_NE(w.form->Preview.Window(), nullptr);
    w.form->Window().close();
    EXPECT_EQ(w.form->Preview.Window(), nullptr);
}

TEST_F(WatermarkWindow, PreviewOpensOnceAFailedFirstRenderIsPast) {
    // A 7680 x 4320 video at 500 %: a frame of 38400 x 21600 is more than a picture may be.
    TFrmClipmintTestAccess& f = *w.form;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(50, 40000, 12, 7680, 4320);
    w.Open(QStringLiteral("8k.mp4"));
    f.Ctl<TSpinEdit>("SpinEditScale")->SetValue(500);
    const size_t before = w.MessageCount();
    f.Ctl<TBitmapButton>("BtnPreview")->Click();
    ASSERT_EQ(w.MessageCount(), before + 1);
    EXPECT_EQ(w.LastMessage(), QStringLiteral("Image size 38400 x 21600 is out of range"));
    EXPECT_EQ(f.Preview.Window(), nullptr) << "no hidden window counts as open";
    // At 10 % the next click shows the preview, rendered.
    f.Ctl<TSpinEdit>("SpinEditScale")->SetValue(10);
    f.Ctl<TBitmapButton>("BtnPreview")->Click();
    TFrmPreveiw* p = f.Preview.Window();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(
        testsupport::PreviewControls(*p).LabelInfoVideo->Caption().contains(QStringLiteral("768x432")))
        << testsupport::PreviewControls(*p).LabelInfoVideo->Caption().toStdString();
}

// Typing a percentage renders the open preview once the typing pauses; leaving the field renders it
// again only when leaving raises a percentage too small for the video.
TEST_F(WatermarkWindow, LeavingTheSizeFieldRendersThePreviewAgainOnlyWhenItRaisesThePercentage) {
    TFrmClipmintTestAccess& f = *w.form;
    w.OpenSized(640, 360);
    int renders = 0;
    CountRenders(renders);
    f.Ctl<TBitmapButton>("BtnPreview")->Click();
    ASSERT_NE(f.Preview.Window(), nullptr);
    ASSERT_EQ(renders, 1);
    TSpinEdit* scale = f.Ctl<TSpinEdit>("SpinEditScale");
    const struct {
        const char* keys;
        int leaving; // renders when the field is left
        const char* left;
    } cases[] = {{"50", 0, "50"}, {"1", 1, "2"}, {"35", 0, "35"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        renders = 0;
        apptest::TypeInto(scale, c.keys);
        f.Preview.Flush();
        EXPECT_EQ(renders, 1);
        apptest::LoseFocus(scale);
        f.Preview.Flush();
        EXPECT_EQ(renders, 1 + c.leaving);
        EXPECT_EQ(scale->Text(), c.left);
    }
}

// A render that fails after typing (an 8K video typed to 500 %) is reported in one box: the box takes
// the focus from the field, which leaves it, and leaving it changes nothing to render again.
TEST_F(WatermarkWindow, ARenderFailingAfterTheSizeIsTypedIsReportedOnce) {
    TFrmClipmintTestAccess& f = *w.form;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, 7680, 4320);
    w.Open(QStringLiteral("8k.mp4"));
    TSpinEdit* scale = f.Ctl<TSpinEdit>("SpinEditScale");
    scale->SetValue(1);
    f.Ctl<TBitmapButton>("BtnPreview")->Click();
    TFrmPreveiw* p = f.Preview.Window();
    ASSERT_NE(p, nullptr);
    auto* renderTimer = p->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(renderTimer, nullptr);
    const size_t before = w.MessageCount();
    w.folder.dialogs.whileBoxShown = [scale] { apptest::LoseFocus(scale); };
    apptest::TypeInto(scale, "500");
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return w.MessageCount() > before; }));
    EXPECT_TRUE(testsupport::RunEventsUntil([&] { return !renderTimer->isActive(); }));
    EXPECT_EQ(w.MessageCount(), before + 1);
    EXPECT_EQ(w.LastMessage(), QStringLiteral("Image size 38400 x 21600 is out of range"));
    EXPECT_EQ(scale->Text(), "500");
    EXPECT_EQ(f.Preview.Window(), p);
}
