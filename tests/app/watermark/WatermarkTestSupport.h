/*
 * Drives the watermark windows from tests without a user. SetUp gives each test its own program
 * folder with a Temp subfolder and installs a modal hook. Whenever a form goes modal, the hook
 * wraps it in Dialog or Editor, which look up the controls by object name, and runs driveDialog or
 * driveEditor on it. A test therefore sets its driver first and then calls Edit or EditText; these
 * pass WmSetup's scripted dialogs and messages into the window. TearDown removes the hook, and
 * free helpers build a striped test picture and click or type into the editor's view.
 */
#pragma once
// The watermark windows' test fixture: a program folder of its own, scripted dialogs (with a colour
// answer), and a modal hook that drives whichever window opens.
#include "app/core/AppDir.h"
#include "app/watermark/FrmTextWatermark.h"
#include "app/watermark/FrmWaterMark.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowTestSupport.h"

#include <QMouseEvent>
#include <filesystem>
#include <functional>

namespace clipmint {

// The watermark dialog's picture as loaded or built, which no control shows whole.
class TFrmWaterMarkTestAccess {
  public:
    // Returns a reference into the dialog itself, so it is valid only while that dialog exists.
    static const TImageBitmap& Source(const TFrmWaterMark& d) { return d.WatermarkSource; }
};

} // namespace clipmint

namespace wmtest {

using testsupport::Named;

// The watermark dialog and its controls, found by their object names.
struct Dialog {
    // The constructor binds the reference only; every control pointer is filled by its default
    // initializer.
    explicit Dialog(clipmint::TFrmWaterMark& d) : form(d) {}
    const clipmint::TImageBitmap& WatermarkSource() const {
        return clipmint::TFrmWaterMarkTestAccess::Source(form);
    }
    // This must stay declared before the control pointers: members are initialised in declaration
    // order, and each Named lookup reads form.
    clipmint::TFrmWaterMark& form;
    clipmint::TButton* BtnLoadImage = Named<clipmint::TButton>(form, "BtnLoadImage");
    clipmint::TButton* BtnText = Named<clipmint::TButton>(form, "BtnText");
    clipmint::TButton* BtnClear = Named<clipmint::TButton>(form, "BtnClear");
    clipmint::TVectorView* VectWM = Named<clipmint::TVectorView>(form, "VectWM");
    clipmint::TSpinEdit* SpinEditWidth = Named<clipmint::TSpinEdit>(form, "SpinEditWidth");
    clipmint::TSpinEdit* SpinEditHeight = Named<clipmint::TSpinEdit>(form, "SpinEditHeight");
    clipmint::TSpinEdit* SpinWMx = Named<clipmint::TSpinEdit>(form, "SpinWMx");
    clipmint::TSpinEdit* SpinWMy = Named<clipmint::TSpinEdit>(form, "SpinWMy");
    clipmint::TButton* BtnOk = Named<clipmint::TButton>(form, "BtnOk");
    clipmint::TButton* BtnCancel = Named<clipmint::TButton>(form, "BtnCancel");
};

// The text-watermark editor and its controls, found by their object names.
struct Editor {
    explicit Editor(clipmint::TFrmTextWatermark& e) : form(e) {}
    // This must stay first for the same reason as in Dialog.
    clipmint::TFrmTextWatermark& form;
    clipmint::TButton* BtnAdd = Named<clipmint::TButton>(form, "BtnAdd");
    clipmint::TLabel* LabelWidth = Named<clipmint::TLabel>(form, "LabelWidth");
    clipmint::TSpinEdit* SpinEditWidth = Named<clipmint::TSpinEdit>(form, "SpinEditWidth");
    clipmint::TLabel* LabelHeight = Named<clipmint::TLabel>(form, "LabelHeight");
    clipmint::TSpinEdit* SpinEditHeight = Named<clipmint::TSpinEdit>(form, "SpinEditHeight");
    clipmint::TLabel* LabelTransp = Named<clipmint::TLabel>(form, "LabelTransp");
    clipmint::TSpinEdit* SpinEditTran = Named<clipmint::TSpinEdit>(form, "SpinEditTran");
    clipmint::TLabel* LabelBkColor = Named<clipmint::TLabel>(form, "LabelBkColor");
    clipmint::TPanel* PanelColor = Named<clipmint::TPanel>(form, "PanelColor");
    clipmint::TFontComboBox* FontComboBoxName = Named<clipmint::TFontComboBox>(form, "FontComboBoxName");
    clipmint::TSpinEdit* SpinEditFontSize = Named<clipmint::TSpinEdit>(form, "SpinEditFontSize");
    clipmint::TColorComboBox* ColorComboBoxFont = Named<clipmint::TColorComboBox>(form, "ColorComboBoxFont");
    clipmint::TButton* BtnBold = Named<clipmint::TButton>(form, "BtnBold");
    clipmint::TSpinEdit* SpinEditAngle = Named<clipmint::TSpinEdit>(form, "SpinEditAngle");
    clipmint::TCheckBox* CheckBoxShadow = Named<clipmint::TCheckBox>(form, "CheckBoxShadow");
    clipmint::TVectorView* VectorView1 = Named<clipmint::TVectorView>(form, "VectorView1");
    clipmint::TButton* BtnOk = Named<clipmint::TButton>(form, "BtnOk");
    clipmint::TButton* BtnCancel = Named<clipmint::TButton>(form, "BtnCancel");
};

class Dialogs : public testsupport::ScriptedDialogs {
  public:
    // Returned unchanged by every ChooseColor call; a test sets it before the colour button is
    // used.
    std::optional<QColor> color;
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return color; }
};

struct Fixture : ::testing::Test {
    testsupport::TempDir dir;
    Dialogs dialogs;
    clipmint::TMessages messages;
    // It is 320 x 180 to match Edit's default geometry.
    clipmint::TFrameBitmap frame = testsupport::PhotoFrame(320, 180);
    std::function<void(Dialog&)> driveDialog;
    std::function<void(Editor&)> driveEditor;
    // Counts the editor openings that ran a driver.
    int editorRuns = 0;

    void SetUp() override {
        // DesignFile points into this folder.
        std::filesystem::create_directory(dir.path() / "Temp");
        // Both checks run for every modal form. A form whose driver is unset is not touched by the
        // hook.
        clipmint::SetModalHook([this](clipmint::TForm& f) {
            if (auto* d = qobject_cast<clipmint::TFrmWaterMark*>(&f); d && driveDialog) {
                Dialog controls(*d);
                driveDialog(controls);
            }
            if (auto* e = qobject_cast<clipmint::TFrmTextWatermark*>(&f); e && driveEditor) {
                ++editorRuns;
                Editor controls(*e);
                driveEditor(controls);
            }
        });
    }
    // Clears the hook so that no later modal form calls into this destroyed fixture.
    void TearDown() override { clipmint::SetModalHook({}); }

    clipmint::TWatermarkSetup WmSetup() {
        clipmint::TWatermarkSetup s;
        s.Dialogs = &dialogs;
        // The separator is appended because the AppDir string is used as a folder prefix.
        s.AppDir = QString::fromStdString(dir.path().string() + "/");
        s.Messages = &messages;
        return s;
    }
    std::string DesignFile() const { return dir.file("Temp/w.tmp"); }
    std::string Png(const std::string& name, const clipmint::TImageBitmap& b) {
        // The file is written under dir, and the returned full path is what tests queue in
        // dialogs.files.
        b.SaveImageFile(dir.file(name));
        return dir.file(name);
    }
    // Runs the watermark dialog over the 320 x 180 frame, stretched.
    bool Edit(clipmint::TImageBitmap& watermark, int& x, int& y,
              clipmint::TFrameGeometry g = {true, 100, 320, 180, 0, 0}) {
        return clipmint::EditWatermark(WmSetup(), QStringLiteral("Watermark"), frame, watermark, g, x, y);
    }
    // Runs the text editor for a GIF of w x h.
    bool EditText(clipmint::TImageBitmap& target, int w = 320, int h = 180) {
        return clipmint::EditTextWatermark(WmSetup(), QStringLiteral("Text watermark"), w, h, target);
    }
};

// A picture with an alpha plane: stripes of colours, alpha rising to the right.
inline clipmint::TImageBitmap Stripes(int w, int h) {
    clipmint::TImageBitmap b;
    b.Allocate(w, h, clipmint::TIEPixelFormat::ie24RGB);
    b.EnsureAlphaChannel();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // x * 7 and y * 5 wrap modulo 256 in uint8_t, so wide pictures repeat their colours.
            b.SetPixel(x, y, clipmint::TBGR{uint8_t(x * 7), uint8_t(y * 5), uint8_t((x + y) % 2 ? 250 : 20)});
            // Alpha rises from 80 at x = 0 to 255 at x = w - 1; for example, w = 30 and x = 29
            // give 80 + 29 * 175 / 29 = 255. std::max keeps w = 1 from dividing by zero.
            b.SetAlpha(x, y, uint8_t(80 + (x * 175) / std::max(1, w - 1)));
        }
    return b;
}

// Clicks the editor's view at a point of the design (layer 0's pixels).
inline void ClickDesign(clipmint::TVectorView& v, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Converts a point in design pixels into the view's widget coordinates, where mouse events are
    // delivered.
    const QPointF p = v.ContentToView(at);
    QMouseEvent press(QEvent::MouseButtonPress, p, v.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(&v, &press);
    // The release lists no buttons held, since the left button is the one being let go.
    QMouseEvent release(QEvent::MouseButtonRelease, p, v.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(&v, &release);
}

// Adds a text through "Add text" and a click, typed in place.
inline int AddText(const Editor& e, QPointF at, const QString& text) {
    e.BtnAdd->Click();
    ClickDesign(*e.VectorView1, at);
    // The click after Add starts editing the new object; its handle is read here and returned to
    // the caller.
    const int h = e.VectorView1->EditingObject();
    // If the in-place editor is not found, no text is typed, but editing still ends below.
    if (auto* editor = e.VectorView1->findChild<QLineEdit*>(QStringLiteral("ObjectTextEditor")))
        editor->setText(text);
    e.VectorView1->SetEditingObject(-1);
    return h;
}

} // namespace wmtest
