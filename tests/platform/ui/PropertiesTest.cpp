// Property access by the original names, as the language files use them.
#include <gtest/gtest.h>

#include <climits>

#include "platform/ui/Components.h"
#include "platform/ui/Editors.h"
#include "platform/ui/Form.h"
#include "platform/ui/Properties.h"
#include "tests/support/QtTestSupport.h"

using namespace clipmint;

namespace {

// Members are built in declaration order, so `dialogs` must come before `form`, which takes it by
// reference, and `form` before the components, which take `&form`. The components are created with
// the form as their parent, which lets the form's `FindComponent` reach each of them by name.
struct Fixture {
    testsupport::ScriptedDialogs dialogs;
    TForm form{dialogs, "FrmTest"};
    TLabel* label = new TLabel(&form, "LabelGif");
    TBitmapButton* button = new TBitmapButton(&form, "BtnSave");
    TComboBox* combo = new TComboBox(&form, "ComboBoxColor");
    TSpinEdit* spin = new TSpinEdit(&form, "SpinEditScale");
    TPopupMenu* menu = new TPopupMenu(&form, "PopupMenuLanguage");
    // The menu item is created through the popup menu, not on the form directly, yet the first
    // test expects the form to find it by its name.
    TMenuItem* item = menu->AddItem("PM_German", "German", 0, 0, true);
    TFileDialog* dialog = new TFileDialog(&form, "SaveDialog1", true);
    // The track bar is used only by the bounds test, for its `Min` and `Max` properties.
    TTrackBar* track = new TTrackBar(&form, "TrackBarPlay");
};

} // namespace

// Names match whatever their case: "pm_GERMAN" finds "PM_German". An unknown or empty name yields
// nullptr rather than the first component.
TEST(Properties, FindComponentIgnoresCaseAndReachesMenuItemsAndDialogs) {
    Fixture f;
    EXPECT_EQ(f.form.FindComponent("labelgif"), f.label);
    EXPECT_EQ(f.form.FindComponent("pm_GERMAN"), f.item);
    EXPECT_EQ(f.form.FindComponent("SAVEDIALOG1"), f.dialog);
    EXPECT_EQ(f.form.FindComponent("NoSuchControl"), nullptr);
    EXPECT_EQ(f.form.FindComponent(""), nullptr);
}

// A property's kind depends on both the control and the name. "Caption" is Text on a label, menu
// item and form, but None on a combo box. "Visible", "Font" and "Value" are known but Other, so
// none of the typed setters accept them. A null component gives None.
TEST(Properties, KindsByControl) {
    Fixture f;
    struct Case {
        QObject* component;
        const char* property;
        TPropertyKind kind;
    };
    const Case cases[] = {
        {f.label, "Caption", TPropertyKind::Text},  {f.label, "caption", TPropertyKind::Text},
        {f.button, "Hint", TPropertyKind::Text},    {f.button, "Tag", TPropertyKind::Integer},
        {f.button, "LEFT", TPropertyKind::Integer}, {f.button, "Visible", TPropertyKind::Other},
        {f.button, "Font", TPropertyKind::Other},   {f.button, "NoSuchProperty", TPropertyKind::None},
        {f.combo, "Items", TPropertyKind::Strings}, {f.combo, "Caption", TPropertyKind::None},
        {f.spin, "Value", TPropertyKind::Other},    {f.item, "Caption", TPropertyKind::Text},
        {f.item, "Left", TPropertyKind::None},      {f.dialog, "Filter", TPropertyKind::Text},
        {&f.form, "Caption", TPropertyKind::Text},  {nullptr, "Caption", TPropertyKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControlPropertyKind(c.component, c.property), c.kind) << c.property;
}

TEST(Properties, SettingEachKind) {
    Fixture f;
    // The text looks like markup but must be shown literally, so the label is expected to end in
    // plain-text format with the string unchanged.
    SetTextProperty(f.label, "CAPTION", "Options <b>&amp;</b>");
    EXPECT_EQ(f.label->text(), "Options <b>&amp;</b>");
    EXPECT_EQ(f.label->textFormat(), Qt::PlainText);

    SetTextProperty(f.button, "Hint", "Save <i>it</i>");
    EXPECT_EQ(Hint(f.button), "Save <i>it</i>");

    // "Left" moves the widget's x and "Width" sets its width; "Tag" is read back as a Qt dynamic
    // property of that name.
    SetIntegerProperty(f.button, "Left", 77);
    SetIntegerProperty(f.button, "Width", 120);
    SetIntegerProperty(f.button, "Tag", 5);
    EXPECT_EQ(f.button->x(), 77);
    EXPECT_EQ(f.button->width(), 120);
    EXPECT_EQ(f.button->property("Tag").toInt(), 5);

    // A selection is made first so that its reset to -1 after `SetStringsProperty` can be seen;
    // the empty middle string must be kept.
    f.combo->SetItems({"a", "b", "c"});
    f.combo->SetItemIndex(1);
    SetStringsProperty(f.combo, "Items", {"x", "", "z"});
    EXPECT_EQ(f.combo->Items(), QStringList({"x", "", "z"}));
    EXPECT_EQ(f.combo->ItemIndex(), -1); // replacing the items clears the selection

    SetTextProperty(f.item, "Caption", "Deutsch");
    EXPECT_EQ(f.item->text(), "Deutsch");
    SetTextProperty(f.dialog, "Filter", "GIF-Bild (*.gif)|*.gif");
    EXPECT_EQ(f.dialog->Filter(), "GIF-Bild (*.gif)|*.gif");
    // On the form, "Caption" sets the window title.
    SetTextProperty(&f.form, "Caption", "Titel");
    EXPECT_EQ(f.form.windowTitle(), "Titel");
}

// A setter of the wrong kind, an unknown name and a null component are each ignored without
// throwing, so the caption set first survives all three calls.
TEST(Properties, WrongKindOrUnknownChangesNothing) {
    Fixture f;
    f.label->SetCaption("Before");
    SetIntegerProperty(f.label, "Caption", 3);
    SetTextProperty(f.label, "NoSuchProperty", "x");
    SetTextProperty(nullptr, "Caption", "x");
    EXPECT_EQ(f.label->text(), "Before");
}

TEST(Properties, PositionsSizesAndTrackRangesStayWithinTheirBounds) {
    // A language file's extreme values land at the bound, so that a position plus a size, or a step
    // past either end of a track bar's range, cannot overflow; values within it are kept as they are.
    constexpr int kMax = kMaxRelabelledCoordinate;
    // Track bar values have a bound of their own, separate from the coordinate bound.
    constexpr int kTrackMax = kMaxRelabelledTrackValue;
    struct Case {
        const char* property;
        int value;
        int expected;
        // The readers are plain function pointers, which the capture-less lambdas below convert
        // to.
        int (*read)(const QWidget&);
    };
    const auto x = [](const QWidget& w) { return w.x(); };
    const auto y = [](const QWidget& w) { return w.y(); };
    const auto width = [](const QWidget& w) { return w.width(); };
    const auto height = [](const QWidget& w) { return w.height(); };
    // These two readers assume a `TTrackBar`; they run only where the kind check in the loop lets
    // "Min" or "Max" through.
    const auto min = [](const QWidget& w) { return qobject_cast<const TTrackBar*>(&w)->Min(); };
    const auto max = [](const QWidget& w) { return qobject_cast<const TTrackBar*>(&w)->Max(); };
    const Case cases[] = {
        {"Left", INT_MAX, kMax, x},
        {"Left", INT_MIN, -kMax, x},
        {"Left", -40, -40, x},
        {"Top", INT_MAX, kMax, y},
        {"Top", INT_MIN, -kMax, y},
        {"Top", 300, 300, y},
        {"Width", INT_MAX, kMax, width},
        {"Width", -5, 0, width},
        {"Height", INT_MAX, kMax, height},
        {"ClientWidth", INT_MAX, kMax, width},
        {"ClientHeight", INT_MAX, kMax, height},
        {"Max", INT_MAX, kTrackMax, max},
        {"Max", INT_MIN, -kTrackMax, max},
        {"Max", 250, 250, max},
        {"Min", INT_MIN, -kTrackMax, min},
        {"Min", INT_MAX, kTrackMax, min},
        {"Min", -40, -40, min},
    };
    // Each case gets a fresh fixture, so a value clamped in one case cannot change the starting
    // state of the next.
    for (const Case& c : cases) {
        Fixture f;
        for (QWidget* w : std::initializer_list<QWidget*>{f.label, &f.form, f.track}) {
            // A property that is not Integer on a widget is skipped for that widget, so one table
            // serves the label, the form and the track bar.
            if (ControlPropertyKind(w, c.property) != TPropertyKind::Integer)
                continue;
            SCOPED_TRACE(std::string(c.property) + "=" + std::to_string(c.value) + " on " +
                         w->objectName().toStdString());
            SetIntegerProperty(w, c.property, c.value);
            EXPECT_EQ(c.read(*w), c.expected);
            // With x and width both at kMax, `QRect::right()` is x + width - 1 = 2 * kMax - 1,
            // which is why the limit checked is 2 * kMax.
            const QRect g = w->geometry();
            EXPECT_LE(g.bottom(), 2 * kMax);
            EXPECT_LE(g.right(), 2 * kMax);
        }
    }
}
