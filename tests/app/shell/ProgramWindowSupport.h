#pragma once
// A program's main window for the tests, whichever program it is: the tests' view of the program, the
// window over a temporary program folder holding the program's shipped language files with scripted
// dialogs, the window on a scripted decoder driven by its controls, its controls' places, and screenshots.
//
// A program is described by its traits:
//   using Access = ...;                        // its test-access class (a TProgramTestAccess)
//   static std::filesystem::path Folder();     // where its shipped language files are
//   static constexpr int kFakePictures = ...;  // how long the scripted video is, in pictures
//   static constexpr const char* kName = ...;   // its name in a typed test's name
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/core/AppDir.h"
#include "app/shell/MainFormBase.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/shell/ShellTestAccess.h"
#include "tests/support/FakeVideoDecoder.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/WindowTestSupport.h"

namespace clipmint {

// The tests' view of a program: the program itself (a test-access class derived from this one is its
// friend and names the private members the tests need), the shell window it stands on with its state,
// and its controls by name.
template <class Program> class TProgramTestAccess : public Program {
  public:
    TProgramTestAccess(IMainShell& shell, TMainWindowKey key)
        : Program(shell, key), window_(static_cast<TMainFormBase&>(shell)), shellView_(window_) {}
    // The shell window, whose public handlers the tests use directly.
    TMainFormBase& Window() const { return window_; }
    // The shell window's state and services, which it keeps from its program.
    const TMainFormBaseTestAccess& Shell() const { return shellView_; }
    // A control by its object name (and type), as the language files address it.
    template <class T> T* Ctl(const char* name) const { return testsupport::Ctl<T>(window_, name); }

  private:
    TMainFormBase& window_;
    TMainFormBaseTestAccess shellView_;
};

} // namespace clipmint

namespace apptest {

// Names a typed test over programs after each program ("ProgramShell/Clipmint").
class ProgramNames {
  public:
    template <class Program> static std::string GetName(int) { return Program::kName; }
};

template <class Program> class ProgramWindowFolder {
  public:
    using Access = typename Program::Access;
    ProgramWindowFolder() { CopyLanguages(Program::Folder(), dir.path()); }
    std::string Path() const { return Folder(dir); }
    clipmint::TMainWindowPtr<Access> Open(const QString& systemLanguage = QStringLiteral("English")) {
        clipmint::TMainWindowSetup setup;
        setup.appDir = QString::fromStdString(Path());
        setup.systemLanguage = [systemLanguage] { return systemLanguage; };
        setup.makeEncoder = makeEncoder;
        return clipmint::OpenMainWindow<Access>(dialogs, setup);
    }

    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    // The media component the window gets; empty: FFmpeg's.
    std::function<std::unique_ptr<clipmint::TFFEncoder>()> makeEncoder;
};

// The scripted decoder, whose decoding can be made to fail.
class ScriptedDecoder : public testsupport::FakeVideoDecoder {
  public:
    bool decodeFails = false;
    int decodes = 0; // pictures decoded (asked for)
    bool Decode(int stream = clipmint::kFirstVideoStream) override {
        ++decodes;
        return !decodeFails && FakeVideoDecoder::Decode(stream);
    }
};

// The window on a scripted decoder: the program's count of pictures of 64 x 48, 40 ms apart (25 a
// second), a key picture every 12; the blue byte is the picture's index.
// A key pressed on the window's track bar.
template <class Access>
void KeyOnTrackBar(const clipmint::TMainWindowPtr<Access>& form, int key,
                   Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(form->template Ctl<clipmint::TTrackBar>("TrackBarPlay"), &press);
}

// Lets the track bar's thumb settle: the exact picture where it rests comes.
template <class Access> void SettleTrackBar(const clipmint::TMainWindowPtr<Access>& form) {
    EXPECT_TRUE(testsupport::RunEventsUntil([&form] { return !form->Window().TrackBarSettling(); }));
}

template <class Program> class FakeProgramWindow {
  public:
    FakeProgramWindow() {
        folder.makeEncoder = [this] {
            auto d = std::make_unique<ScriptedDecoder>();
            dec = d.get();
            return std::make_unique<clipmint::TFFEncoder>(std::move(d), [this](const std::string& libAv) {
                loaderFolders.push_back(libAv);
                return librariesLoad;
            });
        };
        Reopen();
    }

    // Opens the window (again, after the test changed the program folder) on a new scripted decoder.
    void Reopen() {
        form = folder.Open();
        dec->pictures = testsupport::FakeVideoDecoder::Even(Program::kFakePictures, 40000, 12, 64, 48);
        dec->duration = Program::kFakePictures * int64_t{40000};
    }

    // Open through the Open button and the file dialog.
    void Open(const QString& file = QStringLiteral("clip.mp4")) {
        folder.dialogs.files.push_back(file);
        form->template Ctl<clipmint::TBitmapButton>("BtnOpen")->Click();
    }
    // Opens a video of five pictures of that size (for the size options).
    void OpenSized(int width, int height) {
        dec->pictures = testsupport::FakeVideoDecoder::Even(5, 40000, 1, width, height);
        Open();
    }
    // Index of the picture the window shows (from the frame bitmap).
    int Shown() const {
        const clipmint::TFrameBitmap& frame = form->Shell().FrameBitmap;
        return frame.IsEmpty() ? -1 : frame.Bits()[0];
    }
    // Opens the video and marks the clip from picture `from` to picture `to` with the step button.
    void OpenAndMark(int from, int to) {
        Open();
        for (int i = 0; i < from; ++i)
            form->template Ctl<clipmint::TBitmapButton>("BtnNextFrame")->Click();
        form->template Ctl<clipmint::TBitmapButton>("BtnSetStart")->Click();
        for (int i = from; i < to; ++i)
            form->template Ctl<clipmint::TBitmapButton>("BtnNextFrame")->Click();
        form->template Ctl<clipmint::TBitmapButton>("BtnSetEnd")->Click();
        ASSERT_TRUE(form->Shell().IsClipMarked());
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { KeyOnTrackBar(form, key, mods); }
    void Keys(int key, int times) {
        for (int i = 0; i < times; ++i)
            Key(key);
    }
    void Settle() { SettleTrackBar(form); }
    size_t MessageCount() const { return folder.dialogs.messages.size(); }
    QString LastMessage() const {
        return folder.dialogs.messages.empty() ? QString() : folder.dialogs.messages.back().text;
    }

    ProgramWindowFolder<Program> folder;
    ScriptedDecoder* dec = nullptr;
    bool librariesLoad = true;
    std::vector<std::string> loaderFolders;
    clipmint::TMainWindowPtr<typename Program::Access> form;
};

// A control the window's layout places: its parent and its rectangle in the parent. A zero width or
// height is not checked (it follows the text); neither is a coordinate that moves at run time.
struct PlacedControl {
    enum Free { None, X, XY };
    const char* name;
    const char* parent;
    QRect geometry;
    Free free = None;
};

// The controls the shell places alike in every program's window: the background, the title strip and
// the left of the command row.
inline const PlacedControl kShellFixedControls[] = {
    {"ImageBk", "FrmClipmint", {0, 0, 479, 632}},
    {"LabelFormTop", "FrmClipmint", {0, 0, 479, 31}},
    {"LabelTitle", "FrmClipmint", {29, 10, 0, 0}},
    {"ImageLanguage", "FrmClipmint", {0, 11, 18, 13}, PlacedControl::X}, // beside the language caption
    {"BtnSysMinSize", "FrmClipmint", {383, 1, 33, 20}},
    {"BtnSysClose", "FrmClipmint", {416, 1, 47, 20}},
    {"BtnOpen", "FrmClipmint", {12, 36, 126, 36}},
    {"BtnSave", "FrmClipmint", {140, 36, 126, 36}},
};

// The window under its name at its size, and each of the shell's fixed controls and of the program's
// layout found under its exact name, in its parent, at its place.
inline void ExpectEveryControlInPlace(const clipmint::TForm& window, std::span<const PlacedControl> layout) {
    EXPECT_EQ(window.objectName(), "FrmClipmint");
    EXPECT_EQ(window.size(), QSize(479, 632));
    for (std::span<const PlacedControl> list : {std::span<const PlacedControl>(kShellFixedControls), layout})
        for (const PlacedControl& p : list) {
            auto* w = qobject_cast<QWidget*>(window.FindComponent(QString::fromLatin1(p.name)));
            ASSERT_NE(w, nullptr) << p.name;
            EXPECT_EQ(w->objectName(), p.name); // the exact name, not only a match without case
            EXPECT_EQ(w->parentWidget()->objectName(), p.parent) << p.name;
            if (p.free == PlacedControl::None) {
                EXPECT_EQ(w->x(), p.geometry.x()) << p.name;
            }
            if (p.free != PlacedControl::XY) {
                EXPECT_EQ(w->y(), p.geometry.y()) << p.name;
            }
            if (p.geometry.width()) {
                EXPECT_EQ(w->width(), p.geometry.width()) << p.name;
            }
            if (p.geometry.height()) {
                EXPECT_EQ(w->height(), p.geometry.height()) << p.name;
            }
        }
}

// Writes the window's picture as a PNG into the build folder (beside the test program) and returns it.
inline QImage Screenshot(QWidget& w, const std::string& name) {
    QImage shot = w.grab().toImage();
    shot.save(QString::fromStdString(clipmint::GetAppDir() + name));
    return shot;
}

} // namespace apptest
