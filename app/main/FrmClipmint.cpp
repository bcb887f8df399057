// Clipmint's main window: construction, the end of the start-up, the texts and pages it gives the
// shell, and the video information.
#include "app/main/FrmClipmint.h"

#include "platform/core/Numeric.h"

namespace clipmint {

namespace {

// The help page and the home page: one address for the "Chinese" interface, one for every other.
constexpr const char* kHelpPage = "https://clipmint.app/help/";
constexpr const char* kHelpPageChinese = "https://clipmint.app/zh/help/";
constexpr const char* kHomePage = "https://clipmint.app/";
constexpr const char* kHomePageChinese = "https://clipmint.app/zh/";

} // namespace

TFrmClipmint::TFrmClipmint(IDialogs& dialogs, const TMainWindowSetup& setup) : TMainFormBase(dialogs, setup) {
    Create();
}

TFrmClipmint::~TFrmClipmint() {
    Shutdown();
}

void TFrmClipmint::FinishCreate() {
    for (TBitmapButton* b : {BtnOpen, BtnSave, BtnHelp}) {
        b->SetPicture(TBitmapButton::Disabled, b->Picture(TBitmapButton::Normal));
        b->SetDimWhenDisabled(false); // they look unchanged while a conversion disables them
    }
    EnableDoubleBuffering(this);
    LabelLanguage->hide();
    ImageLanguage->hide();
}

QString TFrmClipmint::ShellText(TShellText text) const {
    switch (text) {
    case TShellText::Info:
        return MsgText(&TMessages::MS_Info);
    case TShellText::Error:
        return MsgText(&TMessages::MS_Error);
    case TShellText::NotAvailable:
        return MsgText(&TMessages::MS_NAStr);
    case TShellText::Locating:
        return MsgText(&TMessages::MS_Process1);
    case TShellText::SeekFailed:
        return MsgText(&TMessages::MS_InfoSeek);
    case TShellText::LibraryFailed:
        return MsgText(&TMessages::MS_ErrorLib);
    case TShellText::CancelQuestion:
        return MsgText(&TMessages::MS_InfoCancel);
    case TShellText::HelpFailed:
        return MsgText(&TMessages::MS_InfoHelp);
    }
    return {};
}

void TFrmClipmint::ShowMessageBox(std::string TMessages::*text, std::string TMessages::*caption,
                                  TMsgIcon icon) {
    TMainFormBase::ShowMessageBox(MsgText(text), MsgText(caption), icon);
}

void TFrmClipmint::LayoutSeparators() {
    SeparatorGif->move(LabelGif->x() + LabelGif->width(), SeparatorGif->y());
    SeparatorGif->resize(410 - LabelGif->width(), SeparatorGif->height());
    ShowVideoInfo(State.VideoWidth <= 0);
}

void TFrmClipmint::ShowVideoInfo(bool clear) {
    if (clear) {
        LabelVideoSize->SetCaption(QString());
        return;
    }
    const QString gap(6, QLatin1Char(' '));
    LabelVideoSize->SetCaption(
        MsgText(&TMessages::MS_VideoWidth) + QStringLiteral(": ") + QString::number(State.VideoWidth) + gap +
        MsgText(&TMessages::MS_VideoHeight) + QStringLiteral(": ") + QString::number(State.VideoHeight) +
        gap + MsgText(&TMessages::MS_VideoDelay) + QStringLiteral(": ") +
        QString::number(Round(1000.0 / State.FrameDurationMs)) + QStringLiteral(" fps"));
}

QString TFrmClipmint::HelpPageAddress() const {
    return QString::fromLatin1(CurrentLanguage == QLatin1String("Chinese") ? kHelpPageChinese : kHelpPage);
}

QString TFrmClipmint::HomePageAddress() const {
    return QString::fromLatin1(CurrentLanguage == QLatin1String("Chinese") ? kHomePageChinese : kHomePage);
}

} // namespace clipmint
