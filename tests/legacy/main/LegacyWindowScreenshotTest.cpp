// Screenshots of the legacy window in English and in a language of long texts, written into the
// build folder so that they can be looked at, and the captions of its option fields.
#include <gtest/gtest.h>

#include "tests/legacy/main/LegacyWindowSupport.h"
#include "tests/support/LongTextLanguage.h"

using namespace clipmint;

namespace {

// The captions left of the option fields, with the field each names.
struct FieldCaption {
    const char* label;
    const char* field;
};
const FieldCaption kFieldCaptions[] = {
    {"LabelVideoScale", "SpinEditScale"},
    {"LabelGifSize", "SpinEditWidth"},
    {"LabelMargin", "SpinEditX"},
    {"LabelGifSpeed", "SpinEditSpeed"},
    {"LabelGifFrame", "ComboBoxFrameCount"},
    {"LabelGifColor", "ComboBoxColor"},
    {"LabelQuality", "SpinEditQuality"},
};

QWidget* Control(QWidget& form, const char* name) {
    auto* w = form.findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Each caption ends before what it names and its text is centred on the field's row.
void ExpectCaptionsBesideTheirFields(QWidget& form) {
    for (const FieldCaption& c : kFieldCaptions) {
        SCOPED_TRACE(c.label);
        QWidget* label = Control(form, c.label);
        QWidget* field = Control(form, c.field);
        EXPECT_LT(label->x() + label->width(), field->x());
        EXPECT_LE(std::abs(label->geometry().center().y() - field->geometry().center().y()), 1);
    }
}

} // namespace

TEST(LegacyWindowScreenshot, EnglishWindowShowsEveryCaptionWhole) {
    legacytest::LegacyWindowFolder folder;
    auto form = folder.Open();
    form->Window().show();
    const QImage shot = apptest::Screenshot(form.Window(), "legacy-window-english.png");
    ASSERT_EQ(shot.size(), QSize(479, 632));
    testsupport::ExpectCaptionsWhole(form.Window());
    ExpectCaptionsBesideTheirFields(form.Window());
    // The frame-count caption's row starts at 92, centred on its list.
    EXPECT_EQ(Control(form.Window(), "LabelGifFrame")->y(), 92);
}

// In German every caption shows whole at its own size, broken only between words: the column of field
// captions and the fields move right as far as "Geschwindigkeit" needs. Back in English the GIF
// section is as it was, pixel for pixel.
TEST(LegacyWindowScreenshot, LongTextLanguageShowsEveryCaptionWhole) {
    legacytest::LegacyWindowFolder folder;
    testsupport::AddLongTextLanguage(folder.dir.path());
    auto form = folder.Open();
    form->Window().show();
    QWidget* gif = Control(form.Window(), "PanelGif");
    const QImage english = gif->grab().toImage();
    form->Window().ApplyLanguage("German");
    ASSERT_EQ(form->Ctl<TCheckBox>("LabelGifLoop")->Caption(), "Endlosschleife");
    apptest::Screenshot(form.Window(), "legacy-window-long-text.png");
    testsupport::ExpectCaptionsWhole(form.Window());
    ExpectCaptionsBesideTheirFields(form.Window());
    for (const FieldCaption& c : kFieldCaptions) {
        auto* caption = dynamic_cast<IFittedCaption*>(Control(form.Window(), c.label));
        EXPECT_EQ(caption->CaptionFit().Scale, 1.0) << c.label;
        EXPECT_NE(caption->CaptionFit().Wrap, TCaptionWrap::Anywhere) << c.label;
    }
    form->Window().ApplyLanguage("English");
    EXPECT_EQ(gif->grab().toImage(), english);
}
