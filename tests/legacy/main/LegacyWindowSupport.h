#pragma once
// Clipmint Legacy's window over a temporary program folder holding the shipped language files, with
// scripted dialogs and, when asked, a scripted decoder.
#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <memory>

#include "app/core/AppDir.h"
#include "legacy/main/FrmClipmint.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/shell/ShellTestAccess.h"
#include "tests/support/FakeVideoDecoder.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/WindowTestSupport.h"

namespace clipmint::legacy {

// The tests' view of the legacy window: the program's controls, state and handlers, and the shell
// window's it stands on.
class TFrmClipmintTestAccess : public TFrmClipmint {
    using A = TMainFormBaseTestAccess;

  public:
    TFrmClipmintTestAccess(IMainShell& shell, TMainWindowKey key)
        : TFrmClipmint(shell, key), AppVersion(A::AppVersion(Window())),
          CurrentLanguage(A::CurrentLanguage(Window())), FrameBitmap(A::FrameBitmap(Window())),
          State(A::State(Window())), WatermarkBitmap(A::WatermarkBitmap(Window())) {}
    // The shell window.
    TMainFormBase& Window() const { return static_cast<TMainFormBase&>(shell_); }
    // A control by its object name (and type), as the language files address it.
    template <class T> T* Ctl(const char* name) const { return testsupport::Ctl<T>(Window(), name); }

    using TFrmClipmint::FrameCountEstimate;
    using TFrmClipmint::FrameDurationSec;
    using TFrmClipmint::FrameStore;
    using TFrmClipmint::Messages;
    using TFrmClipmint::Preview;

    // The shell's state and handlers.
    QString& AppVersion;
    QString& CurrentLanguage;
    TFrameBitmap& FrameBitmap;
    TMainWindowState& State;
    TImageBitmap& WatermarkBitmap;
    void ApplyLanguage(const QString& name) { Window().ApplyLanguage(name); }
    TVideoDecoder& Decoder() { return shell_.Decoder(); }
};

} // namespace clipmint::legacy

namespace legacytest {

class LegacyWindowFolder {
  public:
    LegacyWindowFolder() { apptest::CopyLanguages(CLIPMINT_LEGACY_BIN, dir.path()); }
    std::string Path() const { return apptest::Folder(dir); }
    clipmint::TMainWindowPtr<clipmint::legacy::TFrmClipmintTestAccess> Open() {
        clipmint::TMainWindowSetup setup;
        setup.appDir = QString::fromStdString(Path());
        setup.systemLanguage = [] { return QStringLiteral("English"); };
        setup.makeEncoder = makeEncoder;
        return clipmint::OpenMainWindow<clipmint::legacy::TFrmClipmintTestAccess>(dialogs, setup);
    }

    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    std::function<std::unique_ptr<clipmint::TFFEncoder>()> makeEncoder;
};

// The legacy window on a scripted decoder: 250 pictures of 64 x 48 at 25 a second (10 s), a key
// every 12; the blue byte is the picture's index.
class FakeLegacyWindow {
  public:
    FakeLegacyWindow() {
        folder.makeEncoder = [this] {
            auto d = std::make_unique<testsupport::FakeVideoDecoder>();
            dec = d.get();
            return std::make_unique<clipmint::TFFEncoder>(std::move(d),
                                                          [](const std::string&) { return true; });
        };
        form = folder.Open();
        dec->pictures = testsupport::FakeVideoDecoder::Even(250, 40000, 12, 64, 48);
        dec->duration = 10000000;
    }
    void Open(const QString& file = QStringLiteral("clip.mp4")) {
        folder.dialogs.files.push_back(file);
        form->Ctl<clipmint::TBitmapButton>("BtnOpen")->Click();
    }
    int Shown() const { return form->FrameBitmap.IsEmpty() ? -1 : form->FrameBitmap.Bits()[0]; }
    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form->Ctl<clipmint::TTrackBar>("TrackBarPlay"), &press);
    }
    // Lets the track bar's thumb settle: the exact picture where it rests comes.
    void Settle() {
        EXPECT_TRUE(testsupport::RunEventsUntil([this] { return !form->Window().TrackBarSettling(); }));
    }
    void Keys(int key, int times) {
        for (int i = 0; i < times; ++i)
            Key(key);
    }
    // Marks pictures 10 to 30 as the clip, stepping one picture at a time; the last one stays on screen.
    void MarkClip10To30() {
        Keys(Qt::Key_Up, 10);
        form->Ctl<clipmint::TBitmapButton>("BtnSetStart")->Click();
        Keys(Qt::Key_Up, 20);
        form->Ctl<clipmint::TBitmapButton>("BtnSetEnd")->Click();
    }

    LegacyWindowFolder folder;
    testsupport::FakeVideoDecoder* dec = nullptr;
    clipmint::TMainWindowPtr<clipmint::legacy::TFrmClipmintTestAccess> form;
};

// Writes the window's picture as a PNG into the build folder and returns it.
inline QImage Screenshot(QWidget& w, const std::string& name) {
    QImage shot = w.grab().toImage();
    shot.save(QString::fromStdString(clipmint::GetAppDir() + name));
    return shot;
}

} // namespace legacytest
