#pragma once
// A main window over a temporary program folder holding the shipped language files, with scripted
// dialogs; screenshots go to the build folder.
#include <QDir>
#include <QImage>
#include <filesystem>
#include <memory>

#include "app/core/AppDir.h"
#include "app/main/FrmClipmint.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/QtTestSupport.h"

namespace clipmint {

// The tests' view of the main window: its controls, state and handlers, which the window keeps to itself.
class TFrmClipmintTestAccess : public TFrmClipmint {
  public:
    using TFrmClipmint::BtnPreview;
    using TFrmClipmint::BtnWM;
    using TFrmClipmint::CheckBoxCustom;
    using TFrmClipmint::CheckBoxStretch;
    using TFrmClipmint::ComboBoxColor;
    using TFrmClipmint::ComboBoxFrameCount;
    using TFrmClipmint::HelpPageAddress;
    using TFrmClipmint::HomePageAddress;
    using TFrmClipmint::Label2;
    using TFrmClipmint::Label3;
    using TFrmClipmint::LabelGif;
    using TFrmClipmint::LabelGifColor;
    using TFrmClipmint::LabelGifFrame;
    using TFrmClipmint::LabelGifHeight;
    using TFrmClipmint::LabelGifLoop;
    using TFrmClipmint::LabelGifSize;
    using TFrmClipmint::LabelGifSpeed;
    using TFrmClipmint::LabelGifWidth;
    using TFrmClipmint::LabelLen;
    using TFrmClipmint::LabelPos;
    using TFrmClipmint::LabelStep1;
    using TFrmClipmint::LabelStep2;
    using TFrmClipmint::LabelStep3;
    using TFrmClipmint::LabelStep4;
    using TFrmClipmint::LabelX;
    using TFrmClipmint::LabelY;
    using TFrmClipmint::Messages;
    using TFrmClipmint::MsgText;
    using TFrmClipmint::PanelCut;
    using TFrmClipmint::Preview;
    using TFrmClipmint::RzSeparator1;
    using TFrmClipmint::SaveDialog1;
    using TFrmClipmint::SaveWarnings;
    using TFrmClipmint::SeparatorGif;
    using TFrmClipmint::SetBusy;
    using TFrmClipmint::SpinEditHeight;
    using TFrmClipmint::SpinEditScale;
    using TFrmClipmint::SpinEditSpeed;
    using TFrmClipmint::SpinEditWidth;
    using TFrmClipmint::SpinEditX;
    using TFrmClipmint::SpinEditY;
    using TFrmClipmint::TFrmClipmint;
    using TMainFormBase::AppDir;
    using TMainFormBase::ApplyLanguage;
    using TMainFormBase::AppVersion;
    using TMainFormBase::BtnCancel;
    using TMainFormBase::BtnGoToEnd;
    using TMainFormBase::BtnGoToStart;
    using TMainFormBase::BtnHelp;
    using TMainFormBase::BtnNextFrame;
    using TMainFormBase::BtnNextFrameClick;
    using TMainFormBase::BtnNextKeyFrame;
    using TMainFormBase::BtnNextKeyFrameClick;
    using TMainFormBase::BtnOpen;
    using TMainFormBase::BtnOpenClick;
    using TMainFormBase::BtnPrvKeyFrame;
    using TMainFormBase::BtnPrvKeyFrameClick;
    using TMainFormBase::BtnSave;
    using TMainFormBase::BtnSetEnd;
    using TMainFormBase::BtnSetEndClick;
    using TMainFormBase::BtnSetStart;
    using TMainFormBase::BtnSetStartClick;
    using TMainFormBase::BtnSysClose;
    using TMainFormBase::BtnSysMinSize;
    using TMainFormBase::CurrentLanguage;
    using TMainFormBase::Decoder;
    using TMainFormBase::FFEncoder;
    using TMainFormBase::FindLanguageMenuItem;
    using TMainFormBase::FrameBitmap;
    using TMainFormBase::HasWatermark;
    using TMainFormBase::HideProgressPanel;
    using TMainFormBase::ImageBk;
    using TMainFormBase::ImageBkPic;
    using TMainFormBase::ImageLanguage;
    using TMainFormBase::ImageListLanguage;
    using TMainFormBase::ImagePlay;
    using TMainFormBase::ImageViewBk;
    using TMainFormBase::ImageWM;
    using TMainFormBase::IsClipMarked;
    using TMainFormBase::Label1;
    using TMainFormBase::LabelEnd;
    using TMainFormBase::LabelFormTop;
    using TMainFormBase::LabelLanguage;
    using TMainFormBase::LabelLanguageClick;
    using TMainFormBase::LabelPTS;
    using TMainFormBase::LabelStart;
    using TMainFormBase::LabelTitle;
    using TMainFormBase::LabelTitleClick;
    using TMainFormBase::LabelVideoSize;
    using TMainFormBase::LabelWait;
    using TMainFormBase::LanguageNames;
    using TMainFormBase::OpenDialogVideo;
    using TMainFormBase::PanelGif;
    using TMainFormBase::PanelPlayBk;
    using TMainFormBase::PanelState;
    using TMainFormBase::PanelVideo;
    using TMainFormBase::PanelViewBk;
    using TMainFormBase::PopupMenuLanguage;
    using TMainFormBase::RzProgressBar1;
    using TMainFormBase::SeekTo;
    using TMainFormBase::ShadowWindow;
    using TMainFormBase::ShowProgressPanel;
    using TMainFormBase::State;
    using TMainFormBase::TrackBarPlay;
    using TMainFormBase::UpdateProgress;
    using TMainFormBase::WatermarkBitmap;
};

} // namespace clipmint

namespace apptest {

class MainWindowFolder {
  public:
    MainWindowFolder() { CopyLanguages(clipmint::GetAppDir(), dir.path()); }
    std::string Path() const { return Folder(dir); }
    std::unique_ptr<clipmint::TFrmClipmintTestAccess> Open(const QString& systemLanguage = "English") {
        clipmint::TMainWindowSetup setup;
        setup.appDir = QString::fromStdString(Path());
        setup.systemLanguage = [systemLanguage] { return systemLanguage; };
        setup.makeEncoder = makeEncoder;
        return std::make_unique<clipmint::TFrmClipmintTestAccess>(dialogs, setup);
    }

    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    // The media component the window gets; empty: FFmpeg's.
    std::function<std::unique_ptr<clipmint::TFFEncoder>()> makeEncoder;
};

// Writes the window's picture as a PNG into the build folder (beside the test program) and returns it.
inline QImage Screenshot(QWidget& w, const std::string& name) {
    QImage shot = w.grab().toImage();
    shot.save(QString::fromStdString(clipmint::GetAppDir() + name));
    return shot;
}

} // namespace apptest
