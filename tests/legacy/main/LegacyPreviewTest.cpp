// The legacy window's preview: opened by the size and colour options, built the legacy way (no
// diffusion, dark pixels lifted even at 4 colours) over a fainter picture in a smaller window, and
// showing the whole frame the saved GIF starts with.
#include <gtest/gtest.h>

#include "app/preview/FrmPreveiw.h"
#include "tests/app/preview/PreviewControls.h"
#include "tests/legacy-gifwriter/GiflibRecords.h"
#include "tests/legacy/main/LegacyWindowSupport.h"
#include "tests/support/LongTextLanguage.h"

using namespace clipmint;

namespace {

class LegacyPreview : public ::testing::Test {
  protected:
    void SetUp() override { w.Open(); }
    void TearDown() override { w.form->Preview.Close(); }
    legacytest::FakeLegacyWindow w;
};

TEST_F(LegacyPreview, SizeOptionsOpenThePreviewAndOthersDoNot) {
    ASSERT_EQ(w.form->Preview.Window(), nullptr);
    w.form->Ctl<TSpinEdit>("SpinEditSpeed")->SetValue(200);
    w.form->Ctl<TSpinEdit>("SpinEditQuality")->SetValue(40);
    w.form->Ctl<TComboBox>("ComboBoxFrameCount")->SetItemIndex(2);
    w.form->Ctl<TCheckBox>("LabelGifLoop")->SetChecked(false);
    EXPECT_EQ(w.form->Preview.Window(), nullptr);
    w.form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(40);
    ASSERT_NE(w.form->Preview.Window(), nullptr);
    EXPECT_EQ(w.form->Preview.Window()->windowTitle(), "Preview");
    EXPECT_EQ(w.form->Preview.Window()->parentWidget(), &w.form.Window())
        << "a tool window of the legacy window";
}

TEST_F(LegacyPreview, ControlsStandWhereTheDesignPutsThemAndFollowTheirEdges) {
    w.form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(40);
    TFrmPreveiw* p = w.form->Preview.Window();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size(), QSize(484, 332)) << "a 500 x 370 window with its frame";
    const testsupport::PreviewControls c(*p);
    const auto expect = [&](int grow, int rise) {
        EXPECT_EQ(c.RzPanel2->geometry(), QRect(8, 8, 467 + grow, 281 + rise));
        EXPECT_EQ(c.LabelInfoVideo->pos(), QPoint(8, 296 + rise));
        EXPECT_EQ(c.LabelInfoGif->pos(), QPoint(8, 312 + rise));
        EXPECT_EQ(c.BtnRefresh->geometry(), QRect(309 + grow, 301 + rise, 79, 23));
        EXPECT_EQ(c.BtnOk->geometry(), QRect(389 + grow, 301 + rise, 79, 23));
    };
    expect(0, 0);
    p->resize(484 + 60, 332 + 40);
    expect(60, 40);
}

TEST_F(LegacyPreview, ButtonsShowTheirWholeTextInALanguageOfLongTexts) {
    testsupport::AddLongTextLanguage(w.folder.dir.path());
    w.form = w.folder.Open(); // a window that lists the language
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(250, 40000, 12, 64, 48);
    w.Open();
    w.form->Window().ApplyLanguage("German");
    w.form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(40);
    TFrmPreveiw* p = w.form->Preview.Window();
    ASSERT_NE(p, nullptr);
    const testsupport::PreviewControls c(*p);
    ASSERT_EQ(c.BtnRefresh->Caption(), QStringLiteral("Aktualisieren"));
    testsupport::ExpectButtonTextsWhole(*p);
    EXPECT_EQ(c.BtnOk->geometry().right(), 467) << "the corner stays";
}

TEST_F(LegacyPreview, FourColourFrameIsLiftedOverAFainterPicture) {
    // Crop mode at 4 colours: every pixel of the frame is at least the floor of 120.
    w.form->Ctl<TComboBox>("ComboBoxColor")->SetItemIndex(0);
    w.form->Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(false);
    w.form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(100);
    w.form->Ctl<TSpinEdit>("SpinEditWidth")->SetValue(32);
    w.form->Ctl<TSpinEdit>("SpinEditHeight")->SetValue(24);
    w.form->Preview.Flush();
    TFrmPreveiw* p = w.form->Preview.Window();
    ASSERT_NE(p, nullptr);
    TLayeredView& view = *testsupport::PreviewControls(*p).ImageView1;
    ASSERT_GE(view.LayerCount(), 2);
    EXPECT_EQ(view.LayerAt(0).Transparency, 50);
    const TImageBitmap& frame = view.LayerAt(1).Bitmap;
    ASSERT_EQ(frame.Width(), 32);
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            const TBGR c = frame.Pixel(x, y);
            ASSERT_FALSE(c.r < 120 && c.g < 120 && c.b < 120) << x << "," << y;
        }
}

TEST_F(LegacyPreview, ShowsTheWholeFrameTheSavedGifStartsWith) {
    // The 64 x 48 picture stretched to a 200 x 100 GIF, with a watermark where the picture at 100 %
    // does not reach.
    TImageBitmap mark;
    mark.Allocate(12, 10, TIEPixelFormat::ie24RGB);
    mark.FillArea(0, 0, 11, 9, TBGR{0, 0, 255});
    w.form->Shell().WatermarkBitmap = mark;
    w.form->Shell().State.WMPosX = 150;
    w.form->Shell().State.WMPosY = 70;
    w.form->Ctl<TComboBox>("ComboBoxColor")->SetItemIndex(6); // 256 colours
    // The clip: pictures 10 to 30; the picture on screen is the clip's first.
    legacytest::MarkClip10To30(w);
    w.Keys(Qt::Key_Down, 20);
    ASSERT_EQ(w.Shown(), 10);
    w.form->Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(true);
    w.form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(100);
    w.form->Ctl<TSpinEdit>("SpinEditWidth")->SetValue(200);
    w.form->Ctl<TSpinEdit>("SpinEditHeight")->SetValue(100);
    w.form->Preview.Flush();
    TFrmPreveiw* p = w.form->Preview.Window();
    ASSERT_NE(p, nullptr);
    TLayeredView& view = *testsupport::PreviewControls(*p).ImageView1;
    ASSERT_EQ(view.LayerAt(0).Width(), 64);
    const QImage shown = view.ComposeLayers(false);
    ASSERT_EQ(shown.size(), QSize(200, 100));

    const std::string target = w.folder.Path() + "clip.gif";
    w.folder.dialogs.files.push_back(QString::fromStdString(target));
    w.form->Ctl<TBitmapButton>("BtnSave")->Click();
    const std::string bytes = testsupport::ReadFile(target);
    const auto gif = legacytest::ReadGifRecords(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(gif.error, "");
    ASSERT_FALSE(gif.frames.empty());
    const giflibtest::SlurpedFrame& first = gif.frames[0];
    ASSERT_EQ(QRect(first.left, first.top, first.width, first.height), QRect(0, 0, 200, 100));
    int differ = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            differ += (shown.pixel(x, y) & 0xFFFFFFu) != first.rgb[size_t(y) * 200 + x];
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(shown.pixel(155, 75) & 0xFFFFFFu, 0xFF0000u) << "the watermark";
}

} // namespace

// A 7680 x 4320 video at 500 %: a frame of 38400 x 21600 is more than a picture may be. The render
// fails with a message and leaves no hidden window counted as open, whichever control opened it; the
// next change that can be rendered shows the preview.
TEST_F(LegacyPreview, OpensOnceAFailedFirstRenderIsPast) {
    const auto failAt500 = [&] {
        w.dec->pictures = testsupport::FakeVideoDecoder::Even(250, 40000, 12, 7680, 4320);
        w.Open(QStringLiteral("8k.mp4"));
        const size_t before = w.folder.dialogs.messages.size();
        w.form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(500);
        ASSERT_EQ(w.folder.dialogs.messages.size(), before + 1);
        EXPECT_EQ(w.folder.dialogs.messages.back().text,
                  QStringLiteral("Image size 38400 x 21600 is out of range"));
        EXPECT_EQ(w.form->Preview.Window(), nullptr) << "no hidden window counts as open";
    };
    const auto expectShown = [&](const char* opener) {
        TFrmPreveiw* p = w.form->Preview.Window();
        ASSERT_NE(p, nullptr) << opener;
        EXPECT_TRUE(p->isVisible()) << opener;
        p->close();
    };
    // The Scale field.
    failAt500();
    w.form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(10);
    expectShown("the Scale field");
    // The Stretch box, once a smaller video is open.
    failAt500();
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(250, 40000, 12, 64, 48);
    w.Open();
    ASSERT_EQ(w.form->Preview.Window(), nullptr);
    w.form->Ctl<TCheckBox>("CheckBoxStretch")
        ->SetChecked(!w.form->Ctl<TCheckBox>("CheckBoxStretch")->Checked());
    expectShown("the Stretch box");
}
