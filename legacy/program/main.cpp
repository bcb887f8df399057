// Clipmint Legacy: creates the application and its main window and runs the message loop.
#include <QApplication>

#include "app/core/AppDir.h"
#include "legacy/main/FrmClipmint.h"
#include "platform/core/Stream.h"
#include "platform/ui/Form.h"
#include "platform/ui/UiServices.h"

int main(int argc, char** argv) {
    clipmint::ReportFileSizeLimitAsError();
    QApplication app(argc, argv);
    clipmint::Application::SetTitle(QStringLiteral("Clipmint Legacy"));
    clipmint::TQtDialogs dialogs;
    clipmint::TMainWindowSetup setup;
    setup.appDir = QString::fromStdString(clipmint::GetAppDir());
    const auto form = clipmint::OpenMainWindow<clipmint::legacy::TFrmClipmint>(dialogs, setup);
    form.Window().show();
    return app.exec();
}
