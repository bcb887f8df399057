// Clipmint Legacy's window on a scripted decoder: start-up and settings, opening a video with its
// picture-count estimate, the track bar, the option controls, and saving.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/WidgetInput.h"
#include "tests/legacy-gifwriter/GiflibRecords.h"
#include "tests/legacy/main/LegacyWindowSupport.h"

using namespace clipmint;
using namespace clipmint::legacy;

namespace {

// The video-size caption with no video open. It is checked at first start and after a refused
// file.
const QString kNoVideoInfo = "Frame Width: N/A      Frame Height: N/A      Frame Delay: N/A";

using apptest::PlacedControl;

// Every control whose position and size the legacy window's layout fixes, besides the shell's fixed ones.
const PlacedControl kLayout[] = {
    {"LabelLanguage", "FrmClipmint", {0, 10, 0, 0}, PlacedControl::X}, // ends where its text ends
    {"BtnHelp", "FrmClipmint", {342, 36, 126, 36}},
    {"LabelVideo", "FrmClipmint", {12, 75, 0, 0}},
    {"SeparatorVideo", "FrmClipmint", {0, 84, 0, 2}, PlacedControl::X}, // after its caption
    {"LabelVideoSize", "FrmClipmint", {12, 95, 0, 0}},
    {"PanelVideo", "FrmClipmint", {12, 114, 455, 257}},
    {"ImageViewBk", "PanelVideo", {161, 36, 128, 128}},
    {"PanelViewBk", "PanelVideo", {22, 12, 412, 180}},
    {"PanelPlayBk", "PanelViewBk", {0, 0, 412, 180}},
    {"ImagePlay", "PanelPlayBk", {0, 0, 412, 180}},
    {"TrackBarPlay", "PanelVideo", {1, 197, 453, 23}},
    {"BtnPrvKeyFrame", "PanelVideo", {6, 224, 100, 26}},
    {"LabelPTS", "PanelVideo", {107, 227, 94, 21}},
    {"BtnNextFrame", "PanelVideo", {230, 224, 100, 26}},
    {"BtnNextKeyFrame", "PanelVideo", {330, 224, 100, 26}},
    {"PanelState", "PanelVideo", {90, 74, 271, 71}},
    {"LabelClip", "FrmClipmint", {12, 380, 0, 0}},
    {"SeparatorClip", "FrmClipmint", {0, 390, 0, 2}, PlacedControl::X},
    {"BtnSetStart", "FrmClipmint", {18, 402, 100, 26}},
    {"LabelStart", "FrmClipmint", {119, 405, 94, 21}},
    {"BtnGoToStart", "FrmClipmint", {214, 402, 24, 26}},
    {"BtnSetEnd", "FrmClipmint", {242, 402, 100, 26}},
    {"LabelEnd", "FrmClipmint", {343, 405, 94, 21}},
    {"BtnGoToEnd", "FrmClipmint", {438, 402, 24, 26}},
    {"LabelGif", "FrmClipmint", {12, 431, 0, 0}},
    {"SeparatorGif", "FrmClipmint", {0, 440, 0, 2}, PlacedControl::X},
    {"PanelGif", "FrmClipmint", {8, 447, 465, 176}},
    {"BtnPreview", "PanelGif", {10, 2, 100, 24}},
    {"LabelGifWidth", "PanelGif", {223, 9, 0, 0}},
    {"SpinEditWidth", "PanelGif", {236, 5, 50, 21}},
    {"LabelGifHeight", "PanelGif", {292, 9, 0, 0}},
    {"SpinEditHeight", "PanelGif", {302, 5, 50, 21}},
    {"CheckBoxStretch", "PanelGif", {357, 7, 90, 17}},
    {"SpinEditScale", "PanelGif", {83, 30, 50, 21}},
    {"Label3", "PanelGif", {137, 34, 0, 0}},
    {"LabelX", "PanelGif", {227, 34, 0, 0}},
    {"SpinEditX", "PanelGif", {236, 30, 50, 21}},
    {"LabelY", "PanelGif", {293, 34, 0, 0}},
    {"SpinEditY", "PanelGif", {302, 30, 50, 21}},
    {"RzSeparator1", "PanelGif", {83, 61, 370, 2}},
    {"BtnWM", "PanelGif", {206, 66, 100, 24}},
    {"SpinEditSpeed", "PanelGif", {83, 70, 50, 21}},
    {"Label7", "PanelGif", {137, 74, 0, 0}},
    {"LabelPos", "PanelGif", {317, 75, 0, 0}},
    {"ComboBoxFrameCount", "PanelGif", {83, 94, 110, 21}},
    {"PanelWM", "PanelGif", {208, 94, 249, 48}},
    {"ImageWM", "PanelWM", {1, 1, 247, 46}},
    {"ComboBoxColor", "PanelGif", {83, 121, 110, 21}},
    {"SpinEditQuality", "PanelGif", {83, 145, 50, 21}},
    {"Label2", "PanelGif", {137, 149, 0, 0}},
    {"LabelGifLoop", "PanelGif", {208, 147, 110, 17}},
};

// ExpectEveryControlInPlace checks each entry of kLayout. right() gives QRect::right, which is x +
// width - 1, so a line ending before x 422 reads 421.
TEST(LegacyWindow, EveryControlIsInPlaceUnderItsName) {
    legacytest::LegacyWindowFolder folder;
    auto form = folder.Open();
    apptest::ExpectEveryControlInPlace(form->Window(), kLayout);
    const auto right = [&](const char* name) {
        return qobject_cast<QWidget*>(form->Window().FindComponent(QString::fromLatin1(name)))
            ->geometry()
            .right();
    };
    // The section lines end at x 422 and the captions of the fields 3 pixels before what they name,
    // whatever their texts.
    for (const char* name : {"SeparatorVideo", "SeparatorClip", "SeparatorGif"})
        EXPECT_EQ(right(name), 421) << name;
    // These captions name fields at x 83. Ending 3 pixels before means the last pixel is at 83 - 3
    // - 1 = 79.
    for (const char* name :
         {"LabelVideoScale", "LabelGifSpeed", "LabelGifFrame", "LabelGifColor", "LabelQuality"})
        EXPECT_EQ(right(name), 79) << name;
    // These two captions end 3 pixels before the small captions on their rows, not before the
    // fields: LabelGifWidth at 223 gives 219, and LabelX at 227 gives 223.
    EXPECT_EQ(right("LabelGifSize"), 219);
    EXPECT_EQ(right("LabelMargin"), 223);
}

TEST(LegacyWindow, FirstStartShowsTheDefaultsAndNoVideo) {
    legacytest::LegacyWindowFolder folder;
    auto form = folder.Open();
    EXPECT_EQ(form->Ctl<TLabel>("LabelVideoSize")->Caption(), kNoVideoInfo);
    EXPECT_EQ(form->Ctl<TLabel>("LabelPTS")->Caption(), "00:00:00.000");
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditScale")->IntValue(), 20);
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 200);
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditHeight")->IntValue(), 100);
    EXPECT_TRUE(form->Ctl<TCheckBox>("CheckBoxStretch")->Checked());
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditSpeed")->IntValue(), 100);
    EXPECT_EQ(form->Ctl<TComboBox>("ComboBoxFrameCount")->ItemIndex(), 3);
    EXPECT_EQ(form->Ctl<TComboBox>("ComboBoxColor")->ItemIndex(), 4);
    EXPECT_TRUE(form->Ctl<TCheckBox>("LabelGifLoop")->Checked());
    EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditQuality")->IntValue(), 70);
    // The clip size that triggers the "do you really want to continue" question before saving.
    EXPECT_EQ(form->Shell().State.MaxFrameCountAsk, 50);
    EXPECT_EQ(form->Shell().AppVersion, "2.0.0.1");
    // With no video the estimate is 0, and the video controls are disabled. Save stays enabled so
    // that it can explain what is missing (see SaveWithoutVideoOrMarksExplains).
    EXPECT_EQ(form->FrameCountEstimate, 0);
    EXPECT_FALSE(form->Ctl<TTrackBar>("TrackBarPlay")->isEnabled());
    EXPECT_FALSE(form->Ctl<TSpinEdit>("SpinEditScale")->isEnabled());
    EXPECT_TRUE(form->Ctl<TBitmapButton>("BtnOpen")->isEnabled());
    EXPECT_TRUE(form->Ctl<TBitmapButton>("BtnSave")->isEnabled());
    EXPECT_FALSE(form->Ctl<TAALabel>("LabelLanguage")->isHidden());
    EXPECT_FALSE(form->Ctl<TImage>("ImageLanguage")->isHidden());
}

TEST(LegacyWindow, SettingsAreReadAndWrittenInTheProgramFolder) {
    legacytest::LegacyWindowFolder folder;
    // Width 3000 and Quality 5 lie outside the fields' ranges, and MaxWHAsk is a key the window
    // does not show. wp.png holds text, not a picture.
    apptest::Write(folder.dir.path() / "Options.ini", "[GIF]\nWidth=3000\nQuality=5\nMaxWHAsk=9\n");
    apptest::Write(folder.dir.path() / "wp.png", "old");
    {
        // The inner block closes the window at its brace, which writes Options.ini before it is
        // read below.
        auto form = folder.Open();
        // Values read from the file are clamped to the field limits: 3000 to 1500, 5 to 20.
        EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 1500);
        EXPECT_EQ(form->Ctl<TSpinEdit>("SpinEditQuality")->IntValue(), 20);
        form->Shell().WatermarkBitmap.Allocate(2, 50, TIEPixelFormat::ie24RGB); // too small to count
        form->Ctl<TSpinEdit>("SpinEditSpeed")->SetValue(250);
    }
    const std::string ini = testsupport::ReadFile(folder.Path() + "Options.ini");
    // The unknown key survives the rewrite, and the changed speed is written.
    EXPECT_NE(ini.find("MaxWHAsk=9"), std::string::npos);
    EXPECT_NE(ini.find("Speed=250"), std::string::npos);
    // The watermark too small to count is written as an empty WM, and its file is removed from the
    // folder.
    EXPECT_NE(ini.find("WM=\n"), std::string::npos) << ini;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "wp.png"));
}

TEST(LegacyWindow, OpenedVideoSizesTheTrackBarToItsPictures) {
    legacytest::FakeLegacyWindow w;
    w.Open();
    EXPECT_TRUE(w.folder.dialogs.messages.empty());
    // The fake video has 250 pictures, so the estimate is exact, the bar has one position per
    // picture and Page Up/Down moves one key interval (12).
    EXPECT_EQ(w.form->FrameCountEstimate, 250);
    EXPECT_EQ(w.form->Ctl<TTrackBar>("TrackBarPlay")->Max(), 250);
    EXPECT_EQ(w.form->Ctl<TTrackBar>("TrackBarPlay")->pageStep(), 12);
    EXPECT_EQ(w.form->Ctl<TLabel>("LabelVideoSize")->Caption(),
              "Frame Width: 64      Frame Height: 48      Frame Delay: 40ms");
    EXPECT_EQ(w.Shown(), 0);
    // One position of the track bar is one picture, both ways.
    w.Key(Qt::Key_Up);
    EXPECT_EQ(w.Shown(), 1);
    w.Key(Qt::Key_Up);
    EXPECT_EQ(w.Shown(), 2);
    w.Key(Qt::Key_Down);
    EXPECT_EQ(w.Shown(), 1);
    // Picture 1 at 40 ms per picture.
    EXPECT_EQ(w.form->Ctl<TLabel>("LabelPTS")->Caption(), "00:00:00.040");
    // The thumb is not snapped back while the user moves it.
    w.form->Ctl<TTrackBar>("TrackBarPlay")->SetPosition(100);
    EXPECT_EQ(w.form->Ctl<TTrackBar>("TrackBarPlay")->Position(), 100);
    EXPECT_EQ(w.form->Shell().State.LastTrackPosition, 100);

    // While a conversion runs the track bar does not move the decoder.
    const int shown = w.Shown();
    // Busy is set directly to stand for a running conversion. The key still moves the bar, but the
    // shown picture must not change.
    w.form->Shell().State.Busy = true;
    w.Key(Qt::Key_Up);
    EXPECT_EQ(w.Shown(), shown);
    w.form->Shell().State.Busy = false;
}

TEST(LegacyWindow, TrackBarShowsThePictureAtTheThumb) {
    legacytest::FakeLegacyWindow w;
    w.Open();
    TTrackBar* bar = w.form->Window().findChild<TTrackBar*>(QStringLiteral("TrackBarPlay"));
    ASSERT_EQ(bar->Max(), 250); // one position a picture
    // A jump (a click, Page Up/Down) shows the picture there, not the key picture after it (108).
    bar->SetPosition(100);
    w.Settle();
    EXPECT_EQ(w.Shown(), 100);
    w.Key(Qt::Key_End);
    w.Settle();
    // Position 250 is the bar's maximum, but the last picture is index 249 of 250 (0 to 249), so
    // the end shows 249.
    EXPECT_EQ(w.Shown(), 249);
    EXPECT_EQ(bar->Position(), 250);
    // Dragged: key pictures while the mouse holds the thumb, the picture at the thumb once let go.
    int whileHeld = -1;
    // The callback runs while the mouse still holds the thumb, so whileHeld records a picture
    // shown mid-drag. Being a multiple of 12 shows it was a key picture.
    apptest::DragThumb(bar, 150, [&] { whileHeld = w.Shown(); });
    w.Settle();
    // A drag ends on a pixel, not a position, so the expected position is the one the bar maps
    // that pixel back to, which can be a neighbour of 150.
    const int position = bar->XToPosition(bar->PositionToX(150));
    EXPECT_EQ(whileHeld % 12, 0);
    EXPECT_EQ(w.Shown(), position);
    EXPECT_EQ(bar->Position(), position);
}

TEST(LegacyWindow, RefusedFileShowsNoMessageAndResetsTheVideoArea) {
    legacytest::FakeLegacyWindow w;
    w.Open();
    w.dec->rateNum = 0; // no usable frame rate: refused, as by Clipmint
    // The second open fails after a good one. The video area must return to the no-video state
    // with no message, so nothing from the first video stays on screen.
    w.Open(QStringLiteral("broken.mp4"));
    EXPECT_TRUE(w.folder.dialogs.messages.empty());
    EXPECT_EQ(w.form->Ctl<TLabel>("LabelPTS")->Caption(), "00:00:00.000");
    EXPECT_EQ(w.form->Ctl<TLabel>("LabelVideoSize")->Caption(), kNoVideoInfo);
    EXPECT_EQ(w.form->FrameCountEstimate, 0);
    EXPECT_FALSE(w.form->Ctl<TTrackBar>("TrackBarPlay")->isEnabled());
    EXPECT_FALSE(w.form->Ctl<TSpinEdit>("SpinEditScale")->isEnabled());
}

// Stretch starts checked, which disables both offset fields. Each click toggles them together.
TEST(LegacyWindow, StretchDisablesTheOffsets) {
    legacytest::FakeLegacyWindow w;
    w.Open();
    EXPECT_TRUE(w.form->Ctl<TCheckBox>("CheckBoxStretch")->Checked());
    EXPECT_FALSE(w.form->Ctl<TSpinEdit>("SpinEditX")->isEnabled());
    w.form->Ctl<TCheckBox>("CheckBoxStretch")->click();
    EXPECT_TRUE(w.form->Ctl<TSpinEdit>("SpinEditX")->isEnabled());
    EXPECT_TRUE(w.form->Ctl<TSpinEdit>("SpinEditY")->isEnabled());
    w.form->Ctl<TCheckBox>("CheckBoxStretch")->click();
    EXPECT_FALSE(w.form->Ctl<TSpinEdit>("SpinEditY")->isEnabled());
}

TEST(LegacyWindow, BlankSizeFieldsShowTheirMinimumWhenLeft) {
    legacytest::FakeLegacyWindow w;
    w.Open();
    struct Case {
        const char* field;
        const char* minimum;
    };
    for (const Case& c :
         {Case{"SpinEditScale", "5"}, Case{"SpinEditWidth", "10"}, Case{"SpinEditHeight", "10"}}) {
        SCOPED_TRACE(c.field);
        TSpinEdit* edit = w.form->Ctl<TSpinEdit>(c.field);
        // With the text cleared, the field still reports its minimum as a value and writes that
        // minimum back only when focus leaves.
        apptest::ClearWithBackspace(edit);
        EXPECT_EQ(edit->Text(), "");
        EXPECT_EQ(edit->IntValue(), QString::fromLatin1(c.minimum).toInt());
        apptest::LoseFocus(edit);
        EXPECT_EQ(edit->Text(), c.minimum);
    }
    // Typing is never rewritten while the field is in use; a value below the range is clamped when left.
    TSpinEdit* scale = w.form->Ctl<TSpinEdit>("SpinEditScale");
    // TypeInto returns the text after each keystroke. "1" and "10" lie below or near the range yet
    // stand unchanged while typing.
    EXPECT_EQ(apptest::TypeInto(scale, "100"), (std::vector<QString>{"1", "10", "100"}));
    EXPECT_EQ(apptest::TypeInto(scale, "1"), (std::vector<QString>{"1"}));
    apptest::LoseFocus(scale);
    // The 1 left in the field is below the minimum of 5, so leaving clamps it to 5.
    EXPECT_EQ(scale->Text(), "5");
    // The width and height have fixed limits: retyping the percentage leaves them as they were.
    TSpinEdit* width = w.form->Ctl<TSpinEdit>("SpinEditWidth");
    TSpinEdit* height = w.form->Ctl<TSpinEdit>("SpinEditHeight");
    apptest::TypeInto(width, "300");
    apptest::TypeInto(height, "200");
    apptest::LoseFocus(height);
    // Width 300 and height 200 are kept after the scale changes to 50.
    apptest::TypeAndLeave(scale, "50");
    EXPECT_EQ(width->Text(), "300");
    EXPECT_EQ(height->Text(), "200");
}

TEST(LegacyWindow, SectionCaptionsFollowTheLanguage) {
    legacytest::FakeLegacyWindow w;
    // The language index lists the languages with CRLF line ends, and each .isl file holds only an
    // empty [Messages] section, so only the per-language fonts and styles change.
    apptest::Write(w.folder.dir.path() / "Languages/Lug.idx", "English\r\nJapanese\r\nChinese\r\n");
    for (const char* name : {"Japanese", "Chinese"})
        apptest::Write(w.folder.dir.path() / "Languages" / (std::string(name) + ".isl"), "[Messages]\n");
    w.form = w.folder.Open();
    EXPECT_TRUE(w.form->Ctl<TLabel>("LabelVideo")->font().bold());
    w.form->Window().ApplyLanguage("Japanese");
    // Japanese gives the language caption a 10-point font.
    EXPECT_EQ(w.form->Ctl<TAALabel>("LabelLanguage")->font().pointSize(), 10);
    w.form->Window().ApplyLanguage("Chinese");
    // In Chinese the section captions lose their bold, and the window font family changes.
    EXPECT_FALSE(w.form->Ctl<TLabel>("LabelClip")->font().bold());
    EXPECT_FALSE(w.form->Ctl<TLabel>("LabelGif")->font().bold());
    EXPECT_EQ(w.form->Window().font().family(), QStringLiteral("宋体"));
}

// Each save test starts with a fake video open and pictures 10 to 30 marked, stretch on and
// frame-count choice 0.
class LegacySave : public ::testing::Test {
  protected:
    void SetUp() override {
        w.Open();
        // Clip from picture 10 to picture 30, stepped to one picture at a time.
        legacytest::MarkClip10To30(w);
        // Clip marks are in microseconds: picture 10 at 40 ms is 400000, and picture 30 is
        // 1200000.
        ASSERT_TRUE(w.form->Shell().State.ClipStart == 400000 && w.form->Shell().State.ClipEnd == 1200000);
        w.form->Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(true);
        w.form->Ctl<TComboBox>("ComboBoxFrameCount")->SetItemIndex(0);
    }
    std::string Target(const std::string& name) const { return w.folder.Path() + name; }

    legacytest::FakeLegacyWindow w;
};

TEST_F(LegacySave, AsksAboutALongClipAndWritesTheGif) {
    // The clip is under a second long: the estimate counts whole seconds and gives 1 frame.
    w.form->Shell().State.MaxFrameCountAsk = 0;
    w.folder.dialogs.answers.push_back(TMsgResult::No);
    const size_t fileDialogs = w.folder.dialogs.fileRequests.size();
    w.form->Ctl<TBitmapButton>("BtnSave")->Click();
    ASSERT_EQ(w.folder.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.folder.dialogs.messages[0].text, "More than 1 frames, do you really want to continue?");
    // Answering No ends the save before any file dialog is asked.
    EXPECT_EQ(w.folder.dialogs.fileRequests.size(), fileDialogs);

    w.folder.dialogs.answers.push_back(TMsgResult::Yes);
    w.folder.dialogs.files.push_back(QString::fromStdString(Target("clip.gif")));
    w.form->Ctl<TBitmapButton>("BtnSave")->Click();
    // Pictures 10 to 30 inclusive make 21 frames, and the GIF screen takes the default 200 x 100
    // size because stretch is on.
    EXPECT_EQ(w.form->FrameStore.ImageTotal(), 21);
    const std::string bytes = testsupport::ReadFile(Target("clip.gif"));
    const auto gif = legacytest::ReadGifRecords(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.frames.size(), 21u);
    EXPECT_EQ(gif.screenWidth, 200);
    EXPECT_EQ(gif.screenHeight, 100);
    // After a finished save, the busy flag is cleared and the GIF options are usable again.
    EXPECT_FALSE(w.form->Shell().State.Busy);
    EXPECT_TRUE(w.form->Ctl<TPanel>("PanelGif")->Enabled());
}

// A target that cannot be written is reported before the clip is decoded: no frame is collected.
TEST_F(LegacySave, TargetThatCannotBeWrittenIsRefusedBeforeDecoding) {
    // The folder named is a file: nothing can be written there, whoever runs the test.
    const std::string blocker = Target("old.gif");
    apptest::Write(blocker, "old");
    w.folder.dialogs.files.push_back(QString::fromStdString(blocker + "/clip.gif"));
    w.form->Ctl<TBitmapButton>("BtnSave")->Click();
    ASSERT_EQ(w.folder.dialogs.messages.size(), 1u);
    EXPECT_EQ(w.folder.dialogs.messages[0].icon, TMsgIcon::Error);
    // The blocking file is untouched, no frames were collected and the window is not left busy.
    EXPECT_EQ(testsupport::ReadFile(blocker), "old");
    EXPECT_EQ(w.form->FrameStore.ImageTotal(), 0);
    EXPECT_FALSE(w.form->Shell().State.Busy);
    EXPECT_TRUE(w.form->Ctl<TPanel>("PanelGif")->Enabled());
}

TEST_F(LegacySave, MarginsThatLeaveNothingOfThePictureAreRefusedBeforeConverting) {
    // The 64 x 48 video at 20 %: a picture of 13 x 10 (sides rounded).
    ASSERT_EQ(w.form->Ctl<TSpinEdit>("SpinEditScale")->IntValue(), 20);
    struct Case {
        bool stretch;
        int x, y;
        bool refused;
    };
    // 13 x 10 margins leave nothing at X 13 or Y 10 and beyond. The margins 12, 9 leave a 1 x 1
    // picture, so they are accepted.
    const Case cases[] = {
        {false, 12, 9, false},  {false, 13, 0, true},      {false, 0, 10, true},
        {false, 1500, 0, true}, {true, 1500, 1500, false}, // stretched: the margins are not used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stretch << " " << c.x << "," << c.y);
        w.form->Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(c.stretch);
        w.form->Ctl<TSpinEdit>("SpinEditX")->SetValue(c.x);
        w.form->Ctl<TSpinEdit>("SpinEditY")->SetValue(c.y);
        // Counts taken before the click, so each case checks only what its own click added.
        const size_t messages = w.folder.dialogs.messages.size();
        const size_t fileDialogs = w.folder.dialogs.fileRequests.size();
        w.form->Ctl<TBitmapButton>("BtnSave")->Click();
        if (c.refused) {
            ASSERT_EQ(w.folder.dialogs.messages.size(), messages + 1);
            EXPECT_EQ(w.folder.dialogs.messages.back().text,
                      "The margin lies outside the scaled video. Please make it smaller.");
            EXPECT_EQ(w.folder.dialogs.messages.back().icon, TMsgIcon::Information);
            EXPECT_EQ(w.folder.dialogs.fileRequests.size(), fileDialogs);
        } else { // on to the save dialog, which is cancelled
            EXPECT_EQ(w.folder.dialogs.messages.size(), messages);
            EXPECT_EQ(w.folder.dialogs.fileRequests.size(), fileDialogs + 1);
        }
    }
}

TEST_F(LegacySave, SaveWithoutVideoOrMarksExplains) {
    // A second fake window with nothing opened. The first message comes with no video, and after
    // Open the second comes for missing start and end marks.
    legacytest::FakeLegacyWindow empty;
    empty.form->Ctl<TBitmapButton>("BtnSave")->Click();
    ASSERT_EQ(empty.folder.dialogs.messages.size(), 1u);
    EXPECT_EQ(empty.folder.dialogs.messages[0].text, "Please open a video file.");
    empty.Open();
    empty.form->Ctl<TBitmapButton>("BtnSave")->Click();
    EXPECT_EQ(empty.folder.dialogs.messages.back().text, "Please set the start and end points of the video.");
}

} // namespace
