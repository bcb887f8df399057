// The main window with its settings and languages: the start-up language choice, relabelling from a
// second language made here, the settings mapped onto the controls, and the watermark picture.
#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "tests/app/main/MainWindowSupport.h"

using namespace clipmint;

namespace {

const char* kGerman =
    "[Messages]\n"
    "MS_NAStr=k. A.\n"
    "MS_VideoWidth=Breite\n"
    "[FrmClipmint]\n"
    "LabelLanguage.Caption = Sprache wechseln\n"
    "BtnOpen.Caption=Öffnen\n"
    "BtnSave.Caption=Als GIF speichern\n"
    "BtnHelp.Caption=Hilfe\n"
    "LabelStep1.Caption=Schritt 1 - Eine Videodatei öffnen.\n"
    "LabelStep2.Caption=Schritt 2 - Anfang und Ende des Videoausschnitts setzen.\n"
    "LabelStep3.Caption=Schritt 3 - GIF-Optionen einstellen.\n"
    "LabelStep4.Caption=Schritt 4 - Als GIF speichern.\n"
    "BtnSetStart.Caption=Anfang\n"
    "BtnSetEnd.Caption=Ende\n"
    "LabelGif.Caption=GIF-Optionen\n"
    "BtnPreview.Caption=Vorschau\n"
    "BtnWM.Caption=Wasserzeichen\n"
    "LabelGifSize.Caption=Größe\n"
    "CheckBoxCustom.Caption=Eigene\n"
    "CheckBoxStretch.Caption=Strecken\n"
    "LabelGifSpeed.Caption=Tempo\n"
    "LabelGifFrame.Caption=Bilder\n"
    "LabelGifColor.Caption=Farben\n"
    "ComboBoxColor.Items=4 Farben||8 Farben||16 Farben||32 Farben||64 Farben||128 Farben||256 Farben\n"
    "LabelGifLoop.Caption=Schleife\n"
    "PM_German.Caption=Deutsch\n"
    "BtnSysClose.Hint=Schließen\n";

struct Folder : apptest::MainWindowFolder {
    void Index(const std::string& lines) { apptest::Write(dir.path() / "Languages/Lug.idx", lines); }
    // Language files are in the ANSI code page.
    void Language(const std::string& name, const std::string& utf8) {
        apptest::Write(dir.path() / "Languages" / (name + ".isl"), Utf8ToAnsi(utf8));
    }
    void Options(const std::string& text) { apptest::Write(dir.path() / "Options.ini", text); }
    std::string OptionsText() const { return testsupport::ReadFile(dir.file("Options.ini")); }
    std::filesystem::path Wp() const { return dir.path() / "Temp/wp.png"; }
};

void WriteWatermark(const std::filesystem::path& path, int w, int h) {
    std::filesystem::create_directories(path.parent_path());
    TImageBitmap bmp;
    bmp.Allocate(w, h, TIEPixelFormat::ie24RGB);
    bmp.SetPixel(0, 0, TBGR{0, 0, 255});
    bmp.SaveImageFile(path.string());
}

} // namespace

TEST(MainWindowLanguage, SecondLanguageRelabelsTheWindow) {
    Folder f;
    f.Index("English\r\n  German  \r\nKlingon\r\n");
    f.Language("German", kGerman);
    f.Options("[LANGUAGE]\nDefault=German\n");
    auto form = f.Open();
    form->Ctl<TComboBox>("ComboBoxColor")->SetItemIndex(4);
    EXPECT_EQ(form->Shell().CurrentLanguage, "German");
    EXPECT_EQ(form->Shell().LanguageNames, QStringList({"English", "German"})); // no .isl: not listed
    EXPECT_EQ(form->Ctl<TBitmapButton>("BtnOpen")->Caption(), "Öffnen");
    EXPECT_EQ(form->Ctl<TLabel>("LabelStart")->Caption(), "k. A.");
    EXPECT_EQ(form->MsgText(&TMessages::MS_Info), "Information"); // missing keys keep the defaults
    EXPECT_EQ(form->Ctl<TAALabel>("LabelLanguage")->Caption(), "Sprache wechseln");
    EXPECT_EQ(form->Ctl<TAALabel>("LabelLanguage")->x(), 365 - form->Ctl<TLabel>("Label1")->width());
    EXPECT_EQ(form->Ctl<TImage>("ImageLanguage")->x(), form->Ctl<TAALabel>("LabelLanguage")->x() - 21);
    EXPECT_EQ(form->Ctl<TComboBox>("ComboBoxColor")->Items().at(6), "256 Farben");
    EXPECT_EQ(form->Ctl<TComboBox>("ComboBoxColor")->ItemIndex(), 4); // the selection survives the new items
    EXPECT_EQ(form->Ctl<TComboBox>("ComboBoxFrameCount")->ItemIndex(), 3);
    TMenuItem* item = form->Window().FindLanguageMenuItem("German");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->objectName(), "PM_German");
    EXPECT_EQ(item->text(), "Deutsch");
    EXPECT_EQ(item->Tag(), 1);
    EXPECT_EQ(form->Ctl<TSeparator>("SeparatorGif")->x(),
              form->Ctl<TLabel>("LabelGif")->x() + form->Ctl<TLabel>("LabelGif")->width());
    EXPECT_EQ(form->Ctl<TSeparator>("SeparatorGif")->width(), 410 - form->Ctl<TLabel>("LabelGif")->width());
    // The long second hint no longer fits on one line beside the picture: it wraps.
    EXPECT_TRUE(form->Ctl<TLabel>("LabelStep2")->WordWrap());
    EXPECT_EQ(form->Ctl<TImage>("ImageViewBk")->x(), form->Ctl<TPanel>("PanelViewBk")->x());
    EXPECT_EQ(form->Ctl<TLabel>("LabelStep3")->y(),
              form->Ctl<TLabel>("LabelStep2")->y() + form->Ctl<TLabel>("LabelStep2")->height() + 6);
    EXPECT_FALSE(form->Shell().State.SuppressChange);

    form->Window().show();
    apptest::Screenshot(form.Window(), "main-window-german.png");

    // Switching back through the menu relabels what English names and keeps the rest.
    form->Window().FindLanguageMenuItem("English")->trigger();
    EXPECT_EQ(form->Shell().CurrentLanguage, "English");
    EXPECT_EQ(form->Ctl<TBitmapButton>("BtnOpen")->Caption(), "Open");
    EXPECT_EQ(form->Ctl<TLabel>("LabelStart")->Caption(), "k. A."); // clip labels change only with the marks
    EXPECT_TRUE(form->Ctl<TLabel>("LabelStep2")->WordWrap() || form->Ctl<TLabel>("LabelStep2")->AutoSize());
    form->Window().close();
    form.reset();
    EXPECT_NE(f.OptionsText().find("Default=English"), std::string::npos);
}

// A language file that places option controls of its own keeps them there, also where the window
// makes room for long captions, and in a language of short texts after it.
TEST(MainWindowLanguage, PlacesALanguageGivesTheOptionsStay) {
    Folder f;
    f.Index("English\r\nMoved\r\n");
    f.Language("Moved", "[FrmClipmint]\nSpinEditSpeed.Left=100\nCheckBoxCustom.Left=150\n"
                        "LabelGifColor.Left=40\nLabelGifColor.Top=149\n");
    auto form = f.Open();
    const int colorWidth = form->Ctl<TLabel>("LabelGifColor")->width();
    for (const char* language : {"Moved", "English"}) {
        SCOPED_TRACE(language);
        form->Window().ApplyLanguage(language);
        EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditSpeed")->x(), 100);
        EXPECT_EQ(form->Ctl<TCheckBox>("CheckBoxCustom")->x(), 150);
        // A right-aligned caption keeps the right edge and the row the language gave it.
        const TLabel* color = form->Ctl<TLabel>("LabelGifColor");
        EXPECT_EQ(color->x() + color->width(), 40 + colorWidth);
        EXPECT_EQ(color->y(), 149);
    }
}

TEST(MainWindowLanguage, RelabellingStopsAtABadLineAndIgnoresWhatItCannotSet) {
    Folder f;
    f.Index("English\nTest\n");
    f.Language("Test", "[FrmClipmint]\n"
                       "Caption=Clip=GIF\n"
                       "NoSuchControl.Caption=x\n"
                       "BtnSave.Visible=False\n"
                       "BtnSave.Font=Arial\n"
                       "BtnOpen.Caption=Auf\n"
                       "BtnSave.Tag=abc\n"
                       "BtnHelp.Caption=never applied\n");
    f.Options("[LANGUAGE]\nDefault=Test\n");
    auto form = f.Open();
    EXPECT_EQ(form->Window().windowTitle(), "Clip");
    EXPECT_EQ(form->Ctl<TBitmapButton>("BtnOpen")->Caption(), "Auf");
    EXPECT_TRUE(form->Ctl<TBitmapButton>("BtnSave")->isVisibleTo(&form.Window()));
    EXPECT_EQ(form->Ctl<TBitmapButton>("BtnHelp")->Caption(), "Help");
    EXPECT_EQ(form->Ctl<TAALabel>("LabelTitle")->Caption(), "Clipmint 3.0.0.0");
}

TEST(MainWindowLanguage, StartUpLanguageChoice) {
    struct Case {
        const char* index;
        const char* options; // empty: no Options.ini
        const char* systemLang;
        const char* language;    // CurrentLanguage after start-up
        const char* openCaption; // what the language applied
    };
    const Case cases[] = {
        {"English\nGerman\n", "", "German", "English", "Open"}, // first start: the default
        {"English\nGerman\n", "[LANGUAGE]\nDefault=\n", "German", "German", "Öffnen"}, // empty: the system's
        {"English\nGerman\n", "[LANGUAGE]\nDefault=\n", "Welsh", "English", "Open"},   // not listed: English
        {"English\nGerman\n", "[LANGUAGE]\nDefault=Klingon\n", "German", "English", "Open"},
        // Listed in another letter case: accepted, but the exact lookup applies nothing.
        {"English\nGERMAN\n", "[LANGUAGE]\nDefault=\n", "German", "German", "Open"},
    };
    for (const Case& c : cases) {
        Folder f;
        f.Index(c.index);
        f.Language(std::string(c.index).find("GERMAN") != std::string::npos ? "GERMAN" : "German", kGerman);
        if (*c.options)
            f.Options(c.options);
        auto form = f.Open(c.systemLang);
        EXPECT_EQ(form->Shell().CurrentLanguage, c.language) << c.options << " / " << c.systemLang;
        EXPECT_EQ(form->Ctl<TBitmapButton>("BtnOpen")->Caption(), c.openCaption)
            << c.options << " / " << c.systemLang;
        // Message texts are never blank, even when no language file was applied.
        EXPECT_FALSE(form->Ctl<TLabel>("LabelStart")->Caption().isEmpty());
    }
}

TEST(MainWindowLanguage, NoLanguageFilesKeepsTheDesignTexts) {
    Folder f;
    std::filesystem::remove_all(f.dir.path() / "Languages");
    auto form = f.Open();
    EXPECT_EQ(form->Shell().CurrentLanguage, "English");
    EXPECT_TRUE(form->Shell().LanguageNames.isEmpty());
    EXPECT_EQ(form->Ctl<TBitmapButton>("BtnSave")->Caption(), "Save as GIF");
    EXPECT_EQ(form->Ctl<TLabel>("LabelStart")->Caption(), "N/A");
    EXPECT_EQ(form->Ctl<TAALabel>("LabelTitle")->Caption(), "Clipmint");
}

TEST(MainWindowSettings, OptionsGoToTheControlsAndBack) {
    Folder f;
    f.Options(
        "; "
        "hand-written\n[GIF]\nVersion=9.9\nScale=0x1E\nSpeed=5\nFrameCount=2\nColor=6\nLoop=0\nMaxWHAsk=321\n"
        "WMPosX=-5\nWMPosY=7\nMyKey=kept\n[LANGUAGE]\nDefault=English\n");
    auto form = f.Open();
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditScale")->IntValue(), 30);
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditSpeed")->IntValue(), 10); // brought into the spin edit's range
    EXPECT_EQ(form->Ctl<TComboBox>("ComboBoxFrameCount")->ItemIndex(), 2);
    EXPECT_EQ(form->Ctl<TComboBox>("ComboBoxColor")->ItemIndex(), 6);
    EXPECT_FALSE(form->Ctl<TCheckBox>("LabelGifLoop")->Checked());
    EXPECT_FALSE(form->Ctl<TCheckBox>("CheckBoxCustom")->Checked());
    EXPECT_EQ(form->MaxWHAsk, 321);
    EXPECT_EQ(form->Shell().State.MaxFrameCountAsk, 100);
    EXPECT_EQ(form->Ctl<TLabel>("LabelPos")->Caption(), "X: -5  Y: 7");
    EXPECT_EQ(form->Ctl<TAALabel>("LabelTitle")->Caption(), "Clipmint 9.9");

    form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(45);
    form->Ctl<TCheckBox>("LabelGifLoop")->SetChecked(true);
    form->Ctl<TComboBox>("ComboBoxColor")->SetItemIndex(1);
    form->Window().close();
    form.reset();
    const std::string ini = f.OptionsText();
    for (const char* line : {"Scale=45", "Loop=1", "Color=1", "Version=9.9", "MaxWHAsk=321", "MyKey=kept",
                             "; hand-written", "WMPosX=0", "WM=\n"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
}

TEST(MainWindowSettings, WatermarkPictureKeptBetweenRuns) {
    Folder f;
    f.Options("[GIF]\nWM=Temp\\wp.png\nWMPosX=4\n");
    WriteWatermark(f.Wp(), 3, 3);
    {
        auto form = f.Open();
        ASSERT_TRUE(form->Shell().HasWatermark());
        EXPECT_FALSE(form->Ctl<TImage>("ImageWM")->Picture().isNull());
        form->Shell().State.WMPosX = 9;
    }
    EXPECT_TRUE(std::filesystem::exists(f.Wp()));
    EXPECT_NE(f.OptionsText().find("WMPosX=9"), std::string::npos);
    {
        auto form = f.Open();
        ASSERT_TRUE(form->Shell().HasWatermark());
        form->Shell().WatermarkBitmap.Allocate(2, 50, TIEPixelFormat::ie24RGB); // too thin to count
    }
    EXPECT_FALSE(std::filesystem::exists(f.Wp()));
    EXPECT_NE(f.OptionsText().find("WM=\n"), std::string::npos);
    // A stray picture is not loaded while WM says there is none.
    WriteWatermark(f.Wp(), 3, 3);
    EXPECT_FALSE(f.Open()->Shell().HasWatermark());
}

// A corrupt kept picture means no watermark and start-up goes on; a Temp folder removed meanwhile is
// made again at exit, so a watermark chosen in the run is kept.
TEST(MainWindowSettings, CorruptWatermarkLosesOnlyThePictureAndAMissingTempIsMade) {
    Folder f;
    f.Options("[GIF]\nWM=Temp\\wp.png\n");
    apptest::Write(f.Wp(), "\x89PNG\r\n\x1a\nnot really a picture");
    {
        auto form = f.Open();
        EXPECT_FALSE(form->Shell().HasWatermark());
        EXPECT_EQ(form->Ctl<TAALabel>("LabelTitle")->Caption(), "Clipmint 3.0.0.0"); // start-up went on
        std::filesystem::remove_all(f.dir.path() / "Temp");
        form->Shell().WatermarkBitmap.Allocate(3, 3, TIEPixelFormat::ie24RGB);
        form->Ctl<TSpinEdit>("SpinEditScale")->SetValue(33);
    }
    const std::string ini = f.OptionsText();
    EXPECT_NE(ini.find("Scale=33"), std::string::npos);
    EXPECT_NE(ini.find("Default=English"), std::string::npos);
    EXPECT_NE(ini.find("WM=Temp\\wp.png"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(f.Wp()));
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST(MainWindowLanguage, FlagsFromTheLanguagesFolder) {
    Folder f;
    f.Index("English\nWide\nThird\nNoFlag\n");
    for (const char* name : {"Wide", "Third", "NoFlag"})
        f.Language(name, "[FrmClipmint]\n");
    QImage wide(36, 13, QImage::Format_RGB32);
    wide.fill(QColor(255, 0, 0));
    wide.save(QString::fromStdString((f.dir.path() / "Languages/Wide.bmp").string()), "BMP");
    QImage third(18, 13, QImage::Format_RGB32);
    third.fill(QColor(0, 0, 255));
    third.setPixelColor(0, 0, QColor(255, 0, 255));
    third.save(QString::fromStdString((f.dir.path() / "Languages/third.BMP").string()),
               "BMP"); // any letter case
    auto form = f.Open();
    ASSERT_EQ(form->Shell().LanguageNames.size(), 4);
    // English's flag, two from the wide picture, Third's, and the default flag for NoFlag.
    ASSERT_EQ(form->Ctl<TImageList>("ImageListLanguage")->Count(), 5);
    EXPECT_EQ(form->Ctl<TImageList>("ImageListLanguage")->Image(3).pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(qAlpha(form->Ctl<TImageList>("ImageListLanguage")->Image(3).pixel(0, 0)),
              0); // $FF00FF is transparent
    // Image index = position among the languages: the wide flag shifts the later ones by one.
    EXPECT_EQ(form->Window().FindLanguageMenuItem("Third")->ImageIndex(), 2);
    EXPECT_EQ(form->Ctl<TImageList>("ImageListLanguage")->Image(2).pixelColor(5, 5), QColor(255, 0, 0));
}

TEST(MainWindowLanguage, LanguageMenuIsNotOfferedWhileBusy) {
    Folder f;
    auto form = f.Open();
    form->Window().show();
    form->Shell().State.Busy = true;
    form->Window().LabelLanguageClick();
    EXPECT_FALSE(form->Ctl<TPopupMenu>("PopupMenuLanguage")->isVisible());
    form->Shell().State.Busy = false;
    form->Window().LabelLanguageClick();
    EXPECT_TRUE(form->Ctl<TPopupMenu>("PopupMenuLanguage")->isVisible());
    form->Ctl<TPopupMenu>("PopupMenuLanguage")->hide();
}
