// Change events and values of the editors, the track bar's keys, the image list, the error guard and
// opening web pages.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <climits>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <stdexcept>

#include "platform/ui/Components.h"
#include "platform/ui/Editors.h"
#include "platform/ui/Form.h"
#include "platform/ui/Properties.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;

// The range 1..500 is set before OnChange is attached, so the single change counted comes from
// SetValue(20). Setting 900 and then -3 shows that out-of-range values are clamped into [1, 500]:
// the text reads 500 and then 1.
TEST(SpinEdit, ValueFromTextClampingAndChangeEvents) {
    TSpinEdit spin(nullptr, "SpinEditScale");
    spin.SetMin(1);
    spin.SetMax(500);
    int changes = 0;
    spin.OnChange = [&] { ++changes; };

    spin.SetValue(20);
    EXPECT_EQ(spin.IntValue(), 20);
    EXPECT_EQ(changes, 1);
    spin.SetValue(900);
    EXPECT_EQ(spin.Text(), "500");
    spin.SetValue(-3);
    EXPECT_EQ(spin.Text(), "1");

    spin.SetText("abc");
    EXPECT_EQ(spin.Value(), 1); // no number reads as the minimum
    spin.SetText("2.5");
    EXPECT_EQ(spin.IntValue(), 2); // halves to even
    // 3.5 gives 4, while 2.5 gave 2. Only rounding halves to even produces both, which rules out
    // truncation and rounding half up.
    spin.SetText("3.5");
    EXPECT_EQ(spin.IntValue(), 4);

    // The text is set to 300 first, so that the new maximum of 200 has a value above it to clamp.
    spin.SetText("300");
    spin.SetMax(200); // re-applies the value
    EXPECT_EQ(spin.Text(), "200");
    spin.SetMax(0); // a maximum below the minimum lowers the minimum too
    EXPECT_EQ(spin.Min(), 0);
    EXPECT_EQ(spin.Text(), "0");
    // ... only while it stands there: the minimum set comes back with a larger maximum.
    spin.SetMax(200);
    // Min() reads 1 again, so the minimum the program set is remembered while the lowered one
    // stands. The text 0 is then clamped up to that minimum.
    EXPECT_EQ(spin.Min(), 1);
    EXPECT_EQ(spin.Text(), "1");
}

// A blank field reads as the meaning the program gave it, else as 0 where 0 is a value of the field; both
// stay blank when left. Anywhere else a blank means nothing: it reads as the minimum and shows it when left.
TEST(SpinEdit, ABlankFieldReadsAsItsMeaningOrTakesTheMinimumWhenLeft) {
    // Each case gives the range, an optional meaning for a blank, the number a blank reads as, and
    // the text shown once focus leaves.
    const struct {
        double min, max;
        std::optional<double> blank; // the meaning given to a blank
        double reads;
        const char* left;
    } cases[] = {{1, 500, {}, 1, "1"}, {10, 500, {}, 10, "10"}, {0, 255, {}, 0, ""},
                 {-90, 90, {}, 0, ""}, {10, 500, 100, 100, ""}, {-20, -5, {}, -20, "-20"},
                 {10, 5, {}, 5, "5"}}; // a maximum below the minimum lowers it
    // For example, {0, 255} and {-90, 90} both contain 0, so a blank reads as 0 and stays blank.
    // {-20, -5} does not contain 0, so a blank reads as -20 and shows "-20". In {10, 5} the
    // maximum 5 lowers the minimum to 5, so a blank reads as 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        TSpinEdit spin(nullptr, "S");
        spin.SetMin(c.min);
        spin.SetMax(c.max);
        if (c.blank)
            spin.SetBlankValue(*c.blank);
        spin.SetText("");
        EXPECT_EQ(spin.Value(), c.reads);
        // The focus-out event is sent directly, so the leave handling runs without showing the
        // widget. Value is read again afterwards to show that leaving never changes the number.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&spin, &out);
        EXPECT_EQ(spin.Text(), c.left);
        EXPECT_EQ(spin.Value(), c.reads);
    }
}

// Inserting into the inner QLineEdit acts like typing. Each insert fires OnChange, so "1" and then
// "2" give two changes and the value 12.
TEST(SpinEdit, EveryKeystrokeFiresChange) {
    TSpinEdit spin(nullptr, "S");
    spin.SetMax(500);
    spin.SetText("");
    int changes = 0;
    spin.OnChange = [&] { ++changes; };
    spin.findChild<QLineEdit*>()->insert("1");
    spin.findChild<QLineEdit*>()->insert("2");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(spin.IntValue(), 12);
}

// SetItemIndex from the program fires no OnChange, so the count stays 0.
TEST(ComboAndCheckBox, ProgramChangesFireOnlyWhereExpected) {
    TComboBox combo(nullptr, "C");
    combo.SetItems({"a", "b"});
    int comboChanges = 0;
    combo.OnChange = [&] { ++comboChanges; };
    combo.SetItemIndex(1);
    EXPECT_EQ(comboChanges, 0);
    // 7 is past the last of the two items, so the selection reads as -1.
    combo.SetItemIndex(7);
    EXPECT_EQ(combo.ItemIndex(), -1);

    TCheckBox box(nullptr, "B");
    int clicks = 0;
    box.OnClick = [&] { ++clicks; };
    box.SetChecked(true);
    box.SetChecked(false);
    EXPECT_EQ(clicks, 2); // setting the state fires the click event
}

// OnKeyDown runs before the track bar acts on a key. Setting consumed for Right stops that move,
// and no change is reported for it.
TEST(TrackBar, WindowKeyHandlerRunsFirstThenTheTrackBarMoves) {
    TTrackBar bar(nullptr, "TrackBarPlay");
    bar.resize(453, 23);
    bar.SetMax(500);
    bar.SetPosition(100);
    int changes = 0;
    bar.OnChange = [&] { ++changes; };
    bar.OnKeyDown = [](int key, Qt::KeyboardModifiers, bool& consumed) { consumed = key == Qt::Key_Right; };
    const auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&bar, &e);
    };
    press(Qt::Key_Right);
    EXPECT_EQ(bar.Position(), 100);
    // Up and Plus each add one, giving 100 → 102. Down and Minus each take one off, giving 100
    // again. End and Home jump to the maximum 500 and the default minimum 0.
    press(Qt::Key_Up);
    press(Qt::Key_Plus);
    EXPECT_EQ(bar.Position(), 102);
    press(Qt::Key_Down);
    press(Qt::Key_Minus);
    EXPECT_EQ(bar.Position(), 100);
    press(Qt::Key_End);
    EXPECT_EQ(bar.Position(), 500);
    press(Qt::Key_Home);
    EXPECT_EQ(bar.Position(), 0);
    // Six changes: Up, Plus, Down, Minus, End and Home. The consumed Right adds none.
    EXPECT_EQ(changes, 6);
    bar.SetPosition(40); // the program's moves are reported too
    EXPECT_EQ(changes, 7);
}

// The track bar takes any 32-bit range, and PageSize comes from language files as any 32-bit number:
// the widest range and the largest page still map onto the channel and move the position without
// overflowing.
TEST(TrackBar, FullIntegerRangeMapsAndStepsWithoutOverflow) {
    TTrackBar bar(nullptr, "TrackBarPlay");
    bar.resize(453, 23);
    bar.SetMin(INT32_MIN);
    bar.SetMax(INT32_MAX);
    // With a page of INT32_MAX, adding or subtracting one page from most positions goes past the
    // 32-bit range, so each step must clamp instead of wrapping.
    SetIntegerProperty(&bar, "PageSize", INT32_MAX);
    ASSERT_EQ(bar.Min(), INT32_MIN);
    ASSERT_EQ(bar.Max(), INT32_MAX);
    // On a 453-pixel bar the channel runs from x = 11 to 453 - 11 - 1 = 441, and the range's ends
    // land on those pixels. Position 0 lands near (11 + 441) / 2 = 226.
    const int left = bar.PositionToX(INT32_MIN), right = bar.PositionToX(INT32_MAX);
    EXPECT_EQ(left, 11);
    EXPECT_EQ(right, 453 - 11 - 1);
    EXPECT_NEAR(bar.PositionToX(0), (left + right) / 2, 1);
    EXPECT_EQ(bar.XToPosition(left), INT32_MIN);
    EXPECT_EQ(bar.XToPosition(right), INT32_MAX);
    // X values far outside the channel clamp to the range's ends rather than extrapolating.
    EXPECT_EQ(bar.XToPosition(-100000), INT32_MIN);
    EXPECT_EQ(bar.XToPosition(100000), INT32_MAX);

    const auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&bar, &e);
    };
    const struct {
        int key;
        int expected;
    } steps[] = {
        {Qt::Key_End, INT32_MAX},  {Qt::Key_Right, INT32_MAX},   {Qt::Key_PageDown, INT32_MAX},
        {Qt::Key_PageUp, 0},       {Qt::Key_PageUp, -INT32_MAX}, {Qt::Key_Left, INT32_MIN},
        {Qt::Key_Down, INT32_MIN}, {Qt::Key_PageUp, INT32_MIN},  {Qt::Key_PageDown, -1},
    };
    // Starting from End (INT32_MAX), Right and PageDown stay at the maximum. PageUp moves down one
    // page to 0, and then to -INT32_MAX. Left goes one lower, to INT32_MIN. Down and PageUp stay
    // there. PageDown from INT32_MIN adds INT32_MAX and gives -1.
    for (const auto& step : steps) {
        press(step.key);
        EXPECT_EQ(bar.Position(), step.expected) << "key " << step.key;
    }
    // A selection spanning the whole range is painted through grab(), and a non-null image shows
    // the paint finished at those extremes.
    bar.SetSelStart(INT32_MIN);
    bar.SetSelEnd(INT32_MAX);
    EXPECT_FALSE(bar.grab().isNull());
}

// A 36-pixel strip with an image width of 18 is cut into two 18 × 13 images, and AddMasked returns
// 0, the index of the first one. Magenta pixels get alpha 0. The dark pixel at x = 20 lands in
// image 1 at x = 20 - 18 = 2.
TEST(ImageList, WideFlagIsCutIntoImagesAndMagentaIsTransparent) {
    TImageList list(nullptr, "ImageListLanguage", 18, 13);
    QImage strip(36, 13, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    strip.setPixelColor(20, 5, QColor(10, 20, 30));
    EXPECT_EQ(list.AddMasked(strip, QColor(255, 0, 255)), 0);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(qAlpha(list.Image(0).pixel(3, 3)), 0);
    EXPECT_EQ(list.Image(1).pixelColor(2, 5), QColor(10, 20, 30));
}

// The local Cleanup's destructor has run by the time Guarded reports, so the stack is unwound
// first. Exactly one message follows, with what() as its text, the program title as its caption
// and the error icon.
TEST(Guard, AnEscapingErrorIsShownUnderTheProgramTitle) {
    testsupport::ScriptedDialogs dialogs;
    Application::SetTitle("Clipmint 3.0.0.0");
    bool cleanedUp = false;
    Guarded(dialogs, nullptr, [&] {
        struct Cleanup {
            bool& flag;
            ~Cleanup() { flag = true; }
        } c{cleanedUp};
        throw std::runtime_error("Can not create file");
    });
    EXPECT_TRUE(cleanedUp);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Can not create file");
    EXPECT_EQ(dialogs.messages[0].caption, "Clipmint 3.0.0.0");
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
}

// std::bad_alloc is shown as "Out of memory", and a thrown int is shown as "Unknown error". Each
// case gets fresh dialogs, so each expects exactly one message.
TEST(Guard, ErrorsWithoutAMessageOfTheirOwnAreShownInWords) {
    const struct {
        std::function<void()> fail;
        const char* text;
    } cases[] = {{[] { throw std::bad_alloc(); }, "Out of memory"}, {[] { throw 42; }, "Unknown error"}};
    for (const auto& c : cases) {
        testsupport::ScriptedDialogs dialogs;
        Guarded(dialogs, nullptr, c.fail);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.text);
    }
}

// Empty and whitespace-only targets open nothing. Any other target is passed on with its
// surrounding spaces kept.
TEST(ShellOpen, BlankTargetsDoNothingOthersGoAsGiven) {
    testsupport::ScriptedDialogs dialogs;
    ShellOpen(dialogs, "");
    ShellOpen(dialogs, " \t\r\n");
    EXPECT_TRUE(dialogs.openedUrls.empty());
    ShellOpen(dialogs, " https://example.org/help ");
    ASSERT_EQ(dialogs.openedUrls.size(), 1u);
    EXPECT_EQ(dialogs.openedUrls[0], " https://example.org/help ");
}

TEST(MessageBox, IsWideEnoughForItsWholeTitle) {
    // The display name is saved here and restored below, so later tests see the original name.
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("Clipmint 3.0.0.0");
    // The desktop shows the program's name after a window's own title.
    EXPECT_EQ(ShownWindowTitle("Information"), QString::fromUtf8("Information \u2014 Clipmint 3.0.0.0"));
    EXPECT_EQ(ShownWindowTitle("Clipmint 3.0.0.0"), "Clipmint 3.0.0.0");
    int width = 0;
    // The zero-delay timer fires inside MessageBox's modal loop. It reads the active box's width
    // and clicks Ok, which lets the call return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    TQtDialogs().MessageBox(nullptr, "Please open a video file.", "Information", TMsgIcon::Information,
                            TMsgButtons::Ok, TMsgResult::Ok);
    QGuiApplication::setApplicationDisplayName(program);
    testsupport::ExpectRoomForTitle(width, QString::fromUtf8("Information \u2014 Clipmint 3.0.0.0"));
}

// The open dialog's own warning about a name that is not found is as wide as its whole title (here
// longer than its text), and the dialog stays open after it.
TEST(FileDialogs, TheOpenDialogsNotFoundWarningShowsItsWholeTitle) {
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("Clipmint 3.0.0.0");
    testsupport::TempDir dir;
    TFileDialogRequest request;
    request.title = "Open the video to make the GIF of";
    request.initialDir = QString::fromStdString(dir.path().string());
    request.fileName = "missing.mp4";
    request.mustExist = true;
    testsupport::FileDialogBox box;
    testsupport::AnswerFileDialogBox(QMessageBox::Ok, box);
    EXPECT_FALSE(TQtDialogs().OpenFile(nullptr, request));
    // The shown title is built before the display name is restored, because ShownWindowTitle reads
    // the current name.
    const QString shown = ShownWindowTitle(box.title);
    QGuiApplication::setApplicationDisplayName(program);
    EXPECT_TRUE(box.dialogStayed);
    EXPECT_EQ(shown, QString::fromUtf8("Open the video to make the GIF of \u2014 Clipmint 3.0.0.0"));
    testsupport::ExpectRoomForTitle(box.width, shown);
}

// The pipe-separated name/pattern pairs become "name (patterns)" joined by ";;". The semicolons
// between patterns become spaces, the empty pattern after the trailing semicolon is dropped, and
// "*.*" becomes "*".
TEST(FileDialogs, FilterConversionAndDefaultExtension) {
    EXPECT_EQ(ConvertFileFilter("Video files|*.AVI;*.MP4;|All Files|*.*"),
              "Video files (*.AVI *.MP4);;All Files (*)");
    testsupport::ScriptedDialogs dialogs;
    TFileDialog save(nullptr, "SaveDialog1", true);
    save.SetDefaultExt("gif");
    dialogs.files.push_back(QString("/tmp/clip"));
    dialogs.files.push_back(std::nullopt);
    // "/tmp/clip" has no extension, so the default "gif" is appended. The queued nullopt is then
    // taken as no file chosen, so the second Execute returns false.
    EXPECT_TRUE(save.Execute(dialogs, nullptr));
    EXPECT_EQ(save.FileName(), "/tmp/clip.gif");
    EXPECT_FALSE(save.Execute(dialogs, nullptr));
}

// A left-aligned label shrinks with a shorter text and keeps x = 10. A right-aligned label grows
// or shrinks while keeping its right edge at 80.
TEST(Label, AutoSizeFollowsTheTextAndARightAlignedLabelKeepsItsRightEdge) {
    TLabel left(nullptr, "Label1");
    left.move(10, 5);
    left.SetCaption("Change Language");
    const int wide = left.width();
    left.SetCaption("Sprache");
    EXPECT_LT(left.width(), wide);
    EXPECT_EQ(left.x(), 10);

    TLabel right(nullptr, "LabelGifSize");
    right.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right.setGeometry(0, 0, 80, 16);
    right.SetCaption("Size");
    EXPECT_EQ(right.x() + right.width(), 80);
    right.SetCaption("Frame count");
    EXPECT_EQ(right.x() + right.width(), 80);
}

TEST(ProgressBar, ShowsThePartsDoneAsARoundedPercentage) {
    struct Case {
        int64_t total, done;
        int percent;
    };
    // For 2^40 - 1 of 2^40 the ratio is just under 1, so it rounds to 100. This needs a total
    // wider than 32 bits.
    const Case cases[] = {
        {3, 2, 67},  // 66.67 rounds up
        {3, 1, 33},  // 33.33 rounds down
        {8, 1, 12},  // 12.5: halves to even
        {8, 3, 38},  // 37.5: halves to even
        {3, 5, 100}, // never beyond the total
        {0, 5, 0},   // no total: nothing done
        {int64_t{1} << 40, (int64_t{1} << 40) - 1, 100},
    };
    for (const Case& c : cases) {
        TProgressBar bar(nullptr, "RzProgressBar1");
        bar.SetTotalParts(c.total);
        bar.SetPartsComplete(c.done);
        EXPECT_EQ(bar.Percent(), c.percent) << c.done << " of " << c.total;
    }
}
