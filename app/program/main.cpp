// Clipmint: creates the application and its main window and runs the message loop.
#include <QApplication>

#include "app/core/AppDir.h"
#include "app/main/FrmClipmint.h"
#include "gifcodec/qt/GifClipboard.h"
#include "platform/core/Stream.h"
#include "platform/ui/Form.h"
#include "platform/ui/UiServices.h"

int main(int argc, char** argv) {
    clipmint::ReportFileSizeLimitAsError();
    QApplication app(argc, argv);
    // GIF files and the GIF clipboard format open as GIF images for as long as the program runs.
    clipmint::RegisterGifFormat();
    struct TGifFormatRegistration {
        ~TGifFormatRegistration() { clipmint::UnregisterGifFormat(); }
    } gifFormat;
    clipmint::Application::SetTitle(QStringLiteral("Clipmint"));
    clipmint::TQtDialogs dialogs;
    clipmint::TMainWindowSetup setup;
    setup.appDir = QString::fromStdString(clipmint::GetAppDir());
    const auto form = clipmint::OpenMainWindow<clipmint::TFrmClipmint>(dialogs, setup);
    form.Window().show();
    return app.exec();
}
