// What the shell does the same way for every program, tested through each: the tab order around the
// program's own rows, a help page that cannot be opened, settings that cannot be written at the close, a
// language that moves and sizes the window to the ends of the range, a conversion whose failure repeats
// in the clean-up, and how the window shows what is long or pale: a long title, five-digit sizes, a white
// watermark and the save dialog's question.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/core/Conversion.h"
#include "platform/ui/Properties.h"
#include "tests/app/main/VideoWindowSupport.h"
#include "tests/legacy/main/LegacyWindowSupport.h"
#include "tests/support/HugeGeometryLanguage.h"

using namespace clipmint;

namespace {

// What differs between the programs here.
struct Clipmint : apptest::ClipmintProgram {
    // The program's own controls in the tab order, between the shell's rows.
    static std::vector<std::string> MarksAndOptions() {
        return {"BtnSetStart",    "BtnGoToStart",  "BtnGoToEnd",         "BtnSetEnd",       "SpinEditScale",
                "CheckBoxCustom", "SpinEditWidth", "SpinEditHeight",     "CheckBoxStretch", "SpinEditX",
                "SpinEditY",      "SpinEditSpeed", "ComboBoxFrameCount", "ComboBoxColor",   "LabelGifLoop",
                "BtnPreview",     "BtnWM"};
    }
    // Brings five-digit sizes into the width and height fields: a 4K video at 500 %, 19200 x 10800.
    template <class Window> static void ShowFiveDigitSizes(Window& w) {
        w.OpenSized(3840, 2160);
        w.form->template Ctl<TSpinEdit>("SpinEditScale")->SetValue(500);
    }
};
struct Legacy : legacytest::LegacyProgram {
    static std::vector<std::string> MarksAndOptions() {
        return {"BtnSetStart",   "BtnGoToStart",  "BtnSetEnd",          "BtnGoToEnd",      "BtnPreview",
                "SpinEditScale", "SpinEditWidth", "SpinEditHeight",     "CheckBoxStretch", "SpinEditX",
                "SpinEditY",     "SpinEditSpeed", "ComboBoxFrameCount", "ComboBoxColor",   "SpinEditQuality",
                "LabelGifLoop",  "BtnWM"};
    }
    // The GIF's size stops at 1500 unless a language file raises the fields' maximum, as this one does.
    template <class Window> static void ShowFiveDigitSizes(Window& w) {
        w.Open();
        for (const auto& [name, value] :
             {std::pair{"SpinEditWidth", 19200}, std::pair{"SpinEditHeight", 10800}}) {
            TSpinEdit* field = w.form->template Ctl<TSpinEdit>(name);
            field->SetMax(20000);
            field->SetValue(value);
        }
    }
};

template <class Program> class ProgramShell : public ::testing::Test {};
using Programs = ::testing::Types<Clipmint, Legacy>;
TYPED_TEST_SUITE(ProgramShell, Programs, apptest::ProgramNames);

// A screenshot's file name for the program under test: "<what>-Clipmint.png".
std::string ShotName(const std::string& what) {
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    return what + "-" + suite.substr(suite.rfind('/') + 1) + ".png";
}

TYPED_TEST(ProgramShell, TabRunsThroughTheRowsInOrder) {
    apptest::ProgramWindowFolder<TypeParam> folder;
    auto form = folder.Open();
    EXPECT_EQ(testsupport::TabOrder(form.Window()),
              testsupport::MainWindowTabOrder(TypeParam::MarksAndOptions()));
}

TYPED_TEST(ProgramShell, HelpThatCannotBeOpenedIsReported) {
    apptest::ProgramWindowFolder<TypeParam> folder;
    auto form = folder.Open();
    form->template Ctl<TBitmapButton>("BtnHelp")->Click();
    EXPECT_TRUE(folder.dialogs.messages.empty()); // a browser took it
    folder.dialogs.urlsOpen = false;              // no browser installed
    form->template Ctl<TBitmapButton>("BtnHelp")->Click();
    ASSERT_EQ(folder.dialogs.messages.size(), 1u);
    EXPECT_EQ(folder.dialogs.messages[0].text, "Can not open the help page!");
    EXPECT_EQ(folder.dialogs.messages[0].caption, "Error");
    EXPECT_EQ(folder.dialogs.messages[0].icon, TMsgIcon::Error);
}

// A language that moves and sizes the window and a button to the ends of the 32-bit range, chosen at
// start-up or applied later: the window shows, every position and size bounded.
TYPED_TEST(ProgramShell, LanguageGeometryAtTheEndsOfTheRangeIsKeptWithinTheScreenRange) {
    for (const bool atStartUp : {true, false}) {
        SCOPED_TRACE(atStartUp ? "chosen at start-up" : "applied later");
        apptest::ProgramWindowFolder<TypeParam> folder;
        testsupport::AddHugeGeometryLanguage(folder.dir.path());
        if (atStartUp)
            apptest::Write(folder.dir.path() / "Options.ini", "[LANGUAGE]\nDefault=Huge\n");
        auto form = folder.Open();
        if (!atStartUp)
            form->Window().ApplyLanguage("Huge");
        ASSERT_EQ(form->Shell().CurrentLanguage, "Huge");
        form->Window().show();
        EXPECT_TRUE(form->Window().isVisible());
        testsupport::ExpectGeometryBounded(form->Window(), "BtnOpen");
    }
}

// Gives the window's program a language "Wide" that stretches the track bar's range to the ends of the
// 32-bit range, and opens a video in it (the language not yet applied).
template <typename Program> void OpenWithAWideTrackRangeLanguage(apptest::FakeProgramWindow<Program>& w) {
    const std::filesystem::path languages = w.folder.dir.path() / "Languages";
    apptest::Write(languages / "Lug.idx", "English\r\nWide\r\n");
    apptest::Write(languages / "Wide.isl",
                   "[FrmClipmint]\nTrackBarPlay.Max=2147483647\nTrackBarPlay.Min=-2147483648\n");
    w.Reopen();
    w.Open();
}

// A language that stretches the track bar's range to the ends of the 32-bit range, applied while a
// video is open: the range is bounded, and the thumb settles at either end and steps from there, each
// key showing the picture at its place.
TYPED_TEST(ProgramShell, TrackBarRangeFromALanguageIsBoundedAndItsEndsWork) {
    apptest::FakeProgramWindow<TypeParam> w;
    OpenWithAWideTrackRangeLanguage(w);
    w.form->Window().ApplyLanguage("Wide");
    const TTrackBar* track = w.form->template Ctl<TTrackBar>("TrackBarPlay");
    EXPECT_EQ(track->Min(), -kMaxRelabelledTrackValue);
    EXPECT_EQ(track->Max(), kMaxRelabelledTrackValue);

    const int last = TypeParam::kFakePictures - 1;
    const struct {
        int key;
        bool settle;
        int shown;
    } steps[] = {
        {Qt::Key_End, true, last},       {Qt::Key_PageDown, true, last}, {Qt::Key_Up, false, last},
        {Qt::Key_Down, false, last - 1}, {Qt::Key_End, true, last},      {Qt::Key_Home, true, 0},
        {Qt::Key_PageUp, true, 0},       {Qt::Key_Down, false, 0},       {Qt::Key_Up, false, 1},
        {Qt::Key_End, true, last},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        w.Key(step.key);
        if (step.settle)
            w.Settle();
        EXPECT_EQ(w.Shown(), step.shown);
        EXPECT_GE(track->Position(), track->Min());
        EXPECT_LE(track->Position(), track->Max());
    }
}

// Page Up and Page Down move at least one picture whatever the track bar's range: the program's own
// range (in Clipmint a page of its short video is less than a picture), and a language's range so
// wide that a page is a small part of a picture and Home lies far before the first picture. From
// either end, each key settles on a picture further on in its direction, and a held key moves a
// picture for each of its repeats.
TYPED_TEST(ProgramShell, PageUpAndPageDownMoveAtLeastOnePictureWhateverTheRange) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "a language's wide range" : "the program's range");
        apptest::FakeProgramWindow<TypeParam> w;
        OpenWithAWideTrackRangeLanguage(w);
        if (wide)
            w.form->Window().ApplyLanguage("Wide");
        for (const int key : {Qt::Key_PageDown, Qt::Key_PageUp}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            const bool down = key == Qt::Key_PageDown;
            w.Key(down ? Qt::Key_Home : Qt::Key_End);
            w.Settle();
            ASSERT_EQ(w.Shown(), down ? 0 : TypeParam::kFakePictures - 1);
            for (int press = 0; press < 3; ++press) {
                const int before = w.Shown();
                w.Key(key);
                w.Settle();
                EXPECT_TRUE(down ? w.Shown() > before : w.Shown() < before)
                    << "press " << press << ": picture " << before << ", then " << w.Shown();
            }
            // Three presses before the thumb comes to rest, as a held key gives them.
            const int before = w.Shown();
            w.Keys(key, 3);
            w.Settle();
            EXPECT_GE(down ? w.Shown() - before : before - w.Shown(), 3)
                << "held: picture " << before << ", then " << w.Shown();
        }
    }
}

// The options panel as it looks, and where each of its controls stands.
struct OptionsLook {
    QImage picture;
    std::map<QString, std::string> places; // "x,y wxh"
};
template <class Form> OptionsLook LookOfOptions(const Form& form) {
    auto* panel = form->template Ctl<TPanel>("PanelGif");
    OptionsLook look{panel->grab().toImage(), {}};
    for (QWidget* w : panel->template findChildren<QWidget*>())
        look.places[w->objectName()] = QStringLiteral("%1,%2 %3x%4")
                                           .arg(w->x())
                                           .arg(w->y())
                                           .arg(w->width())
                                           .arg(w->height())
                                           .toStdString();
    return look;
}

// The column of field captions is placed from the language's texts and the layout's places each time,
// whatever languages came before: languages whose field captions are one word too long for any room
// (46 letters) or long enough to move the column (26 letters), switched in turn, each look as they do
// when switched to from English, and English as at the start.
TYPED_TEST(ProgramShell, FieldCaptionColumnFollowsEachLanguageWhateverCameBefore) {
    apptest::ProgramWindowFolder<TypeParam> folder;
    const std::filesystem::path languages = folder.dir.path() / "Languages";
    apptest::Write(languages / "Lug.idx", "English\r\nLonger\r\nLong\r\n");
    const auto captions = [](const char* word) {
        std::string s = "[FrmClipmint]\n";
        for (const char* name : {"LabelVideoScale", "LabelGifSize", "LabelGifSpeed", "LabelGifFrame",
                                 "LabelGifColor", "LabelQuality"})
            s += std::string(name) + ".Caption=" + word + "\n";
        return s;
    };
    apptest::Write(languages / "Longer.isl", captions("Rindfleischetikettierungsueberwachungsaufgaben"));
    apptest::Write(languages / "Long.isl", captions("Geschwindigkeitsbegrenzung"));
    const auto open = [&folder] {
        apptest::Write(folder.dir.path() / "Options.ini", "[LANGUAGE]\nDefault=English\n");
        auto form = folder.Open();
        form->template Ctl<TPanel>("PanelGif")->SetEnabled(true);
        form->Window().show();
        return form;
    };
    std::map<QString, OptionsLook> looks;
    for (const char* language : {"English", "Longer", "Long"}) {
        auto form = open();
        form->Window().ApplyLanguage(language);
        looks[language] = LookOfOptions(form);
    }
    auto form = open();
    for (const char* language :
         {"Longer", "English", "Long", "English", "Longer", "Long", "Longer", "English"}) {
        SCOPED_TRACE(language);
        form->Window().ApplyLanguage(language);
        const OptionsLook now = LookOfOptions(form);
        for (const auto& [name, place] : looks[language].places)
            EXPECT_EQ(now.places.at(name), place) << name.toStdString();
        EXPECT_EQ(now.picture, looks[language].picture);
        if (now.picture != looks[language].picture)
            now.picture.save(
                QString::fromStdString(GetAppDir() + ShotName(std::string("options-") + language)));
    }
    EXPECT_TRUE(folder.dialogs.messages.empty());
}

// Settings that cannot be written are reported when the window closes, while it still stands, and
// never from its destructor.
TYPED_TEST(ProgramShell, SettingsThatCannotBeWrittenAreReportedWhenTheWindowCloses) {
    apptest::ProgramWindowFolder<TypeParam> folder;
    auto form = folder.Open();
    form->Window().show();
    // A folder in the file's place: the settings cannot be written.
    std::filesystem::create_directories(folder.dir.path() / "Options.ini");
    EXPECT_TRUE(form->Window().close());
    ASSERT_EQ(folder.dialogs.messages.size(), 1u);
    EXPECT_EQ(folder.dialogs.messages[0].icon, TMsgIcon::Error);
    EXPECT_NE(folder.dialogs.messages[0].text.indexOf("Options.ini"), -1)
        << folder.dialogs.messages[0].text.toStdString();
    form.reset();
    EXPECT_EQ(folder.dialogs.messages.size(), 1u);

    // Destroyed without being closed: the settings are still written, with nowhere to report a failure.
    auto unclosed = folder.Open();
    unclosed.reset();
    EXPECT_EQ(folder.dialogs.messages.size(), 1u);
}

// A conversion whose failure repeats in the clean-up (copying the picture out of the decoder runs out
// of memory every time) still leaves the window usable: the conversion's error is shown, Busy is
// cleared, the controls come back and the window may close.
TYPED_TEST(ProgramShell, AFailureThatRepeatsInTheCleanUpLeavesTheWindowUsable) {
    apptest::FakeProgramWindow<TypeParam> w;
    w.OpenAndMark(0, 5);
    auto& f = *w.form;
    f.Window().show();
    const std::string target = w.folder.Path() + "clip.gif";
    w.folder.dialogs.files.push_back(QString::fromStdString(target));
    w.dec->renderThrows = true;
    f.template Ctl<TBitmapButton>("BtnSave")->Click();
    ASSERT_EQ(w.MessageCount(), 1u);
    EXPECT_EQ(w.folder.dialogs.messages[0].icon, TMsgIcon::Error);
    // Both programs say it in the same words.
    EXPECT_EQ(w.LastMessage().toStdString(), TGifTooLargeError().what());
    EXPECT_FALSE(f.Shell().State.Busy);
    for (QWidget* c : std::initializer_list<QWidget*>{
             f.template Ctl<TBitmapButton>("BtnSave"), f.template Ctl<TBitmapButton>("BtnOpen"),
             f.template Ctl<TTrackBar>("TrackBarPlay"), f.template Ctl<TBitmapButton>("BtnNextFrame")})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(f.template Ctl<TPanel>("PanelGif")->isEnabled());
    EXPECT_TRUE(f.template Ctl<TPanel>("PanelGif")->Enabled());
    EXPECT_FALSE(f.template Ctl<TPanel>("PanelState")->isVisibleTo(f.template Ctl<TPanel>("PanelVideo")));
    EXPECT_FALSE(std::filesystem::exists(target));
    w.dec->renderThrows = false;
    EXPECT_TRUE(f.Window().close());
    EXPECT_EQ(f.Window().RefusedCloseCount(), 0);
}

// A long version in the title is cut with an ellipsis before the language switch (or, without one, the
// window's buttons), and the whole title is its hint; a short one shows whole.
TYPED_TEST(ProgramShell, ALongTitleIsCutBeforeTheLanguageSwitchAndTheButtons) {
    const std::string longVersion = "3.0.0.0 built on the eleventh of December from the release branch";
    for (const std::string& version : {std::string("3.0.0.0"), longVersion}) {
        SCOPED_TRACE(version);
        apptest::ProgramWindowFolder<TypeParam> folder;
        apptest::Write(folder.dir.path() / "Options.ini", "[GIF]\nVersion=" + version + "\n");
        auto form = folder.Open();
        form->Window().show();
        TAALabel* title = form->template Ctl<TAALabel>("LabelTitle");
        const QString whole = QString::fromStdString("Clipmint " + version);
        EXPECT_EQ(title->Caption(), whole);
        const QWidget* language = form->template Ctl<TImage>("ImageLanguage");
        const int room =
            (language->isVisible() ? language : form->template Ctl<QWidget>("BtnSysMinSize"))->x();
        EXPECT_LT(title->geometry().right(), room);
        if (version == longVersion) {
            EXPECT_EQ(Hint(title), whole);
        } else {
            EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(whole));
            EXPECT_TRUE(Hint(title).isEmpty());
        }
        apptest::Screenshot(form.Window(), ShotName("title-" + std::to_string(version.size())));
    }
}

// Five-digit sizes show whole in the 50-pixel fields: the text fits inside the field's edit area, which
// keeps two pixels free each side of it.
TYPED_TEST(ProgramShell, FiveDigitSizesShowWholeInTheirFields) {
    apptest::FakeProgramWindow<TypeParam> w;
    auto& f = *w.form;
    f.Window().show();
    TypeParam::ShowFiveDigitSizes(w);
    for (const auto& [name, text] :
         {std::pair{"SpinEditWidth", "19200"}, std::pair{"SpinEditHeight", "10800"}}) {
        SCOPED_TRACE(name);
        TSpinEdit* field = f.template Ctl<TSpinEdit>(name);
        EXPECT_EQ(field->Text(), text);
        EXPECT_EQ(field->width(), 50);
        const QLineEdit* edit = field->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(field->rect().contains(edit->geometry()));
        const QMargins margins = edit->textMargins();
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + 4,
                  edit->contentsRect().width() - margins.left() - margins.right());
    }
    apptest::Screenshot(*f.template Ctl<QWidget>("SpinEditWidth")->parentWidget(), ShotName("five-digits"));
}

// A white watermark on a clear ground stands out in the thumbnail while the options are enabled: the
// thumbnail shows it over a background that is not white all over.
TYPED_TEST(ProgramShell, AWhiteWatermarkStandsOutInTheThumbnail) {
    apptest::FakeProgramWindow<TypeParam> w;
    w.Open();
    auto& f = *w.form;
    f.Window().show();
    TImage* thumbnail = f.template Ctl<TImage>("ImageWM");
    ASSERT_TRUE(thumbnail->isEnabled());
    const QImage without = thumbnail->grab().toImage();
    QImage mark(40, 20, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter(&mark).fillRect(QRect(5, 5, 30, 10), Qt::white);
    const std::string file = w.folder.Path() + "white.png";
    ASSERT_TRUE(mark.save(QString::fromStdString(file)));
    f.Shell().Services().LoadWatermarkPicture(file);
    ASSERT_TRUE(f.Shell().HasWatermark());
    const QImage with = apptest::Screenshot(*thumbnail, ShotName("thumbnail"));
    ASSERT_EQ(with.size(), without.size());
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            changed += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GE(changed, 30 * 10 / 4) << "of the mark's 300 white pixels";
}

// The save dialog's own question about a file that exists shows its whole title, and No keeps the dialog
// open.
TYPED_TEST(ProgramShell, TheSaveDialogsReplaceQuestionShowsItsWholeTitle) {
    apptest::ProgramWindowFolder<TypeParam> folder;
    auto form = folder.Open();
    form->Window().show();
    const std::string existing = folder.Path() + "clip.gif";
    apptest::Write(existing, "GIF89a");
    TFileDialog* save = form->Shell().Services().Shell().SaveDialog1;
    save->SetFileName(QString::fromStdString(existing));
    testsupport::FileDialogBox box;
    testsupport::AnswerFileDialogBox(QMessageBox::No, box, [](QMessageBox& shown) {
        apptest::Screenshot(shown, ShotName("replace-question"));
    });
    TQtDialogs dialogs;
    EXPECT_FALSE(save->Execute(dialogs, &form->Window()));
    EXPECT_TRUE(box.dialogStayed);
    ASSERT_FALSE(box.title.isEmpty());
    testsupport::ExpectRoomForTitle(box.width, ShownWindowTitle(box.title));
}

} // namespace
