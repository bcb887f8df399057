// Screenshots of the main window, written into the build folder so that they can be looked at.
#include <gtest/gtest.h>

#include "tests/app/main/MainWindowSupport.h"
#include "tests/support/LongTextLanguage.h"

using namespace clipmint;

TEST(MainWindowScreenshot, EnglishWindowShowsTheSkinAndItsControls) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    form->show();
    const QImage shot = apptest::Screenshot(*form, "main-window-english.png");
    ASSERT_EQ(shot.size(), QSize(479, 632));
    // The title strip is blue, the body the form colour.
    const QColor title = shot.pixelColor(200, 20);
    EXPECT_GT(title.blue(), title.red() + 60);
    EXPECT_EQ(shot.pixelColor(5, 625), QColor(224, 232, 241));
    testsupport::ExpectCaptionsWhole(*form);
}

// The long German texts in the fonts this desktop has: every caption whole, beside its field.
TEST(MainWindowScreenshot, LongTextLanguageShowsEveryCaptionWhole) {
    apptest::MainWindowFolder folder;
    testsupport::AddLongTextLanguage(folder.dir.path());
    auto form = folder.Open();
    const QRect custom = form->CheckBoxCustom->geometry();
    form->ApplyLanguage("German");
    ASSERT_EQ(form->LabelGifSpeed->Caption(), "Geschwindigkeit");
    form->PanelGif->SetEnabled(true);
    form->show();
    apptest::Screenshot(*form, "main-window-long-text.png");
    testsupport::ExpectCaptionsWhole(*form);
    // The captions of the fields still end where the fields begin.
    for (TLabel* l : {form->LabelGifSize, form->LabelGifSpeed, form->LabelGifFrame, form->LabelGifColor})
        EXPECT_EQ(l->x() + l->width(), 80) << l->objectName().toStdString();

    // Back in English the captions take their own size again.
    form->ApplyLanguage("English");
    EXPECT_EQ(form->LabelGifSpeed->CaptionFont(), form->LabelGifSpeed->font());
    EXPECT_EQ(form->CheckBoxCustom->geometry(), custom);
    testsupport::ExpectCaptionsWhole(*form);
}

TEST(MainWindowScreenshot, WorkingStateWithProgressPanel) {
    apptest::MainWindowFolder folder;
    auto form = folder.Open();
    // The controls as a loaded video and a running conversion leave them.
    form->PanelCut->SetEnabled(true);
    form->PanelGif->SetEnabled(true);
    form->TrackBarPlay->setEnabled(true);
    form->TrackBarPlay->SetSelStart(120);
    form->TrackBarPlay->SetSelEnd(310);
    form->TrackBarPlay->SetPosition(200);
    for (QWidget* w : {static_cast<QWidget*>(form->BtnPrvKeyFrame), static_cast<QWidget*>(form->BtnNextFrame),
                       static_cast<QWidget*>(form->BtnNextKeyFrame)})
        w->setEnabled(true);
    QImage frame(412, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 412; ++x)
            frame.setPixel(x, y, qRgb(x * 255 / 412, y * 255 / 180, 140));
    form->ImagePlay->SetPicture(frame);
    form->PanelViewBk->show();
    form->PanelState->show();
    form->PanelState->raise();
    form->RzProgressBar1->SetPartsComplete(42);
    form->LabelStart->SetCaption("00:00:01.200");
    form->LabelEnd->SetCaption("00:00:04.000");
    form->LabelLen->SetCaption("Length: 00:00:02.800");
    form->show();
    const QImage shot = apptest::Screenshot(*form, "main-window-working.png");
    EXPECT_EQ(shot.size(), QSize(479, 632));
}
