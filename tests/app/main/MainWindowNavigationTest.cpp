// Navigation, clip marks, the option rules and the progress panel of the main window, driven by its
// controls over a scripted decoder.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <functional>
#include <span>

#include "app/core/VideoNavigation.h"
#include "tests/app/WidgetInput.h"
#include "tests/app/main/VideoWindowSupport.h"

using namespace clipmint;
using apptest::ClearWithBackspace;
using apptest::FakeVideoWindow;
using apptest::LoseFocus;
using apptest::TypeAndLeave;
using apptest::TypeInto;

namespace {

// Records the seek flags asked for.
class RecordingDecoder : public testsupport::FakeVideoDecoder {
  public:
    std::vector<int> seeks;
    bool seeksFail = false;
    bool Seek(int flags, TMediaTime time) override {
        seeks.push_back(flags);
        return !seeksFail && FakeVideoDecoder::Seek(flags, time);
    }
};

void Prepare(RecordingDecoder& d) {
    d.pictures = testsupport::FakeVideoDecoder::Even(50, 40000, 12, 8, 8);
    d.duration = 2000000;
    d.OpenMediaFile("x");
}

} // namespace

TEST(Seeking, FastSeekOrderOfTries) {
    RecordingDecoder d;
    Prepare(d);
    d.seeksFail = true;
    EXPECT_FALSE(FastSeek(d, 0));
    EXPECT_EQ(d.seeks, (std::vector<int>{kSeekBackward, kSeekAny})) << "to 0 never without flags";
    d.seeks.clear();
    EXPECT_FALSE(FastSeek(d, 500000));
    EXPECT_EQ(d.seeks, (std::vector<int>{kSeekNone, kSeekBackward, kSeekAny}));
    d.seeksFail = false;
    d.seeks.clear();
    EXPECT_TRUE(FastSeek(d, 500000));
    EXPECT_EQ(d.HeldIndex(), 24) << "the key picture at or after the time";
}

TEST(Seeking, AccurateSeekLandsOnTheFirstPictureAtOrAfterTheTarget) {
    RecordingDecoder d;
    Prepare(d);
    int64_t total = -1;
    int steps = 0;
    const TSeekProgress progress{[&](int64_t t) { total = t; }, [&] { ++steps; }};
    // Between pictures 30 and 31: the later one. The seek without flags lands after the target and
    // does not count; BACKWARD lands on key 24 and decodes forward.
    EXPECT_TRUE(AccurateSeek(d, 30 * 40000 + 1, 40.0, &progress));
    EXPECT_EQ(d.HeldIndex(), 31);
    EXPECT_EQ(d.seeks, (std::vector<int>{kSeekNone, kSeekBackward}));
    EXPECT_EQ(total, 0) << "less than a second to go";
    EXPECT_EQ(steps, 7);
    // Exactly on a key picture: no decoding forward, no progress.
    total = -1;
    EXPECT_TRUE(AccurateSeek(d, 36 * 40000, 40.0, &progress));
    EXPECT_EQ(d.HeldIndex(), 36);
    EXPECT_EQ(total, -1);
    // Beyond the last picture: the stream ends first.
    EXPECT_FALSE(AccurateSeek(d, 60 * 40000, 40.0, nullptr));
}

// After a seek without flags the pictures come without a time.
class UntimedAfterPlainSeek : public RecordingDecoder {
  public:
    bool untimed = false;
    bool Seek(int flags, TMediaTime time) override {
        untimed = flags == kSeekNone;
        return RecordingDecoder::Seek(flags, time);
    }
    TMediaTime CurrentFrameTime() const override {
        return untimed ? kNoMediaTime : RecordingDecoder::CurrentFrameTime();
    }
};

TEST(Seeking, AccurateSeekTryWithoutATimeDoesNotCount) {
    UntimedAfterPlainSeek d;
    Prepare(d);
    int64_t total = -1;
    const TSeekProgress progress{[&](int64_t t) { total = t; }, [] {}};
    EXPECT_TRUE(AccurateSeek(d, 30 * 40000, 40.0, &progress));
    EXPECT_EQ(d.seeks, (std::vector<int>{kSeekNone, kSeekBackward}));
    EXPECT_EQ(d.HeldIndex(), 30);
    EXPECT_EQ(total, 0);
}

TEST(Seeking, PreviousKeyFrameNeverMovesFromTheFirstPicture) {
    RecordingDecoder d;
    Prepare(d);
    EXPECT_FALSE(SeekPreviousKeyFrame(d)) << "no picture held, no time";
    EXPECT_TRUE(d.seeks.empty());
    ASSERT_TRUE(d.Decode());
    EXPECT_FALSE(SeekPreviousKeyFrame(d)) << "time 0";
    EXPECT_TRUE(d.seeks.empty());
    for (int i = 0; i < 13; ++i)
        d.Decode();
    EXPECT_TRUE(SeekPreviousKeyFrame(d));
    EXPECT_EQ(d.HeldIndex(), 12);
    EXPECT_TRUE(SeekPreviousKeyFrame(d)) << "on a key picture: one second further back";
    EXPECT_EQ(d.HeldIndex(), 0);
}

TEST(MainWindowNavigation, KeysStepScrubAndSnapTheThumb) {
    FakeVideoWindow w;
    w.form->Window().show();
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    ASSERT_EQ(w.Shown(), 0);
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->Position(), 0);
    // Up from where the last scrub left the thumb: exactly the next picture; the thumb snaps to it.
    w.Key(Qt::Key_Up);
    EXPECT_EQ(w.Shown(), 1);
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->Position(), 10);
    EXPECT_EQ(f.Shell().State.LastTrackPosition, 10);
    w.Key(Qt::Key_Plus);
    EXPECT_EQ(w.Shown(), 2);
    w.Key(Qt::Key_Down);
    EXPECT_EQ(w.Shown(), 1);
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->Position(), 10);
    EXPECT_EQ(f.Ctl<TLabel>("LabelPTS")->Caption(), "00:00:00.040 / 00:00:02.000");
    // Right: next key picture; Shift+Right: next picture; Left: previous key; Shift+Left: nothing.
    w.Key(Qt::Key_Right);
    EXPECT_EQ(w.Shown(), 12);
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->Position(), 120);
    EXPECT_EQ(f.Shell().State.LastTrackPosition, 10) << "only scrubbing writes the last position";
    w.Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.Shown(), 13);
    w.Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(w.Shown(), 13);
    w.Key(Qt::Key_Left);
    EXPECT_EQ(w.Shown(), 12);
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->Position(), 120);
    // A jump of more than one position (a click, Page Up/Down): exactly the picture there.
    f.Ctl<TTrackBar>("TrackBarPlay")->SetPosition(300); // 1.2 s: picture 30, between key pictures 24 and 36
    w.Settle();
    EXPECT_EQ(w.Shown(), 30);
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->Position(), 300);
    EXPECT_EQ(f.Shell().State.LastTrackPosition, 300);
    // End: the last picture, though no key picture follows 36.
    w.Key(Qt::Key_End);
    w.Settle();
    EXPECT_EQ(w.Shown(), 49);
    EXPECT_EQ(f.Ctl<TLabel>("LabelPTS")->Caption(), "00:00:01.960 / 00:00:02.000");
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->Position(), 490);
    // Home: to the start, and the previous-key button on the first picture does nothing.
    w.Key(Qt::Key_Home);
    w.Settle();
    EXPECT_EQ(w.Shown(), 0);
    f.Ctl<TBitmapButton>("BtnPrvKeyFrame")->Click();
    EXPECT_EQ(w.Shown(), 0);
    EXPECT_EQ(f.Shell().State.CurrentPts, 0);
}

TEST(MainWindowNavigation, FailedScrubSyncsToTheCurrentTimeAndStepsWaitWhileBusy) {
    FakeVideoWindow w;
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    for (int i = 0; i < 5; ++i)
        f.Ctl<TBitmapButton>("BtnNextFrame")->Click();
    ASSERT_EQ(w.Shown(), 5);
    ASSERT_EQ(f.Shell().State.CurrentPts, 200000);
    // The seek is accepted but no picture comes: the decoder holds no time, and the thumb goes back
    // to the picture of the current time.
    w.dec->decodeFails = true;
    f.Ctl<TTrackBar>("TrackBarPlay")->SetPosition(480);
    w.Settle();
    EXPECT_EQ(w.dec->CurrentFrameTime(), kNoMediaTime);
    EXPECT_EQ(f.Shell().State.CurrentPts, 200000);
    EXPECT_EQ(f.Ctl<TLabel>("LabelPTS")->Caption(), "00:00:00.200 / 00:00:02.000");
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->Position(), 50);
    EXPECT_EQ(f.Shell().State.LastTrackPosition, 50);

    w.dec->decodeFails = false;
    f.Shell().State.Busy = true;
    f.Window().BtnNextFrameClick();
    f.Window().BtnNextKeyFrameClick();
    f.Window().BtnPrvKeyFrameClick();
    f.Window().BtnSetStartClick();
    f.Window().BtnSetEndClick();
    EXPECT_EQ(f.Shell().State.CurrentPts, 200000);
    EXPECT_FALSE(f.Shell().IsClipMarked());
    f.Shell().State.Busy = false;
}

TEST(MainWindowClip, MarksInAnyOrderAndGoingBackToThem) {
    FakeVideoWindow w;
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    for (int i = 0; i < 20; ++i)
        f.Ctl<TBitmapButton>("BtnNextFrame")->Click();
    ASSERT_EQ(w.Shown(), 20);
    // Set End first: both marks on this picture.
    f.Ctl<TBitmapButton>("BtnSetEnd")->Click();
    EXPECT_EQ(f.Ctl<TLabel>("LabelStart")->Caption(), "00:00:00.800");
    EXPECT_EQ(f.Ctl<TLabel>("LabelEnd")->Caption(), "00:00:00.800");
    EXPECT_EQ(f.Ctl<TLabel>("LabelLen")->Caption(), "Length: 00:00:00.000");
    EXPECT_TRUE(f.Ctl<TBitmapButton>("BtnGoToStart")->isEnabled());
    EXPECT_TRUE(f.Ctl<TBitmapButton>("BtnGoToEnd")->isEnabled());
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->SelStart(), 200);
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->SelEnd(), 200);
    // Set Start before it.
    f.Ctl<TTrackBar>("TrackBarPlay")->SetPosition(100);
    w.Settle();
    ASSERT_EQ(w.Shown(), 10);
    f.Ctl<TBitmapButton>("BtnNextFrame")->Click();
    f.Ctl<TBitmapButton>("BtnSetStart")->Click();
    EXPECT_EQ(f.Ctl<TLabel>("LabelStart")->Caption(), "00:00:00.440");
    EXPECT_EQ(f.Ctl<TLabel>("LabelEnd")->Caption(), "00:00:00.800");
    EXPECT_EQ(f.Ctl<TLabel>("LabelLen")->Caption(), "Length: 00:00:00.360");
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->SelStart(), 110);
    // Go to the end, then the start: exactly the marked pictures.
    f.Ctl<TBitmapButton>("BtnGoToEnd")->Click();
    EXPECT_EQ(w.Shown(), 20);
    f.Ctl<TBitmapButton>("BtnGoToStart")->Click();
    EXPECT_EQ(w.Shown(), 11);
    EXPECT_EQ(w.MessageCount(), 0u);
    // Set End before the start pulls the start along.
    f.Ctl<TTrackBar>("TrackBarPlay")->SetPosition(0);
    f.Ctl<TBitmapButton>("BtnSetEnd")->Click();
    EXPECT_EQ(f.Shell().State.ClipStart, 0);
    EXPECT_EQ(f.Shell().State.ClipEnd, 0);
    EXPECT_EQ(f.Ctl<TLabel>("LabelStart")->Caption(), "00:00:00.000");
    // A clip stays "set" when a language file gives N/A another text, and a go-to seek that fails says so.
    f.Messages.MS_NAStr = "00:00:00.000";
    EXPECT_TRUE(f.Shell().IsClipMarked());
    w.dec->pictures.clear();
    f.Ctl<TBitmapButton>("BtnGoToStart")->Click();
    EXPECT_EQ(w.LastMessage(), "Can not seek to the point!");
    EXPECT_EQ(w.folder.dialogs.messages.back().caption, "Information");
}

TEST(MainWindowOptions, SizeRulesOnTheControls) {
    FakeVideoWindow w;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, 1920, 1080);
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    ASSERT_EQ(f.Ctl<TSpinEdit>("SpinEditScale")->IntValue(), 20);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 384);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditHeight")->IntValue(), 216);
    EXPECT_TRUE(f.Ctl<TCheckBox>("CheckBoxStretch")->Checked());
    for (const QWidget* c : {static_cast<QWidget*>(f.Ctl<TSpinEdit>("SpinEditWidth")),
                             static_cast<QWidget*>(f.Ctl<TSpinEdit>("SpinEditHeight")),
                             static_cast<QWidget*>(f.Ctl<TCheckBox>("CheckBoxStretch")),
                             static_cast<QWidget*>(f.Ctl<TSpinEdit>("SpinEditX")),
                             static_cast<QWidget*>(f.Ctl<TSpinEdit>("SpinEditY"))})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(f.Ctl<TCheckBox>("CheckBoxCustom")->isEnabled())
        << "the panel's own children become usable with it";
    // Custom and stretched: size fields and the stretch box, no offsets.
    f.Ctl<TCheckBox>("CheckBoxCustom")->SetChecked(true);
    EXPECT_TRUE(f.Ctl<TSpinEdit>("SpinEditWidth")->isEnabled());
    EXPECT_TRUE(f.Ctl<TCheckBox>("CheckBoxStretch")->isEnabled());
    EXPECT_FALSE(f.Ctl<TSpinEdit>("SpinEditX")->isEnabled());
    // Cropped: offsets too, and the window kept inside 384 x 216.
    f.Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(false);
    EXPECT_TRUE(f.Ctl<TSpinEdit>("SpinEditX")->isEnabled());
    f.Ctl<TSpinEdit>("SpinEditWidth")->SetValue(300);
    f.Ctl<TSpinEdit>("SpinEditX")->SetValue(100);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditX")->IntValue(), 84);
    f.Ctl<TSpinEdit>("SpinEditX")->SetValue(10);
    f.Ctl<TSpinEdit>("SpinEditWidth")->SetText("400"); // typed beyond the limit
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 384);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditX")->IntValue(), 0);
    // Stretched again: offsets to 0, a smaller size kept.
    f.Ctl<TSpinEdit>("SpinEditWidth")->SetValue(200);
    f.Ctl<TSpinEdit>("SpinEditY")->SetValue(16);
    f.Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(true);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditY")->IntValue(), 0);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 200);
    // A smaller scale lowers the limits.
    f.Ctl<TSpinEdit>("SpinEditScale")->SetValue(10);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditWidth")->Max(), 192);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 192);
    // Not custom: the whole picture again, and width, height, offsets and stretch are off.
    f.Ctl<TCheckBox>("CheckBoxCustom")->SetChecked(false);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 192);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditHeight")->IntValue(), 108);
    EXPECT_FALSE(f.Ctl<TCheckBox>("CheckBoxStretch")->isEnabled());
    EXPECT_TRUE(f.Ctl<TCheckBox>("CheckBoxStretch")->Checked());
    // Too small: the scale is raised once.
    f.Ctl<TSpinEdit>("SpinEditScale")->SetValue(0);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditScale")->IntValue(), 1);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 19);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditHeight")->IntValue(), 10);
}

TEST(MainWindowOptions, ACustomSizeIsTypedKeyByKeyAndClampedWhenTheFieldIsLeft) {
    FakeVideoWindow w;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, 1280, 720);
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    f.Ctl<TSpinEdit>("SpinEditScale")->SetValue(50);
    f.Ctl<TCheckBox>("CheckBoxCustom")->SetChecked(true);
    ASSERT_EQ(f.Ctl<TSpinEdit>("SpinEditWidth")->Text(), "640");
    EXPECT_EQ(TypeInto(f.Ctl<TSpinEdit>("SpinEditWidth"), "300"), (std::vector<QString>{"3", "30", "300"}));
    EXPECT_EQ(TypeInto(f.Ctl<TSpinEdit>("SpinEditHeight"), "2"), (std::vector<QString>{"2"}));
    LoseFocus(f.Ctl<TSpinEdit>("SpinEditHeight"));
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditHeight")->Text(), "10"); // below the minimum: clamped when left
    // Beyond the limit: corrected at once.
    EXPECT_EQ(TypeInto(f.Ctl<TSpinEdit>("SpinEditWidth"), "700"), (std::vector<QString>{"7", "70", "640"}));
}

TEST(MainWindowOptions, AScaleTypedBeyondItsMaximumAgreesWithTheSizes) {
    FakeVideoWindow w;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, 1280, 720);
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    TypeInto(f.Ctl<TSpinEdit>("SpinEditScale"), "9999");
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditScale")->IntValue(), 500);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 6400);
    EXPECT_EQ(f.Ctl<TSpinEdit>("SpinEditHeight")->IntValue(), 3600);
}

TEST(MainWindowOptions, OnePixelWideVideoKeepsSizeAndScaleTogether) {
    FakeVideoWindow w;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, 1, 100);
    w.Open();
    EXPECT_EQ(w.form->Ctl<TSpinEdit>("SpinEditScale")->IntValue(), 500);
    EXPECT_EQ(w.form->Ctl<TSpinEdit>("SpinEditWidth")->IntValue(), 5);
    EXPECT_EQ(w.form->Ctl<TSpinEdit>("SpinEditHeight")->IntValue(), 500);
}

TEST(MainWindowProgress, AccurateSeekMovesTheBarAndBusyDisablesTheWorkingControls) {
    FakeVideoWindow w;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(200, 40000, 100, 64, 48);
    w.dec->duration = 8000000;
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    f.Shell().ShowProgressPanel(true, "Processing......", 100, 5);
    EXPECT_TRUE(f.Ctl<TPanel>("PanelState")->isVisibleTo(f.Ctl<TPanel>("PanelVideo")));
    EXPECT_TRUE(f.Ctl<TBitmapButton>("BtnCancel")->isVisibleTo(f.Ctl<TPanel>("PanelState")));
    EXPECT_EQ(f.Ctl<TProgressBar>("RzProgressBar1")->PartsComplete(), 5);
    // From key picture 0 to picture 75 (3 s): 3 s at 40 ms = 75 pictures to decode, one step each.
    EXPECT_TRUE(f.Shell().SeekTo(true, true, 75 * 40000, true));
    EXPECT_EQ(f.Ctl<TProgressBar>("RzProgressBar1")->TotalParts(), 75);
    EXPECT_EQ(f.Ctl<TProgressBar>("RzProgressBar1")->PartsComplete(), 75);
    EXPECT_EQ(f.Ctl<TLabel>("LabelWait")->Caption(), "Locating......");
    EXPECT_FALSE(f.Ctl<TBitmapButton>("BtnCancel")->isVisibleTo(f.Ctl<TPanel>("PanelState")));
    f.Shell().UpdateProgress(false, "x", -1, -1);
    EXPECT_EQ(f.Ctl<TProgressBar>("RzProgressBar1")->PartsComplete(), 75) << "never beyond the total";
    f.Shell().HideProgressPanel();
    EXPECT_FALSE(f.Ctl<TPanel>("PanelState")->isVisibleTo(f.Ctl<TPanel>("PanelVideo")));

    f.Shell().Services().RunBusy([&] {
        for (const QWidget* c : std::initializer_list<const QWidget*>{
                 f.Ctl<TPanel>("PanelGif"), f.Ctl<TPanel>("PanelCut"), f.Ctl<TBitmapButton>("BtnPrvKeyFrame"),
                 f.Ctl<TBitmapButton>("BtnNextFrame"), f.Ctl<TBitmapButton>("BtnNextKeyFrame"),
                 f.Ctl<TTrackBar>("TrackBarPlay"), f.Ctl<TBitmapButton>("BtnOpen"),
                 f.Ctl<TBitmapButton>("BtnSave"), f.Ctl<TBitmapButton>("BtnHelp"), f.Ctl<TLabel>("LabelPTS"),
                 f.Ctl<TSpinEdit>("SpinEditScale")})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_TRUE(f.Ctl<TBitmapButton>("BtnSysClose")->isEnabled());
    });
    EXPECT_TRUE(f.Ctl<TSpinEdit>("SpinEditScale")->isEnabled());
    EXPECT_FALSE(f.Ctl<TSpinEdit>("SpinEditWidth")->isEnabled()) << "children keep the state they had";
    EXPECT_TRUE(f.Ctl<TBitmapButton>("BtnOpen")->isEnabled());
}

TEST(MainWindowNavigation, DraggingShowsKeyPicturesAndLettingGoThePictureAtTheThumb) {
    FakeVideoWindow w;
    w.form->Window().show();
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    const TTrackBar* bar = f.Window().findChild<TTrackBar*>(QStringLiteral("TrackBarPlay"));
    const int target = bar->XToPosition(bar->PositionToX(300)); // about 1.2 s: picture 30
    const int picture = (target * 2000000 / 500 + 39999) / 40000;
    ASSERT_NE(picture % 12, 0) << "between key pictures";
    // While the mouse holds the thumb: the key picture after the place; once let go: the picture there.
    int whileHeld = -1;
    apptest::DragThumb(f.Ctl<TTrackBar>("TrackBarPlay"), 300, [&] { whileHeld = w.Shown(); });
    w.Settle();
    EXPECT_EQ(whileHeld, (picture / 12 + 1) * 12);
    EXPECT_EQ(w.Shown(), picture);
    EXPECT_EQ(f.Shell().State.CurrentPts, picture * 40000);
    EXPECT_EQ(bar->Position(), picture * 10);
}

TEST(MainWindowNavigation, LettingGoOnTheSnappedThumbShowsThePictureThere) {
    FakeVideoWindow w;
    w.form->Window().show();
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    TTrackBar* bar = f.Ctl<TTrackBar>("TrackBarPlay");
    // Held at about 1.2 s, the thumb snaps to key picture 36; the mouse then moves onto the snapped
    // thumb (no change of position) and lets go there.
    apptest::MouseOnBar(bar, QEvent::MouseButtonPress, bar->PositionToX(0), Qt::LeftButton);
    apptest::MouseOnBar(bar, QEvent::MouseMove, bar->PositionToX(300), Qt::LeftButton);
    ASSERT_EQ(w.Shown(), 36);
    const int snapped = bar->Position();
    int x = bar->PositionToX(snapped) - 2;
    while (x < bar->width() && bar->XToPosition(x) != snapped)
        ++x;
    ASSERT_EQ(bar->XToPosition(x), snapped) << "a pixel on the snapped thumb";
    apptest::MouseOnBar(bar, QEvent::MouseMove, x, Qt::LeftButton);
    apptest::MouseOnBar(bar, QEvent::MouseButtonRelease, x, Qt::NoButton);
    w.Settle();
    EXPECT_EQ(w.Shown(), 36);
    EXPECT_EQ(bar->Position(), snapped);
}

TEST(MainWindowNavigation, AWindowOpenedWhileTheThumbIsHeldEndsTheDrag) {
    FakeVideoWindow w;
    w.form->Window().show();
    w.form->Window().activateWindow();
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    f.Ctl<TTrackBar>("TrackBarPlay")->SetPosition(300);
    w.Settle();
    ASSERT_EQ(w.Shown(), 30);
    // The button goes down on the thumb, then a modal window takes the mouse: the release never
    // reaches the track bar.
    apptest::MouseOnBar(f.Ctl<TTrackBar>("TrackBarPlay"), QEvent::MouseButtonPress,
                        f.Ctl<TTrackBar>("TrackBarPlay")->PositionToX(300), Qt::LeftButton);
    {
        QWidget box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        box.activateWindow();
        QApplication::processEvents();
    }
    w.form->Window().activateWindow();
    f.Ctl<TTrackBar>("TrackBarPlay")->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(f.Ctl<TTrackBar>("TrackBarPlay")->Dragging());
    // Page Down afterwards shows the picture at the new place, not a key picture near it.
    w.Key(Qt::Key_PageDown);
    w.Settle();
    const int target = 300 + f.Ctl<TTrackBar>("TrackBarPlay")->pageStep();
    const int picture = (target * 2000000 / 500 + 39999) / 40000;
    ASSERT_NE(picture % 12, 0) << "between key pictures";
    EXPECT_EQ(w.Shown(), picture);
    EXPECT_EQ(f.Ctl<TTrackBar>("TrackBarPlay")->Position(), picture * 10);
}

namespace {

TSpinEdit* Field(TFrmClipmintTestAccess& f, const char* name) {
    return f.Window().findChild<TSpinEdit*>(QString::fromLatin1(name));
}

} // namespace

TEST(MainWindowOptions, ASizePercentIsTypedKeyByKeyAndRaisedOnlyWhenTheFieldIsLeft) {
    FakeVideoWindow w;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, 640, 360);
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    TSpinEdit* scale = Field(f, "SpinEditScale");
    TSpinEdit* width = Field(f, "SpinEditWidth");
    TSpinEdit* height = Field(f, "SpinEditHeight");
    // 1 and 10 would be below 10 pixels or close to it: what is typed stays as typed.
    EXPECT_EQ(TypeInto(scale, "100"), (std::vector<QString>{"1", "10", "100"}));
    EXPECT_EQ(width->IntValue(), 640);
    EXPECT_EQ(height->IntValue(), 360);
    LoseFocus(scale);
    EXPECT_EQ(scale->Text(), "100");
    // A percentage that is too small is raised when the field is left; the size follows it at once.
    EXPECT_EQ(TypeInto(scale, "1"), (std::vector<QString>{"1"}));
    EXPECT_EQ(width->IntValue(), 12);
    LoseFocus(scale);
    EXPECT_EQ(scale->Text(), "2");
    EXPECT_EQ(width->IntValue(), 12);
    EXPECT_EQ(height->IntValue(), 7);
    // A cleared field stays blank while the user is in it, and takes the raised minimum when left.
    TypeInto(scale, "50");
    ClearWithBackspace(scale);
    EXPECT_EQ(scale->Text(), "");
    LoseFocus(scale);
    EXPECT_EQ(scale->Text(), "2");
    // Stepping with the arrow keys is no typing: the rule corrects at once.
    TypeInto(scale, "6");
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(scale, &down);
    EXPECT_EQ(scale->Text(), "2");
}

TEST(MainWindowOptions, ABlankWidthOrHeightCountsAsTheMinimumAndShowsIt) {
    FakeVideoWindow w;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, 640, 360);
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    f.Window().findChild<TCheckBox*>(QStringLiteral("CheckBoxCustom"))->SetChecked(true);
    for (const char* name : {"SpinEditWidth", "SpinEditHeight"}) {
        SCOPED_TRACE(name);
        TSpinEdit* edit = Field(f, name);
        ClearWithBackspace(edit);
        EXPECT_EQ(edit->Text(), "");
        EXPECT_EQ(edit->IntValue(), 10);
        LoseFocus(edit);
        EXPECT_EQ(edit->Text(), "10");
    }
}

// A window that goes while shown, with the focus in a field being typed in, lets the field be left (its
// rule runs on the program, still there) before any of its parts go.
TEST(MainWindowOptions, AWindowGoingWithAFieldBeingTypedInLeavesItFirst) {
    FakeVideoWindow w;
    w.dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, 640, 360);
    w.Open();
    QWidget& window = w.form->Window();
    window.show();
    window.activateWindow();
    TSpinEdit* scale = Field(*w.form, "SpinEditScale");
    scale->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), scale);
    TypeInto(scale, "50");
    ClearWithBackspace(scale);
    ASSERT_EQ(scale->Text(), "");
    w.form.reset();
}

// Retyping the percentage passes through smaller ones (5 on the way to 50), whose limits cut the
// custom window for a moment; the window comes back whole with the final value, stretched or cropped.
TEST(MainWindowOptions, ACustomWindowSurvivesRetypingThePercentage) {
    const std::pair<const char*, QString> fields[] = {
        {"SpinEditWidth", "300"}, {"SpinEditHeight", "200"}, {"SpinEditX", "100"}, {"SpinEditY", "50"}};
    for (const bool stretch : {true, false}) {
        SCOPED_TRACE(stretch ? "stretched" : "cropped");
        FakeVideoWindow w;
        w.OpenSized(1280, 720);
        TFrmClipmintTestAccess& f = *w.form;
        TSpinEdit* scale = Field(f, "SpinEditScale");
        TypeAndLeave(scale, "50");
        f.Ctl<TCheckBox>("CheckBoxCustom")->SetChecked(true);
        f.Ctl<TCheckBox>("CheckBoxStretch")->SetChecked(stretch);
        // Stretched, the offsets are off: width and height only.
        const std::span<const std::pair<const char*, QString>> window(fields, stretch ? 2 : 4);
        for (const auto& [name, value] : window)
            TypeAndLeave(Field(f, name), value);
        EXPECT_EQ(TypeInto(scale, "50"), (std::vector<QString>{"5", "50"}));
        LoseFocus(scale);
        for (const auto& [name, value] : window)
            EXPECT_EQ(Field(f, name)->Text(), value) << name;
        // Left at 5 % the window is cut to the picture; it comes back when the percentage allows it.
        TypeAndLeave(scale, "5");
        EXPECT_EQ(Field(f, "SpinEditWidth")->Text(), "64");
        EXPECT_EQ(Field(f, "SpinEditHeight")->Text(), "36");
        TypeAndLeave(scale, "50");
        for (const auto& [name, value] : window)
            EXPECT_EQ(Field(f, name)->Text(), value) << name;
    }
}

// A scaled side below 10 lowers the size fields' minimum with their maximum; the minimum of 10 is back
// as soon as the maximum allows it.
TEST(MainWindowOptions, ASizeMinimumLoweredByATinyScaleComesBack) {
    FakeVideoWindow w;
    w.OpenSized(640, 360);
    TFrmClipmintTestAccess& f = *w.form;
    TSpinEdit* scale = Field(f, "SpinEditScale");
    TypeAndLeave(scale, "1");
    ASSERT_EQ(scale->Text(), "2");
    ASSERT_EQ(Field(f, "SpinEditHeight")->Text(), "7");
    TypeAndLeave(scale, "20");
    f.Ctl<TCheckBox>("CheckBoxCustom")->SetChecked(true);
    for (const char* name : {"SpinEditWidth", "SpinEditHeight"}) {
        SCOPED_TRACE(name);
        TSpinEdit* edit = Field(f, name);
        ClearWithBackspace(edit);
        LoseFocus(edit);
        EXPECT_EQ(edit->Text(), "10");
        EXPECT_EQ(edit->Min(), 10);
    }
}

// Repeats of a held key (or quick clicks, or wheel steps) on a video with long gaps between key frames:
// each shows a key frame near the thumb at once, and only the place where the thumb comes to rest is
// decoded exactly, once. Here the repeats come in a burst, as they queue while the window is busy.
TEST(MainWindowNavigation, HeldKeysClicksAndWheelStepsLeaveOneExactSeekWhereTheyStop) {
    struct Case {
        const char* name;
        // Moves the thumb on by one step; returns the position it is to come to rest at.
        std::function<int(TTrackBar*, int step)> move;
        int steps;
    };
    const Case cases[] = {
        {"held Page Down",
         [](TTrackBar* bar, int step) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), step > 0);
             QApplication::sendEvent(bar, &press);
             return bar->Position();
         },
         20},
        {"clicks",
         [](TTrackBar* bar, int step) {
             const int x = bar->PositionToX(40 + 7 * step);
             apptest::MouseOnBar(bar, QEvent::MouseButtonPress, x, Qt::LeftButton);
             apptest::MouseOnBar(bar, QEvent::MouseButtonRelease, x, Qt::NoButton);
             return bar->XToPosition(x);
         },
         6},
        {"wheel",
         [](TTrackBar* bar, int) {
             const QPointF at(bar->width() / 2, bar->height() / 2);
             QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(bar, &wheel);
             return bar->Position();
         },
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeVideoWindow w;
        // 20 s, 40 ms a picture and a track position; a key picture every 10 s.
        w.dec->pictures = testsupport::FakeVideoDecoder::Even(500, 40000, 250, 64, 48);
        w.dec->duration = 20000000;
        w.form->Window().show();
        w.Open();
        TTrackBar* bar = w.form->Ctl<TTrackBar>("TrackBarPlay");
        w.dec->decodes = 0;
        int rest = 0;
        for (int step = 0; step < c.steps; ++step)
            rest = c.move(bar, step);
        ASSERT_GT(rest, 30);
        EXPECT_LE(w.dec->decodes, c.steps) << "one picture a step: a key picture near the thumb";
        EXPECT_NE(w.Shown(), rest);
        w.Settle();
        EXPECT_EQ(w.Shown(), rest);
        EXPECT_EQ(bar->Position(), rest);
        EXPECT_LE(w.dec->decodes, c.steps + rest + 2) << "one exact seek, from key picture 0";
    }
}

// A step or a mark while the thumb settles first lets it settle: they start from the picture at the
// thumb.
TEST(MainWindowNavigation, AStepOrAMarkWhileTheThumbSettlesStartsFromThePictureThere) {
    FakeVideoWindow w;
    w.form->Window().show();
    w.Open();
    TFrmClipmintTestAccess& f = *w.form;
    f.Ctl<TTrackBar>("TrackBarPlay")->SetPosition(300); // picture 30, between key pictures 24 and 36
    ASSERT_EQ(w.Shown(), 36) << "a key picture near the thumb at once";
    f.Ctl<TBitmapButton>("BtnSetStart")->Click();
    EXPECT_EQ(f.Shell().State.ClipStart, 30 * 40000);
    EXPECT_EQ(w.Shown(), 30);
    f.Ctl<TTrackBar>("TrackBarPlay")->SetPosition(100); // picture 10
    f.Ctl<TBitmapButton>("BtnNextFrame")->Click();
    EXPECT_EQ(w.Shown(), 11);
    EXPECT_FALSE(f.Window().TrackBarSettling());
}
