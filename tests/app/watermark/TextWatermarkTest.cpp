// The text-watermark editor driven through its controls: the first design, rendering with and
// without background, the design file (kept, restored, its folder made; one that cannot be read is
// told, one that cannot be written keeps the editor open), the toolbar on several selected objects,
// the keys, and the screenshot.
#include "tests/app/watermark/WatermarkTestSupport.h"
#include "tests/support/TextDesigns.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

using namespace clipmint;
using wmtest::AddText;
using wmtest::Fixture;

namespace {

// Sends a key press with no modifiers through sendEvent, so the widget handles it before Key
// returns. No key release follows.
void Key(QWidget& w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Visits every pixel row by row and adds one wherever pred holds, since the bool adds as 0 or 1. A
// bitmap of zero width or height gives 0. The tests use it to count opaque, white or dark pixels
// of a rendered target.
int Count(const TImageBitmap& b, const std::function<bool(int x, int y)>& pred) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            n += pred(x, y);
    return n;
}

// Keeps a design of an empty 50 x 20 background in the file; the file's bytes.
std::string KeepSmallDesign(const std::string& file) {
    // The design has a background layer and no text objects, so the file holds a small, valid
    // design that a refused OK must leave byte for byte.
    TVectorDesign previous;
    previous.Layer.Allocate(50, 20, TIEPixelFormat::ie24RGB);
    SaveVectorDesignFile(file, previous);
    // Reads the bytes back after saving, so callers compare the file after a refused click with
    // exactly what was written.
    return testsupport::ReadFile(file);
}

// Clicks OK on a design the design file cannot keep: one box tells the reason, and the editor stays open.
void ExpectOkTellsWhy(const wmtest::Editor& e, const wmtest::Dialogs& dialogs, const char* reason) {
    // The size check counts every box the fixture has recorded, so it holds only when no box was
    // shown earlier in the test.
    e.BtnOk->Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The whole text must match, with the reason at %1 and a full stop after it. For example, the
    // reason "it is damaged" gives "The design cannot be saved: it is damaged."
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("The design cannot be saved: %1.").arg(reason));
    EXPECT_TRUE(e.form.isVisible()) << "the editor stays open";
}

// The user id the helpers switch to, and the owner given to the test files, when the test runs as
// root.
constexpr uid_t kNobody = 65534;

// Runs fn as the user nobody when the test runs as root, to whom no folder is read-only.
void AsOrdinaryUser(const std::function<void()>& fn) {
    // Only the effective user id changes, and a root process may set it back to 0 later. A run
    // that is not root calls fn unchanged.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(kNobody), 0);
    }
    fn();
    if (root) {
        // Going back to root right after fn means only the wrapped click runs as nobody. The steps
        // that follow, including the permission reset in unblock, run as root again.
        ASSERT_EQ(::seteuid(0), 0);
    }
}

// Runs fn while no file may grow beyond limit bytes, which a writer meets as a full disk.
void WithFileSizeLimit(rlim_t limit, const std::function<void()>& fn) {
    // The current limits are kept so both can be set back once fn returns.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring it turns
    // the oversized write into a failed write with EFBIG, which the editor must then report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = old;
    // Only the soft limit is lowered and the hard limit stays, which is what lets the old soft
    // limit be restored afterwards. With 1000, no file can grow beyond 1000 bytes.
    low.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    fn();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The signal handler is restored after the size limit, so an over-limit write cannot end the
    // process in between.
    std::signal(SIGXFSZ, oldHandler);
}

// A way the design file cannot be written: block() makes it so and names the file that must keep its
// bytes, whileBlocked runs a click meanwhile (as whoever, or under whatever limit, it takes), unblock()
// takes the cause away; the error box gives the reason.
struct TBlockedSave {
    // Label shown by SCOPED_TRACE for this case.
    const char* name;
    // Text that the error box must contain; it is matched as a part of the message, not the whole.
    std::string reason;
    // Sets up the block and returns the path whose bytes must stay unchanged. This is the Temp
    // file itself for the first case and the design file for the others.
    std::function<std::string()> block;
    // Wraps only the OK click, for example to run it as nobody or under a file size limit.
    std::function<void(const std::function<void()>&)> whileBlocked;
    // Called from inside the open editor, before the second OK, so that OK can succeed.
    std::function<void()> unblock;
};

} // namespace

TEST_F(Fixture, FirstDesignHasTheGifSizeTransparentWhiteWithABlackFont) {
    driveEditor = [&](wmtest::Editor& e) {
        // Layer 0 is the background. 320 x 180 is within 500 on both sides, so a new design keeps
        // it as given.
        const TImageLayer& base = e.VectorView1->LayerAt(0);
        EXPECT_EQ(base.Width(), 320);
        EXPECT_EQ(base.Height(), 180);
        // The design's transparency and the transparency box agree. At 0 the white background
        // renders fully transparent, as a later test checks at alpha 0.
        EXPECT_EQ(base.Transparency, 0);
        EXPECT_EQ(base.Bitmap.Pixel(5, 5), (TBGR{255, 255, 255}));
        EXPECT_EQ(e.SpinEditTran->IntValue(), 0);
        EXPECT_EQ(e.ColorComboBoxFont->Selected(), QColor(Qt::black));
        // Compared with the family QFont resolves rather than the literal name, so a system
        // without Tahoma passes with its substitute.
        EXPECT_EQ(e.FontComboBoxName->FontName(), QFont(QStringLiteral("Tahoma")).family());
        EXPECT_EQ(e.SpinEditFontSize->IntValue(), 8);
        e.BtnCancel->Click();
    };
    TImageBitmap target;
    // Cancel makes EditText return false and leaves target untouched.
    EXPECT_FALSE(EditText(target));
    EXPECT_EQ(editorRuns, 1);
    EXPECT_FALSE(std::filesystem::exists(DesignFile())) << "Cancel writes nothing";
}

TEST_F(Fixture, OkWithNoTextAndNoBackgroundRendersNothingAndKeepsTheDesignFile) {
    // Arbitrary bytes that are not a design show that an OK with nothing to render leaves the file
    // alone instead of rewriting it.
    std::ofstream(DesignFile(), std::ios::binary) << "previous design";
    driveEditor = [&](wmtest::Editor& e) { e.BtnOk->Click(); };
    // A 4 x 4 target that is still 4 wide afterwards proves nothing was rendered into it; a render
    // would be 320 wide.
    TImageBitmap target = wmtest::Stripes(4, 4);
    EXPECT_FALSE(EditText(target));
    EXPECT_EQ(target.Width(), 4);
    EXPECT_EQ(testsupport::ReadFile(DesignFile()), "previous design");
}

TEST_F(Fixture, TextAloneOnFullTransparency) {
    driveEditor = [&](wmtest::Editor& e) {
        // The size is set before the text is added, so the new text takes it.
        e.SpinEditFontSize->SetValue(30);
        const int h = AddText(e, {20, 20}, QStringLiteral("WWW"));
        // Points become pixels at 96 per inch: 30 x 96 / 72 = 40.
        EXPECT_EQ(e.VectorView1->Object(h).Font.Height, 40) << "30 pt at 96 pixels per inch";
        e.BtnOk->Click();
    };
    TImageBitmap target;
    ASSERT_TRUE(EditText(target));
    ASSERT_EQ(target.Width(), 320);
    ASSERT_TRUE(target.HasAlphaChannel());
    // A corner far from the text at (20, 20) stays fully transparent, because the background's
    // transparency is 0.
    EXPECT_EQ(target.Alpha(300, 170), 0);
    const int solid = Count(target, [&](int x, int y) { return target.Alpha(x, y) == 255; });
    EXPECT_GT(solid, 100);
    // TBGR{} is all zeros, so any opaque pixel that is not black counts here and fails the check.
    EXPECT_EQ(Count(target,
                    [&](int x, int y) { return target.Alpha(x, y) == 255 && target.Pixel(x, y) != TBGR{}; }),
              0)
        << "the text is black and opaque";
    // OK keeps the design file as well as rendering.
    EXPECT_TRUE(std::filesystem::exists(DesignFile()));
}

TEST_F(Fixture, TextOfTheBackColourStaysOpaque) {
    driveEditor = [&](wmtest::Editor& e) {
        e.SpinEditFontSize->SetValue(30);
        e.ColorComboBoxFont->SetSelected(Qt::white); // the back colour
        AddText(e, {20, 20}, QStringLiteral("WWW"));
        e.BtnOk->Click();
    };
    TImageBitmap target;
    ASSERT_TRUE(EditText(target));
    // If transparency came from matching the back colour after the text was painted, white text
    // would vanish with the white background. More than 100 opaque white pixels show the text
    // survives.
    EXPECT_GT(Count(target,
                    [&](int x, int y) {
                        return target.Alpha(x, y) == 255 && target.Pixel(x, y) == TBGR{255, 255, 255};
                    }),
              100)
        << "the text is painted after the alpha step";
}

TEST_F(Fixture, FullOpacityOnRedGivesAnOpaqueRedBoxUnderTheText) {
    // The stubbed colour dialog answers red, which the click on the colour panel takes as the
    // background colour.
    dialogs.color = QColor(255, 0, 0);
    driveEditor = [&](wmtest::Editor& e) {
        e.PanelColor->OnClick();
        // A transparency of 255 makes the background fully opaque, as the alpha count below
        // confirms.
        e.SpinEditTran->SetValue(255);
        e.SpinEditWidth->SetValue(200);
        e.SpinEditHeight->SetValue(60);
        AddText(e, {10, 10}, QStringLiteral("Hi"));
        e.BtnOk->Click();
    };
    TImageBitmap target;
    ASSERT_TRUE(EditText(target));
    ASSERT_EQ(target.Width(), 200);
    ASSERT_EQ(target.Height(), 60);
    EXPECT_EQ(Count(target, [&](int x, int y) { return target.Alpha(x, y) != 255; }), 0);
    // Red {255, 0, 0} reads as {0, 0, 255} here, with blue first. The point (190, 50) lies in the
    // bottom right, away from the short "Hi" at (10, 10).
    EXPECT_EQ(target.Pixel(190, 50), (TBGR{0, 0, 255}));
    // The background's red channel is 255, so a red value below 100 can only come from the dark
    // text.
    EXPECT_GT(Count(target, [&](int x, int y) { return target.Pixel(x, y).r < 100; }), 10) << "the dark text";
}

// An emptied size box counts as its design value (100 wide, 50 high) and stays empty when left.
TEST_F(Fixture, EmptySizeBoxesCountAsTheirDesignValuesAndStayEmptyWhenLeft) {
    driveEditor = [&](wmtest::Editor& e) {
        e.SpinEditWidth->SetValue(200);
        e.SpinEditHeight->SetValue(60);
        // Each box is emptied and then loses focus, the moment a spin box would normally put a
        // number back.
        for (TSpinEdit* box : {e.SpinEditWidth, e.SpinEditHeight}) {
            box->SetText(QString());
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
            EXPECT_EQ(box->Text().toStdString(), "") << box->objectName().toStdString();
        }
        // The background becomes 100 x 50, although the boxes last held 200 x 60, because each
        // empty box counts as its design value.
        EXPECT_EQ(e.VectorView1->LayerAt(0).Width(), 100);
        EXPECT_EQ(e.VectorView1->LayerAt(0).Height(), 50);
        e.BtnCancel->Click();
    };
    TImageBitmap target;
    EXPECT_FALSE(EditText(target));
}

TEST_F(Fixture, DesignSavedAt320x180ReopensAtThatSizeWithItsTexts) {
    driveEditor = [&](wmtest::Editor& e) {
        const int h = AddText(e, {30, 40}, QStringLiteral("kept"));
        // The angle is set in degrees; the object keeps it in tenths, so 30 comes back as 300.
        e.VectorView1->SetObjectTextAngle(h, 30);
        e.VectorView1->SetObjectShadow(h, true);
        e.BtnOk->Click();
    };
    TImageBitmap target;
    // This first OK writes the design file that the second run opens.
    ASSERT_TRUE(EditText(target));
    driveEditor = [&](wmtest::Editor& e) {
        EXPECT_EQ(e.VectorView1->LayerAt(0).Width(), 320);
        EXPECT_EQ(e.VectorView1->LayerAt(0).Height(), 180);
        ASSERT_EQ(e.VectorView1->ObjectsCount(), 1);
        // With one object, handle index 0 is the saved text.
        const TVectorObject& o = e.VectorView1->Object(e.VectorView1->ObjectHandle(0));
        EXPECT_EQ(o.Text, "kept");
        EXPECT_EQ(o.Left, 30);
        EXPECT_EQ(o.AngleTenths, 300);
        EXPECT_TRUE(o.Shadow);
        // The last object comes selected, and the toolbar shows it.
        EXPECT_EQ(e.VectorView1->SelectedObjectsCount(), 1);
        EXPECT_EQ(e.SpinEditAngle->IntValue(), 30);
        EXPECT_TRUE(e.CheckBoxShadow->Checked());
        e.BtnCancel->Click();
    };
    // Opened for a 640 x 360 GIF, the stored design still comes back at 320 x 180 instead of 500 x
    // 281, so a stored design wins over the GIF's size.
    EXPECT_FALSE(EditText(target, 640, 360));
}

TEST_F(Fixture, NewDesignIsTheGifSizeBroughtWithin500KeepingItsAspect) {
    // The longer side is brought to 500 and the other side scaled by the same factor. For example,
    // 640 x 360 becomes 500 x 281.25, shown as 281, and 200 x 900 becomes 111.1 x 500, shown as
    // 111. A GIF already within 500, such as 500 x 20, is kept.
    const struct {
        int gifW, gifH, w, h;
    } cases[] = {{640, 360, 500, 281},
                 {1280, 720, 500, 281},
                 {200, 900, 111, 500},
                 {4800, 4800, 500, 500},
                 {500, 20, 500, 20}};
    // Each case cancels, so no design file is written and the next case opens a new design again.
    for (const auto& c : cases) {
        driveEditor = [&](wmtest::Editor& e) {
            EXPECT_EQ(e.VectorView1->LayerAt(0).Width(), c.w) << c.gifW << "x" << c.gifH;
            EXPECT_EQ(e.VectorView1->LayerAt(0).Height(), c.h) << c.gifW << "x" << c.gifH;
            EXPECT_EQ(e.SpinEditWidth->IntValue(), c.w);
            e.BtnCancel->Click();
        };
        TImageBitmap target;
        // The result is ignored, since Cancel always returns false.
        EditText(target, c.gifW, c.gifH);
    }
    // Through the watermark dialog of a 1280 x 720 GIF the text keeps its proportions.
    driveEditor = [&](wmtest::Editor& e) {
        AddText(e, {10, 10}, QStringLiteral("wide"));
        e.BtnOk->Click();
    };
    // The dialog's text button runs the editor script above, and its OK takes the rendered text as
    // the watermark.
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnText->Click();
        d.BtnOk->Click();
    };
    TImageBitmap wm;
    int x = 0, y = 0;
    // The watermark comes back at the design's 500 x 281 and is not scaled up to 1280 x 720.
    ASSERT_TRUE(Edit(wm, x, y, {true, 100, 1280, 720, 0, 0}));
    EXPECT_EQ(wm.Width(), 500);
    EXPECT_EQ(wm.Height(), 281);
}

TEST_F(Fixture, StoredDesignOver500ShowsAtMost500InTheBoxes) {
    // A design kept by an earlier version at the GIF's own size.
    TVectorDesign stored;
    // The stored background is wider than the 500 a new design would get.
    stored.Layer.Allocate(640, 360, TIEPixelFormat::ie24RGB);
    stored.Transparency = 0;
    TVectorObject far;
    far.Text = "far right";
    // Left 600 lies beyond 500, so the background must stay 640 wide to keep this text on it.
    far.Left = 600;
    stored.Objects = {far};
    SaveVectorDesignFile(DesignFile(), stored);
    driveEditor = [&](wmtest::Editor& e) {
        EXPECT_EQ(e.VectorView1->LayerAt(0).Width(), 640);
        // Only the width box stops at 500; the layer itself stays 640 and the height shows 360 as
        // stored.
        EXPECT_EQ(e.SpinEditWidth->IntValue(), 500);
        EXPECT_EQ(e.SpinEditHeight->IntValue(), 360);
        e.BtnOk->Click();
    };
    // The watermark dialog brings the rendered picture to 500 x 360.
    TImageBitmap wm;
    int x = 0, y = 0;
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnText->Click();
        // The dialog's view holds two layers, and its watermark source is the full 640-wide render
        // before it is brought down.
        ASSERT_EQ(d.VectWM->LayerCount(), 2);
        EXPECT_EQ(d.WatermarkSource().Width(), 640);
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y, {true, 100, 640, 360, 0, 0}));
    EXPECT_EQ(wm.Width(), 500);
    EXPECT_EQ(wm.Height(), 360);
}

TEST_F(Fixture, LargestDesignTheEditorMakesReopens) {
    // A GIF of 4800 x 4800 (1080p at 400 %), the longest text the in-place editor takes, in 3-byte
    // characters, in the largest font, turned and shadowed, and more texts. The boxes are left alone: a
    // change would size the background anew. (The most such texts a design file takes, and one more
    // refused, are shown by the design file's own tests, which take the editor's largest as named here.)
    std::string longest;
    driveEditor = [&](wmtest::Editor& e) {
        TVectorView& v = *e.VectorView1;
        // Both size boxes stop at the editor's largest background side.
        EXPECT_EQ(e.SpinEditWidth->Max(), kMaxEditedBackgroundSide);
        EXPECT_EQ(e.SpinEditHeight->Max(), kMaxEditedBackgroundSide);
        e.SpinEditFontSize->SetValue(e.SpinEditFontSize->Max());
        e.SpinEditAngle->SetValue(45);
        e.CheckBoxShadow->SetChecked(true);
        const int h = AddText(e, {10, 10}, QString(20000, QChar(0x20AC)));
        // The stored text is kept to compare with what the reopened design holds.
        longest = v.Object(h).Text;
        EXPECT_EQ(QString::fromStdString(longest).size(), kMaxEditedTextChars);
        EXPECT_EQ(v.Object(h).Font.Height, kMaxEditedFontHeight);
        EXPECT_TRUE(v.Object(h).Shadow);
        // The copy keeps the large font, the angle and the shadow but has a single letter. Copies
        // fill the design up to 20 objects.
        TVectorObject small = v.Object(h);
        small.Text = "t";
        while (v.ObjectsCount() < 20)
            v.AddObject(small);
        e.BtnOk->Click();
    };
    TImageBitmap target;
    // The 4800 x 4800 GIF brings the new background to 500 x 500, so the render is 500 wide.
    ASSERT_TRUE(EditText(target, 4800, 4800));
    EXPECT_EQ(target.Width(), 500);
    driveEditor = [&](wmtest::Editor& e) {
        TVectorView& v = *e.VectorView1;
        EXPECT_EQ(v.LayerAt(0).Width(), 500);
        EXPECT_EQ(v.LayerAt(0).Height(), 500);
        ASSERT_EQ(v.ObjectsCount(), 20) << "the design reopened";
        EXPECT_EQ(v.Object(v.ObjectHandle(0)).Text, longest);
        e.BtnCancel->Click();
    };
    // Reopening for a 320 x 180 GIF still shows the stored 500 x 500 background with all 20 texts.
    EXPECT_FALSE(EditText(target, 320, 180));
}

TEST_F(Fixture, OkOnADesignBeyondTheTextWorkLimitTellsWhyAndKeepsTheEditorOpenOnIt) {
    // One more of the editor's heaviest texts than a design file takes. OK tells why and leaves the
    // editor open on the whole design, the old design file as it was; with texts removed, OK keeps and
    // renders what is left.
    const std::string before = KeepSmallDesign(DesignFile());
    // The design file holds KeepSmallDesign's 50 x 20 design, so the editor opens on that
    // background.
    driveEditor = [&](wmtest::Editor& e) {
        TVectorView& v = *e.VectorView1;
        e.SpinEditFontSize->SetValue(e.SpinEditFontSize->Max());
        e.CheckBoxShadow->SetChecked(true);
        const int h = AddText(e, {10, 10}, QString(kMaxEditedTextChars, QChar(0x20AC)));
        while (v.ObjectsCount() <= int(kHeavyDesignTexts))
            v.AddObject(v.Object(h));
        ExpectOkTellsWhy(e, dialogs,
                         "its texts over the background hold more letters, or larger ones, than a design "
                         "file holds");
        // The refusal keeps every object on the design and drops none.
        EXPECT_EQ(v.ObjectsCount(), int(kHeavyDesignTexts) + 1) << "on every text";
        testsupport::SaveScreenshot(e.form, QStringLiteral("text-watermark-refused"),
                                    CLIPMINT_SCREENSHOT_DIR);
        EXPECT_EQ(testsupport::ReadFile(DesignFile()), before);
        // Removing at index 1 again and again leaves only the first text.
        while (v.ObjectsCount() > 1)
            v.RemoveObject(v.ObjectHandle(1));
        e.BtnOk->Click();
    };
    TImageBitmap target;
    ASSERT_TRUE(EditText(target));
    // 50 is the width of the kept small design's background, which the editor opened on.
    EXPECT_EQ(target.Width(), 50);
    // The second OK succeeds without a new box, so the only box is the earlier refusal.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    TVectorDesign kept;
    ASSERT_TRUE(LoadVectorDesignFile(DesignFile(), kept));
    ASSERT_EQ(kept.Objects.size(), 1u);
    EXPECT_EQ(QString::fromStdString(kept.Objects[0].Text), QString(kMaxEditedTextChars, QChar(0x20AC)));
}

TEST_F(Fixture, OkOnALetterUnderMoreCombiningMarksThanADesignTakesTellsWhy) {
    // A letter under 4095 pasted acute accents: OK tells why the design cannot be kept and leaves the
    // editor open on it, the old design file as it was.
    const std::string before = KeepSmallDesign(DesignFile());
    driveEditor = [&](wmtest::Editor& e) {
        // One letter and kMaxEditedTextChars - 1 combining acute accents (U+0301) fill the
        // in-place editor's limit. The refusal is for the marks on one letter, not for the length.
        AddText(e, {10, 10}, QStringLiteral("a") + QString(kMaxEditedTextChars - 1, QChar(0x301)));
        ExpectOkTellsWhy(e, dialogs, "one of its texts puts more than 30 combining marks on one letter");
        EXPECT_EQ(e.VectorView1->ObjectsCount(), 1);
        e.BtnCancel->Click();
    };
    TImageBitmap target;
    EXPECT_FALSE(EditText(target));
    EXPECT_TRUE(testsupport::ReadFile(DesignFile()) == before) << "the old design file stays";
}

TEST_F(Fixture, DesignThatWouldNotReopenIsRefusedWithAMessageAndTheOldOneStays) {
    const std::string before = KeepSmallDesign(DesignFile());
    driveEditor = [&](wmtest::Editor& e) {
        const int h = AddText(e, {10, 10}, QStringLiteral("many"));
        // The loop stops one object past kMaxDesignObjects.
        while (e.VectorView1->ObjectsCount() <= int(kMaxDesignObjects))
            e.VectorView1->AddObject(e.VectorView1->Object(h));
        e.BtnOk->Click();
    };
    // A 30 x 20 striped watermark shows whether the dialog kept its own picture.
    TImageBitmap wm = wmtest::Stripes(30, 20);
    int x = 0, y = 0;
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnText->Click();
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y));
    // The refused design renders nothing, so the 30-wide stripes the dialog began with come back.
    EXPECT_EQ(wm.Width(), 30) << "the dialog keeps its watermark";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Only the count phrase is checked, not the whole text.
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("more than 1000")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(testsupport::ReadFile(DesignFile()), before);
}

TEST_F(Fixture, TextsLeftEmptyAreDroppedAndOkWithoutVisibleTextKeepsTheWatermark) {
    std::ofstream(DesignFile(), std::ios::binary) << "previous design";
    driveEditor = [&](wmtest::Editor& e) {
        TVectorView& v = *e.VectorView1;
        // Placed, open for typing, and left by a click elsewhere.
        e.BtnAdd->Click();
        // Clicking the design after Add places a new text and opens it for typing, which
        // EditingObject >= 0 shows.
        wmtest::ClickDesign(v, {20, 20});
        ASSERT_GE(v.EditingObject(), 0);
        // A click elsewhere with nothing typed ends the typing and drops the empty text.
        wmtest::ClickDesign(v, {250, 150});
        EXPECT_EQ(v.ObjectsCount(), 0);
        // Blanks only, and a text emptied again.
        AddText(e, {20, 60}, QStringLiteral("   "));
        // A text of blanks only counts as empty and is not kept.
        EXPECT_EQ(v.ObjectsCount(), 0);
        const int h = AddText(e, {20, 100}, QStringLiteral("gone"));
        ASSERT_EQ(v.ObjectsCount(), 1);
        v.SetEditingObject(h);
        // The in-place editor is the QLineEdit named ObjectTextEditor. Clearing it and ending the
        // editing with -1 drops the text and its selection.
        v.findChild<QLineEdit*>(QStringLiteral("ObjectTextEditor"))->clear();
        v.SetEditingObject(-1);
        EXPECT_EQ(v.ObjectsCount(), 0);
        EXPECT_EQ(v.SelectedObjectsCount(), 0);
        // OK while a new text is still empty.
        e.BtnAdd->Click();
        // OK comes while this new text is still open and empty; it is dropped and nothing is saved
        // or rendered.
        wmtest::ClickDesign(v, {20, 20});
        e.BtnOk->Click();
        EXPECT_EQ(v.ObjectsCount(), 0);
    };
    TImageBitmap wm = wmtest::Stripes(30, 20);
    int x = 0, y = 0;
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnText->Click();
        // Layer 1 of the dialog's view is the watermark, still the 30-wide stripes.
        EXPECT_EQ(d.VectWM->LayerAt(1).Width(), 30);
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y));
    EXPECT_EQ(wm.Width(), 30);
    // The alpha at a stripe pixel matches a fresh copy of the stripes, so the watermark was not
    // replaced.
    EXPECT_EQ(wm.Alpha(29, 0), wmtest::Stripes(30, 20).Alpha(29, 0));
    EXPECT_EQ(testsupport::ReadFile(DesignFile()), "previous design");
}

TEST_F(Fixture, EnterConfirmsAndEscapeCancelsWhileEnterInATextOnlyEndsIt) {
    driveEditor = [&](wmtest::Editor& e) {
        TVectorView& v = *e.VectorView1;
        e.BtnAdd->Click();
        wmtest::ClickDesign(v, {20, 20});
        auto* typing = v.findChild<QLineEdit*>(QStringLiteral("ObjectTextEditor"));
        ASSERT_NE(typing, nullptr);
        typing->setText(QStringLiteral("typed"));
        // Return inside the text only ends the typing; the form's modal result stays None.
        testsupport::PressKey(*typing, Qt::Key_Return);
        EXPECT_EQ(v.EditingObject(), -1);
        ASSERT_EQ(v.ObjectsCount(), 1);
        EXPECT_EQ(v.Object(v.ObjectHandle(0)).Text, "typed");
        EXPECT_EQ(ModalResultOf(e.form), TModalResult::None) << "the editor stays open";
        // Return in another control confirms the form with Ok.
        testsupport::PressKey(*e.SpinEditTran, Qt::Key_Return);
        EXPECT_EQ(ModalResultOf(e.form), TModalResult::Ok);
    };
    TImageBitmap target;
    ASSERT_TRUE(EditText(target));
    // The bytes kept by the first run must survive the cancelled second run.
    const std::string saved = testsupport::ReadFile(DesignFile());
    driveEditor = [&](wmtest::Editor& e) {
        AddText(e, {100, 100}, QStringLiteral("not kept"));
        // Escape on the view cancels the whole editor, and the text added in this run is not
        // saved.
        testsupport::PressKey(*e.VectorView1, Qt::Key_Escape);
        EXPECT_EQ(ModalResultOf(e.form), TModalResult::Cancel);
        EXPECT_FALSE(e.form.isVisible());
    };
    EXPECT_FALSE(EditText(target));
    EXPECT_EQ(testsupport::ReadFile(DesignFile()), saved);
}

TEST_F(Fixture, EmptyTextsOfAStoredDesignAreNothingToRender) {
    TVectorDesign stored;
    stored.Layer.Allocate(100, 50, TIEPixelFormat::ie24RGB);
    stored.Transparency = 0;
    // Two default objects have empty texts.
    stored.Objects.assign(2, TVectorObject{}); // texts of nothing, as an earlier version kept them
    SaveVectorDesignFile(DesignFile(), stored);
    driveEditor = [&](wmtest::Editor& e) { e.BtnOk->Click(); };
    TImageBitmap target = wmtest::Stripes(4, 4);
    // Only empty texts over a transparent background leave nothing to render, so EditText returns
    // false and the 4-wide target stays.
    EXPECT_FALSE(EditText(target));
    EXPECT_EQ(target.Width(), 4);
}

TEST_F(Fixture, ToolbarChangesEverySelectedObjectKeepingTheirOwnFonts) {
    driveEditor = [&](wmtest::Editor& e) {
        TVectorView& v = *e.VectorView1;
        const int a = AddText(e, {10, 10}, QStringLiteral("one"));
        e.SpinEditFontSize->SetValue(20); // nothing selected? the new object is: it takes 20 pt
        v.UnSelAllObjects();
        e.SpinEditFontSize->SetValue(14); // no selection: changes nothing now
        const int b = AddText(e, {10, 100}, QStringLiteral("two"));
        // The size set with nothing selected is taken by the next text.
        EXPECT_EQ(v.ObjectFont(b).Height, FontHeightFromPoints(14)) << "the next text takes the new size";
        v.Object(b).Font.Name = "DejaVu Serif";
        // Text b gets its own font name and colour, so the checks below can tell whether Bold
        // overwrote them.
        v.Object(b).Font.Color = 0x00FF00;
        const TObjectFont fa = v.ObjectFont(a);
        const TObjectFont fb = v.ObjectFont(b);
        v.UnSelAllObjects();
        // A click on a, then a shift-click on b, selects both texts.
        wmtest::ClickDesign(v, {12, 12});
        wmtest::ClickDesign(v, {12, 102}, Qt::ShiftModifier);
        ASSERT_EQ(v.SelectedObjectsCount(), 2);
        // The first selected, a, is not bold, so the Bold button is shown up.
        EXPECT_FALSE(e.BtnBold->Down()) << "the toolbar shows the first selected";
        // Bold goes to every selected text but changes only the bold flag. Each text keeps its own
        // name, height and colour.
        e.BtnBold->Click();
        for (auto [h, before] : {std::pair{a, fa}, std::pair{b, fb}}) {
            const TObjectFont& f = v.ObjectFont(h);
            EXPECT_TRUE(f.Bold);
            EXPECT_EQ(f.Name, before.Name);
            EXPECT_EQ(f.Height, before.Height);
            EXPECT_EQ(f.Color, before.Color);
        }
        // The shadow box also applies to every selected text.
        e.CheckBoxShadow->SetChecked(true);
        EXPECT_TRUE(v.ObjectShadow(a));
        EXPECT_TRUE(v.ObjectShadow(b));
        e.BtnCancel->Click();
    };
    TImageBitmap target;
    EditText(target);
}

TEST_F(Fixture, DeleteRemovesEverySelectedAndArrowsMoveThemByOnePixel) {
    driveEditor = [&](wmtest::Editor& e) {
        TVectorView& v = *e.VectorView1;
        for (int i = 0; i < 4; ++i)
            AddText(e, {10.0 + 60 * i, 10}, QStringLiteral("t%1").arg(i));
        v.UnSelAllObjects();
        // The first three are selected; the fourth stays unselected as a control.
        for (int i = 0; i < 3; ++i)
            v.AddSelectObject(v.ObjectHandle(i));
        const int left0 = v.Object(v.ObjectHandle(0)).Left;
        Key(v, Qt::Key_Right);
        // Up lowers Top by one pixel, from 10 to 9, on every selected text.
        Key(v, Qt::Key_Up);
        EXPECT_EQ(v.Object(v.ObjectHandle(0)).Left, left0 + 1);
        EXPECT_EQ(v.Object(v.ObjectHandle(2)).Top, 9);
        EXPECT_EQ(v.Object(v.ObjectHandle(3)).Top, 10) << "not selected";
        // Delete removes all three selected texts, leaving only t3.
        Key(v, Qt::Key_Delete);
        EXPECT_EQ(v.ObjectsCount(), 1);
        EXPECT_EQ(v.Object(v.ObjectHandle(0)).Text, "t3");
        e.BtnCancel->Click();
    };
    TImageBitmap target;
    EditText(target);
}

TEST_F(Fixture, MissingTempFolderIsMadeWhenTheDesignIsSaved) {
    // The design file lives in the Temp folder, so OK must create the folder before writing.
    std::filesystem::remove(dir.path() / "Temp");
    driveEditor = [&](wmtest::Editor& e) {
        AddText(e, {5, 5}, QStringLiteral("x"));
        e.BtnOk->Click();
    };
    TImageBitmap target;
    ASSERT_TRUE(EditText(target));
    EXPECT_TRUE(std::filesystem::exists(DesignFile()));
}

TEST_F(Fixture, DesignThatCannotBeWrittenShowsTheErrorAndKeepsTheDialogsWatermark) {
    std::filesystem::remove(dir.path() / "Temp");
    // A plain file named Temp stops the folder from being made.
    std::ofstream(dir.file("Temp")) << "a file where the folder should be";
    driveEditor = [&](wmtest::Editor& e) {
        AddText(e, {5, 5}, QStringLiteral("x"));
        e.BtnOk->Click();
    };
    TImageBitmap wm = wmtest::Stripes(30, 20);
    int x = 0, y = 0;
    driveDialog = [&](wmtest::Dialog& d) {
        d.BtnText->Click();
        EXPECT_EQ(d.VectWM->LayerAt(1).Width(), 30);
        // The dialog's view and its source still hold the 30-wide stripes after the failed save.
        EXPECT_EQ(d.WatermarkSource().Width(), 30);
        d.BtnOk->Click();
    };
    ASSERT_TRUE(Edit(wm, x, y));
    EXPECT_EQ(wm.Width(), 30);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // A write failure is an Error box, unlike the Warning for a file that cannot be read.
    EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
}

TEST_F(Fixture, OkWhenTheDesignFileCannotBeWrittenShowsWhyAndKeepsTheEditorOpenOnTheDesign) {
    // The name Temp taken by a file, a read-only Temp folder, a full disk. OK shows the system's reason
    // and leaves the editor open on the typed text, the old file as it was; Cancel then leaves it so too.
    // With the cause gone, OK keeps the design and renders it.
    const std::string temp = dir.file("Temp");
    const std::string design = DesignFile();
    // Each case blocks the save in a different way, checks the refusal twice (once ending in
    // Cancel, once ending in a successful OK after unblock) and then loads the kept design.
    const TBlockedSave cases[] = {
        {"Temp is a file", "Cannot create folder \"" + temp + "\". " + std::strerror(ENOTDIR),
         [&] {
             // Removing Temp first makes room for the blocking file.
             std::filesystem::remove(temp);
             std::ofstream(temp) << "a file where the folder should be";
             // Here the file that must keep its bytes is the blocking Temp file itself.
             return temp;
         },
         [](const std::function<void()>& click) { click(); }, [&] { std::filesystem::remove(temp); }},
        {"read-only Temp", "Cannot create file \"" + design + "\". " + std::strerror(EACCES),
         [&] {
             // An old design file is written first, so there is something the refused OK must not
             // harm.
             KeepSmallDesign(design);
             // Root writes into any folder: its clicks run as the user nobody, who owns the files.
             if (::geteuid() == 0) {
                 // Ownership of the test folder, Temp and the design goes to nobody, so the
                 // wrapped click runs as the files' owner and is still refused.
                 for (const std::string& p : {dir.path().string(), temp, design})
                     EXPECT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
             }
             // Mode 0555 takes write permission on Temp away from everyone.
             std::filesystem::permissions(temp, std::filesystem::perms(0555));
             return design;
         },
         AsOrdinaryUser, [&] { std::filesystem::permissions(temp, std::filesystem::perms(0755)); }},
        {"full disk", std::strerror(EFBIG),
         [&] {
             // The small design already fits, and the 1000-byte limit stops any larger write.
             KeepSmallDesign(design);
             return design;
         },
         [](const std::function<void()>& click) { WithFileSizeLimit(1000, click); }, [] {}},
    };
    for (const TBlockedSave& c : cases) {
        SCOPED_TRACE(c.name);
        // block sets up the case and names the file whose bytes are checked throughout.
        const std::string kept = c.block();
        const std::string before = testsupport::ReadFile(kept);
        // An empty file would make the equality checks prove nothing.
        ASSERT_FALSE(before.empty());
        const auto refused = [&](wmtest::Editor& e) {
            // Clearing first makes a count of one mean this click alone raised the box.
            dialogs.messages.clear();
            AddText(e, {5, 5}, QStringLiteral("typed"));
            // Only the OK click runs blocked. AddText and the checks run as usual.
            c.whileBlocked([&] { e.BtnOk->Click(); });
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Error);
            EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromStdString(c.reason)))
                << dialogs.messages[0].text.toStdString();
            EXPECT_TRUE(e.form.isVisible()) << "the editor stays open";
            // After the refusal, the typed text is still in the editor.
            ASSERT_EQ(e.VectorView1->ObjectsCount(), 1);
            EXPECT_EQ(e.VectorView1->Object(e.VectorView1->ObjectHandle(0)).Text, "typed");
            EXPECT_EQ(testsupport::ReadFile(kept), before);
        };
        driveEditor = [&](wmtest::Editor& e) {
            refused(e);
            e.BtnCancel->Click();
        };
        TImageBitmap target;
        // The Cancel run returns false, leaves the file as it was and adds no box.
        EXPECT_FALSE(EditText(target));
        EXPECT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(testsupport::ReadFile(kept), before);

        driveEditor = [&](wmtest::Editor& e) {
            refused(e);
            // The cause is removed while the editor is still open, so the following OK succeeds
            // and closes it.
            c.unblock();
            e.BtnOk->Click();
            EXPECT_FALSE(e.form.isVisible());
        };
        ASSERT_TRUE(EditText(target));
        // Still one box: the refusal cleared and raised at the start of this run, and the
        // successful OK adds none.
        EXPECT_EQ(dialogs.messages.size(), 1u);
        TVectorDesign saved;
        ASSERT_TRUE(LoadVectorDesignFile(design, saved));
        // The render takes the saved design's background width.
        EXPECT_EQ(target.Width(), saved.Layer.Width());
        ASSERT_EQ(saved.Objects.size(), 1u);
        EXPECT_EQ(saved.Objects[0].Text, "typed");
    }
}

TEST_F(Fixture, DesignFileThatCannotBeReadIsToldOnceAsTheEditorOpensOnANewDesign) {
    // Junk; a design whose texts would keep the editor painting for minutes (1000 turned texts that each
    // reach over the whole of a background of 2000 x 2000 pixels); a file larger than any design file;
    // a folder in the design file's place. The editor tells why in one box over itself, opens on a new
    // design with the file as it was, and OK then keeps the new design in its place, where it can.
    const std::vector<uint8_t> junk(5000, 0x7f);
    const TVectorDesign heavyDesign =
        testsupport::TurnedTexts(2000, kMaxDesignObjects, "Clip", 20, {-30000, 0}, kMaxDesignSide);
    const std::vector<uint8_t> heavy = testsupport::DesignBytesPastTheWriter(heavyDesign);
    // The returned maker captures b by reference. junk and heavy outlive the loop, so the
    // reference stays valid when make runs.
    const auto writes = [this](const std::vector<uint8_t>& b) {
        return [this, &b] {
            std::ofstream(DesignFile(), std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        };
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
        bool okReplaces;
    };
    const Case cases[] = {
        {"junk", writes(junk), "it is damaged", true},
        {"heavy", writes(heavy), VectorDesignFault(heavyDesign), true},
        {"too large",
         [this] {
             // One byte written, then resize_file extends the file one byte past
             // kMaxDesignFileBytes.
             std::ofstream(DesignFile()).put('x');
             std::filesystem::resize_file(DesignFile(), kMaxDesignFileBytes + 1);
         },
         "it is larger than a design file may be (64 MiB)", true},
        {"folder", [this] { std::filesystem::create_directory(DesignFile()); }, std::strerror(EISDIR), false},
    };
    // okReplaces is false only for the folder case: a directory in the file's place cannot be
    // replaced, so the OK there fails with EISDIR.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.reason.empty());
        // remove_all clears whatever the previous case left, whether a file or a folder.
        std::filesystem::remove_all(DesignFile());
        c.make();
        // The file's bytes, read in one go (one is 64 MiB), or what stands in its place.
        const auto contents = [this] {
            // A folder has no bytes to compare, so a fixed marker stands for it.
            if (std::filesystem::is_directory(DesignFile()))
                return std::string("a folder");
            std::string bytes(std::filesystem::file_size(DesignFile()), '\0');
            std::ifstream(DesignFile(), std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
            return bytes;
        };
        const std::string before = contents();
        dialogs.messages.clear();
        bool shownOverTheEditor = false;
        driveEditor = [&](wmtest::Editor& e) {
            // The hook runs while the box is up and records whether the editor form is already
            // visible, which shows the box appears over the editor.
            dialogs.whileBoxShown = [&] { shownOverTheEditor = e.form.isVisible(); };
            // The warning appears only once pending events run, after the editor opens.
            QApplication::processEvents();
            // Clearing the hook keeps later boxes from overwriting the flag.
            dialogs.whileBoxShown = {};
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].icon, TMsgIcon::Warning);
            // The whole message is checked, including the reason and the note that OK replaces the
            // file.
            EXPECT_EQ(dialogs.messages[0].text.toStdString(),
                      "The text design \"" + DesignFile() + "\" cannot be opened: " + c.reason +
                          ". The editor starts a new design; OK replaces the file with it.");
            EXPECT_TRUE(shownOverTheEditor);
            EXPECT_EQ(e.VectorView1->LayerAt(0).Width(), 320);
            EXPECT_EQ(e.VectorView1->ObjectsCount(), 0);
            // Opening on a new design must not touch the unreadable file.
            EXPECT_EQ(contents(), before);
            AddText(e, {5, 5}, QStringLiteral("new"));
            e.BtnOk->Click();
            QApplication::processEvents();
            // The form stays open exactly when OK could not replace the file; that editor is then
            // cancelled.
            EXPECT_EQ(e.form.isVisible(), !c.okReplaces);
            if (!c.okReplaces)
                e.BtnCancel->Click();
        };
        TImageBitmap target;
        // EditText reports true only where OK kept the new design.
        EXPECT_EQ(EditText(target), c.okReplaces);
        if (c.okReplaces) {
            EXPECT_EQ(dialogs.messages.size(), 1u) << "told once";
            TVectorDesign kept;
            ASSERT_TRUE(LoadVectorDesignFile(DesignFile(), kept));
            ASSERT_EQ(kept.Objects.size(), 1u);
            EXPECT_EQ(kept.Objects[0].Text, "new");
        } else {
            // The folder case adds an Error box after the opening Warning.
            ASSERT_EQ(dialogs.messages.size(), 2u);
            EXPECT_EQ(dialogs.messages[1].icon, TMsgIcon::Error);
            EXPECT_TRUE(dialogs.messages[1].text.contains(QString::fromUtf8(std::strerror(EISDIR))))
                << dialogs.messages[1].text.toStdString();
            EXPECT_TRUE(std::filesystem::is_directory(DesignFile()));
        }
    }
}

TEST_F(Fixture, EditorRelabelsAndScreenshot) {
    std::filesystem::create_directory(dir.path() / "Languages");
    // The application's Languages folder is copied into the test folder with overwrite, so the
    // editor can be opened with English set.
    std::filesystem::copy(std::filesystem::path(GetAppDir()) / "Languages", dir.path() / "Languages",
                          std::filesystem::copy_options::overwrite_existing);
    driveEditor = [&](wmtest::Editor& e) {
        EXPECT_EQ(e.form.objectName(), QStringLiteral("FrmTextWatermark"));
        EXPECT_EQ(e.BtnAdd->Caption(), QStringLiteral("Add text"));
        EXPECT_EQ(e.BtnBold->toolTip().contains(QStringLiteral("Bold")), true);
        e.SpinEditFontSize->SetValue(20);
        AddText(e, {20, 30}, QStringLiteral("Clipmint"));
        e.VectorView1->SetObjectShadow(e.VectorView1->ObjectHandle(0), true);
        const int h = AddText(e, {150, 100}, QStringLiteral("Angled"));
        e.VectorView1->SetObjectTextAngle(h, 20);
        e.VectorView1->AddSelectObject(h);
        QApplication::processEvents();
        // The grabbed form is exactly the editor's fixed client size.
        EXPECT_EQ(e.form.grab().size(),
                  QSize(TFrmTextWatermark::kClientWidth, TFrmTextWatermark::kClientHeight));
        testsupport::SaveScreenshot(e.form, QStringLiteral("text-watermark"), CLIPMINT_SCREENSHOT_DIR);
        e.BtnCancel->Click();
    };
    // The editor is opened through EditTextWatermark directly, with a setup whose language is
    // English, a title and a 320 x 180 GIF size.
    TWatermarkSetup s = WmSetup();
    s.Language = QStringLiteral("English");
    TImageBitmap target;
    EXPECT_FALSE(EditTextWatermark(s, QStringLiteral("Text watermark"), 320, 180, target));
}

// The colour list opened as a user opens it: every entry, silver's "#C0C0C0" the widest, shows its
// whole text beside its swatch.
TEST_F(Fixture, ColourListShowsEveryEntryWhole) {
    driveEditor = [&](wmtest::Editor& e) {
        // The form is shown before the popup opens, as it is for a user.
        e.form.show();
        TColorComboBox& combo = *e.ColorComboBoxFont;
        combo.showPopup();
        QAbstractItemView* view = combo.view();
        ASSERT_TRUE(view->isVisible());
        QApplication::processEvents();
        // Index 8 is silver's entry, which is checked by its text before the widths are compared.
        ASSERT_EQ(combo.itemText(8), QStringLiteral("#C0C0C0"));
        for (int i = 0; i < combo.count(); ++i) {
            SCOPED_TRACE(combo.itemText(i).toStdString());
            // An entry whose size hint is wider than the viewport would show cut off, so each must
            // fit.
            EXPECT_LE(view->sizeHintForIndex(combo.model()->index(i, 0)).width(), view->viewport()->width());
        }
        testsupport::SaveScreenshot(*view->window(), QStringLiteral("text-watermark-colour-list"),
                                    CLIPMINT_SCREENSHOT_DIR);
        combo.hidePopup();
        e.BtnCancel->Click();
    };
    TImageBitmap target;
    EXPECT_FALSE(EditText(target));
    // The editor opened once, and Cancel ended it.
    EXPECT_EQ(editorRuns, 1);
}
