// Screenshots of the main window, written into the build folder so that they can be looked at.
#include <gtest/gtest.h>

#include "tests/app/main/MainWindowSupport.h"
#include "tests/support/LongTextLanguage.h"

using namespace clipmint;

TEST(MainWindowScreenshot, EnglishWindowShowsTheSkinAndItsControls) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    form->Window().show();
    const QImage shot = apptest::Screenshot(form.Window(), "main-window-english.png");
    ASSERT_EQ(shot.size(), QSize(479, 632));
    // The title strip is blue, the body the form colour.
    const QColor title = shot.pixelColor(200, 20);
    EXPECT_GT(title.blue(), title.red() + 60);
    EXPECT_EQ(shot.pixelColor(5, 625), QColor(224, 232, 241));
    testsupport::ExpectCaptionsWhole(form.Window());
}

// The long German texts in the fonts this desktop has: every caption whole, beside its field, at its
// own size and broken only between words: the field captions' column and the fields move right as
// far as the longest word needs, and "Benutzerdefiniert" takes the free row below the size. Back in
// English the options are as they were, pixel for pixel.
TEST(MainWindowScreenshot, LongTextLanguageShowsEveryCaptionWhole) {
    apptest::MainWindowFolder folder;
    testsupport::AddLongTextLanguage(folder.dir.path());
    auto form = folder.Open();
    form->Ctl<TPanel>("PanelGif")->SetEnabled(true);
    form->Window().show();
    const QImage english = form->Ctl<TPanel>("PanelGif")->grab().toImage();
    form->Window().ApplyLanguage("German");
    ASSERT_EQ(form->Ctl<TLabel>("LabelGifSpeed")->Caption(), "Geschwindigkeit");
    apptest::Screenshot(form.Window(), "main-window-long-text.png");
    testsupport::ExpectCaptionsWhole(form.Window());
    for (QWidget* w : form->Ctl<TPanel>("PanelGif")->findChildren<QWidget*>()) {
        if (auto* c = dynamic_cast<IFittedCaption*>(w)) {
            EXPECT_NE(c->CaptionFit().Wrap, TCaptionWrap::Anywhere) << w->objectName().toStdString();
        }
    }
    for (const char* name :
         {"LabelGifSize", "CheckBoxCustom", "LabelGifSpeed", "LabelGifFrame", "LabelGifColor"})
        EXPECT_EQ(dynamic_cast<IFittedCaption*>(form->Ctl<QWidget>(name))->CaptionFit().Scale, 1.0) << name;
    // The captions of the fields end where the fields begin.
    const std::pair<const char*, const char*> rows[] = {{"LabelGifSize", "SpinEditScale"},
                                                        {"LabelGifSpeed", "SpinEditSpeed"},
                                                        {"LabelGifFrame", "ComboBoxFrameCount"},
                                                        {"LabelGifColor", "ComboBoxColor"}};
    for (const auto& [caption, field] : rows) {
        const TLabel* l = form->Ctl<TLabel>(caption);
        EXPECT_EQ(l->x() + l->width(), form->Ctl<QWidget>(field)->x() - 3) << caption;
    }
    const QRect custom = form->Ctl<TCheckBox>("CheckBoxCustom")->geometry();
    EXPECT_EQ(custom.x(), form->Ctl<TSpinEdit>("SpinEditScale")->x());
    EXPECT_EQ(custom.center().y(), form->Ctl<TSpinEdit>("SpinEditX")->geometry().center().y());

    // Back in English the captions take their own size and places again.
    form->Window().ApplyLanguage("English");
    EXPECT_EQ(form->Ctl<TLabel>("LabelGifSpeed")->CaptionFont(), form->Ctl<TLabel>("LabelGifSpeed")->font());
    EXPECT_EQ(form->Ctl<TPanel>("PanelGif")->grab().toImage(), english);
    testsupport::ExpectCaptionsWhole(form.Window());
}

TEST(MainWindowScreenshot, WorkingStateWithProgressPanel) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    // The controls as a loaded video and a running conversion leave them.
    form->Ctl<TPanel>("PanelCut")->SetEnabled(true);
    form->Ctl<TPanel>("PanelGif")->SetEnabled(true);
    form->Ctl<TTrackBar>("TrackBarPlay")->setEnabled(true);
    form->Ctl<TTrackBar>("TrackBarPlay")->SetSelStart(120);
    form->Ctl<TTrackBar>("TrackBarPlay")->SetSelEnd(310);
    form->Ctl<TTrackBar>("TrackBarPlay")->SetPosition(200);
    for (QWidget* w : {static_cast<QWidget*>(form->Ctl<TBitmapButton>("BtnPrvKeyFrame")),
                       static_cast<QWidget*>(form->Ctl<TBitmapButton>("BtnNextFrame")),
                       static_cast<QWidget*>(form->Ctl<TBitmapButton>("BtnNextKeyFrame"))})
        w->setEnabled(true);
    QImage frame(412, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 412; ++x)
            frame.setPixel(x, y, qRgb(x * 255 / 412, y * 255 / 180, 140));
    form->Ctl<TImage>("ImagePlay")->SetPicture(frame);
    form->Ctl<TPanel>("PanelViewBk")->show();
    form->Ctl<TPanel>("PanelState")->show();
    form->Ctl<TPanel>("PanelState")->raise();
    form->Ctl<TProgressBar>("RzProgressBar1")->SetPartsComplete(42);
    form->Ctl<TLabel>("LabelStart")->SetCaption("00:00:01.200");
    form->Ctl<TLabel>("LabelEnd")->SetCaption("00:00:04.000");
    form->Ctl<TLabel>("LabelLen")->SetCaption("Length: 00:00:02.800");
    form->Window().show();
    const QImage shot = apptest::Screenshot(form.Window(), "main-window-working.png");
    EXPECT_EQ(shot.size(), QSize(479, 632));
}
