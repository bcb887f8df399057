// The text editor's captions after relabelling to a language of long texts: the side labels stay
// left of their boxes, every caption whole. Both watermark dialogs in a language of extreme geometry.
#include <gtest/gtest.h>

#include "tests/app/watermark/WatermarkTestSupport.h"
#include "tests/support/HugeGeometryLanguage.h"
#include "tests/support/LongTextLanguage.h"

using namespace clipmint;
using wmtest::Fixture;

TEST_F(Fixture, LongSideLabelsStayLeftOfTheirBoxes) {
    testsupport::AddLongTextLanguage(dir.path());
    driveEditor = [&](wmtest::Editor& e) {
        EXPECT_EQ(e.LabelTransp->Caption(), QStringLiteral("Durchsichtigkeit"));
        const std::pair<TLabel*, QWidget*> rows[] = {{e.LabelWidth, e.SpinEditWidth},
                                                     {e.LabelHeight, e.SpinEditHeight},
                                                     {e.LabelTransp, e.SpinEditTran},
                                                     {e.LabelBkColor, e.PanelColor}};
        for (const auto& [label, box] : rows)
            EXPECT_LT(label->x() + label->width(), box->x()) << label->objectName().toStdString();
        testsupport::ExpectCaptionsWhole(e.form);
        testsupport::SaveScreenshot(e.form, QStringLiteral("text-watermark-long-text"),
                                    CLIPMINT_SCREENSHOT_DIR);
        e.BtnCancel->Click();
    };
    TWatermarkSetup s = WmSetup();
    s.Language = QStringLiteral("German");
    TImageBitmap target;
    EXPECT_FALSE(EditTextWatermark(s, QStringLiteral("Textwasserzeichen"), 320, 180, target));
    EXPECT_EQ(editorRuns, 1);
}

TEST_F(Fixture, LanguageGeometryAtTheEndsOfTheRangeIsKeptWithinTheScreenRange) {
    // Both dialogs shown in a language that moves and sizes them and their OK buttons to the ends of
    // the 32-bit range: they open, with every position and size bounded.
    testsupport::AddHugeGeometryLanguage(dir.path());
    driveEditor = [&](wmtest::Editor& e) {
        testsupport::ExpectGeometryBounded(e.form, "BtnOk");
        e.BtnCancel->Click();
    };
    int dialogRuns = 0;
    driveDialog = [&](wmtest::Dialog& d) {
        ++dialogRuns;
        testsupport::ExpectGeometryBounded(d.form, "BtnOk");
        d.BtnText->Click();
        d.BtnCancel->Click();
    };
    TWatermarkSetup s = WmSetup();
    s.Language = QStringLiteral("Huge");
    TImageBitmap watermark;
    int x = 0, y = 0;
    EXPECT_FALSE(
        EditWatermark(s, QStringLiteral("Watermark"), frame, watermark, {true, 100, 320, 180, 0, 0}, x, y));
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_EQ(editorRuns, 1);
}
