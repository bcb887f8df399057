// The text editor's captions after relabelling to a language of long texts: the side labels show
// whole at their own size, every caption whole. Both watermark dialogs in a language of extreme geometry.
#include <gtest/gtest.h>

#include "tests/app/watermark/WatermarkTestSupport.h"
#include "tests/support/HugeGeometryLanguage.h"
#include "tests/support/LongTextLanguage.h"

using namespace clipmint;
using wmtest::Fixture;

// Each side label shows whole at its own size: beside its box where it fits there, else on a line of
// its own above the box, the rows below moving down into the panel's free room.
TEST_F(Fixture, LongSideLabelsShowWholeAtTheirOwnSize) {
    testsupport::AddLongTextLanguage(dir.path());
    driveEditor = [&](wmtest::Editor& e) {
        EXPECT_EQ(e.LabelTransp->Caption(), QStringLiteral("Durchsichtigkeit"));
        const std::pair<TLabel*, QWidget*> rows[] = {{e.LabelWidth, e.SpinEditWidth},
                                                     {e.LabelHeight, e.SpinEditHeight},
                                                     {e.LabelTransp, e.SpinEditTran},
                                                     {e.LabelBkColor, e.PanelColor}};
        int rowsEnd = e.BtnAdd->y() + e.BtnAdd->height();
        for (const auto& [label, box] : rows) {
            SCOPED_TRACE(label->objectName().toStdString());
            EXPECT_EQ(label->CaptionFit().Scale, 1.0);
            EXPECT_EQ(label->CaptionFit().Wrap, TCaptionWrap::None);
            const bool beside = label->x() + label->width() < box->x();
            const bool above = label->y() + label->height() <= box->y();
            EXPECT_TRUE(beside || above);
            // The rows keep their order down the panel, each below the one before.
            EXPECT_GT(std::min(label->y(), box->y()), rowsEnd);
            rowsEnd = std::max(label->y() + label->height(), box->y() + box->height());
            EXPECT_TRUE(box->parentWidget()->contentsRect().contains(box->geometry()));
        }
        // Rows whose labels fit beside their boxes keep their places.
        EXPECT_EQ(e.LabelWidth->pos(), QPoint(4, 42));
        EXPECT_EQ(e.SpinEditWidth->geometry(), QRect(80, 38, 56, 22));
        EXPECT_EQ(e.LabelHeight->pos(), QPoint(4, 70));
        EXPECT_EQ(e.SpinEditHeight->geometry(), QRect(80, 66, 56, 22));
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
