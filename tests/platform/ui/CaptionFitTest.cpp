// Captions fitted into the room around their place: growing away from their anchor, breaking into
// lines where the rows leave room, drawn smaller where they do not, and fitted again from the same
// place when their text changes.
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "platform/ui/CaptionFit.h"
#include "platform/ui/Controls.h"
#include "tests/support/LongTextLanguage.h"
#include "tests/support/QtTestSupport.h"

using namespace clipmint;

namespace {

// A single word as wide as the font makes it between more than `above` and at most `below` pixels.
QString WordWiderThan(const QFont& font, int above, int below) {
    QString word = QStringLiteral("W");
    while (QFontMetrics(font).horizontalAdvance(word) <= above)
        word += QLatin1Char('m');
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(word), below);
    return word;
}

// A panel of 300 x 120 with a field at (83, 30) and its caption ending at 80, a field below it, and
// a check box at (150, 32) with a field after it at (230, 30).
struct Panel {
    Panel() {
        window.resize(300, 120);
        field = Field(83, 30);
        below = Field(83, 58);
        label = new TLabel(&window, QStringLiteral("LabelField"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(0, 28, 80, 25);
        label->SetCaption(QStringLiteral("Size"));
        check = new TCheckBox(&window, QStringLiteral("CheckBox"));
        check->setGeometry(150, 32, 60, 17);
        check->SetCaption(QStringLiteral("Ab"));
        after = Field(230, 30);
    }
    QWidget* Field(int x, int y) {
        auto* f = new QWidget(&window);
        f->setGeometry(x, y, 50, 21);
        return f;
    }
    QWidget window;
    QWidget *field, *below, *after;
    TLabel* label;
    TCheckBox* check;
};

} // namespace

TEST(CaptionFit, RightAlignedCaptionGrowsLeftThenShrinksAtTheEdge) {
    Panel p;
    FitCaptions(p.window);
    const QRect design = p.label->geometry();
    EXPECT_EQ(design.right(), 79);
    EXPECT_EQ(design.center().y(), p.field->geometry().center().y());

    // Wider than its design place but within the panel: the caption grows to the left.
    p.label->SetCaption(WordWiderThan(p.label->font(), 60, 78));
    EXPECT_EQ(p.label->x() + p.label->width(), 80);
    EXPECT_EQ(p.label->CaptionFont(), p.label->font());

    // Wider than all the room to the edge: a single word is drawn smaller, still ending at 80.
    p.label->SetCaption(WordWiderThan(p.label->font(), 82, 100));
    EXPECT_EQ(p.label->x() + p.label->width(), 80);
    EXPECT_GE(p.label->x(), 0);
    EXPECT_LT(p.label->CaptionFont().pointSizeF(), p.label->font().pointSizeF());
    testsupport::ExpectCaptionsWhole(p.window);

    // A short text again: the design place and size.
    p.label->SetCaption(QStringLiteral("Size"));
    EXPECT_EQ(p.label->geometry(), design);
    EXPECT_FALSE(p.label->CaptionFit().Adjusted());

    // A label its window takes over (fixed size, wrapped by the window) is drawn as it is again.
    p.label->SetCaption(WordWiderThan(p.label->font(), 82, 100));
    ASSERT_TRUE(p.label->CaptionFit().Adjusted());
    p.label->SetAutoSize(false);
    p.label->SetWordWrap(true);
    EXPECT_EQ(p.label->CaptionFont(), p.label->font());
}

TEST(CaptionFit, WordsBreakIntoLinesWhereTheRowsLeaveRoomElseTheLettersShrink) {
    // Two words that do not fit side by side left of the field, but would when drawn smaller.
    Panel p;
    QString a = QStringLiteral("Wm"), b = QStringLiteral("Wm");
    while (QFontMetrics(p.label->font()).horizontalAdvance(a + QLatin1Char(' ') + b) <= 82)
        (a.size() > b.size() ? b : a) += QLatin1Char('m');
    const QString text = a + QLatin1Char(' ') + b;
    p.label->SetCaption(text);
    FitCaptions(p.window);
    // The rows above and below the caption are free: two lines, centred on the field's row.
    EXPECT_EQ(p.label->CaptionFit().Wrap, TCaptionWrap::Words);
    EXPECT_EQ(p.label->CaptionFont(), p.label->font());
    EXPECT_GT(p.label->height(), QFontMetrics(p.label->font()).height());
    EXPECT_LE(std::abs(p.label->geometry().center().y() - p.field->geometry().center().y()), 1);
    testsupport::ExpectCaptionsWhole(p.window);

    // Controls on the rows above and below take that room: one line, smaller.
    for (int y : {4, 54}) {
        auto* row = new QWidget(&p.window);
        row->setGeometry(0, y, 80, 21);
    }
    p.label->SetCaption(text);
    EXPECT_EQ(p.label->CaptionFit().Wrap, TCaptionWrap::None);
    EXPECT_LT(p.label->CaptionFont().pointSizeF(), p.label->font().pointSizeF());
    testsupport::ExpectCaptionsWhole(p.window);
}

TEST(CaptionFit, CheckBoxKeepsItsBoxAndBreaksALongWordBeforeTheNextField) {
    Panel p;
    FitCaptions(p.window);
    EXPECT_EQ(p.check->geometry(), QRect(150, 32, 60, 17)); // a short caption keeps the design place
    p.check->SetCaption(WordWiderThan(p.check->font(), 150, 200));
    EXPECT_EQ(p.check->x(), 150);
    EXPECT_LT(p.check->x() + p.check->width(), p.after->x());
    EXPECT_EQ(p.check->CaptionFit().Wrap, TCaptionWrap::Anywhere);
    testsupport::ExpectCaptionsWhole(p.window);
    // The whole control takes the click, every line of the caption.
    const bool before = p.check->Checked();
    p.check->click();
    EXPECT_NE(p.check->Checked(), before);
}

TEST(CaptionFit, ACaptionTheWindowMovesIsFittedFromItsNewPlaceAndCoversAreIgnored) {
    Panel p;
    // A picture over the caption's place (shown instead of it in another state) is no obstacle.
    auto* cover = new QWidget(&p.window);
    cover->setGeometry(0, 0, 82, 120);
    FitCaptions(p.window);
    EXPECT_EQ(p.label->x() + p.label->width(), 80);
    cover->hide();

    p.label->move(p.label->x() - 10, p.label->y());
    const int right = p.label->x() + p.label->width();
    FitCaptions(p.window);
    EXPECT_EQ(p.label->x() + p.label->width(), right);
}
