// Clipmint's main window: where the shared controls stand, the texts it gives the shell, and the video
// information.
#include "app/main/FrmClipmint.h"

#include "platform/core/Numeric.h"

namespace clipmint {

namespace {

// The shared controls in Clipmint's window: the video panel over the clip panel, the marks in a panel
// of their own under the clip's length; a thumb that snaps to the picture shown.
TShellLayout ClipmintLayout() {
    TShellLayout l;
    l.helpButton = QRect(376, 36, 90, 36);
    l.commandRowDims = false;
    l.busyDisablesControls = true;
    l.languageSwitch = false;
    l.videoPanel = QRect(12, 78, 455, 293);
    l.openPicture = QRect(40, 56, 128, 128);
    l.view = QRect(22, 30, 412, 180);
    l.viewColor = Qt::black;
    l.timeLabel = QRect(22, 216, 0, 0);
    l.timeCaption = QStringLiteral("00:00:00.000 / 00:00:00.000");
    l.trackBar = QRect(1, 233, 453, 23);
    l.trackMax = 500;
    l.stepTop = 260;
    l.stepLefts[0] = 78;
    l.stepLefts[1] = 178;
    l.stepLefts[2] = 278;
    l.progressPanel = QPoint(93, 85);
    l.marksPanel = QRect(12, 371, 455, 50);
    l.clipLength = QRect(132, 3, 189, 21);
    l.setStart = QRect(6, 13, 100, 26);
    l.goToStart = QRect(106, 13, 24, 26);
    l.startLabel = QRect(132, 25, 94, 21);
    l.endLabel = QRect(227, 25, 94, 21);
    l.goToEnd = QRect(323, 13, 24, 26);
    l.setEnd = QRect(347, 13, 100, 26);
    l.watermarkViewParent = QStringLiteral("PanelGif");
    l.watermarkView = QRect(208, 116, 244, 46);
    l.watermarkViewFrame = kPanelBorder;
    l.helpPage = QStringLiteral("https://clipmint.app/help/");
    l.helpPageChinese = QStringLiteral("https://clipmint.app/zh/help/");
    l.homePage = QStringLiteral("https://clipmint.app/");
    l.homePageChinese = QStringLiteral("https://clipmint.app/zh/");
    return l;
}

} // namespace

TShellLayout TFrmClipmint::Layout() {
    return ClipmintLayout();
}

TFrmClipmint::TFrmClipmint(IMainShell& shell, TMainWindowKey) : shell_(shell) {}

QString TFrmClipmint::ShellText(TShellText text) const {
    return ShellTextOf(Messages, text);
}

void TFrmClipmint::LayoutSeparators() {
    SeparatorGif->move(LabelGif->x() + LabelGif->width(), SeparatorGif->y());
    SeparatorGif->resize(410 - LabelGif->width(), SeparatorGif->height());
}

void TFrmClipmint::ShowVideoInfo(bool clear) {
    if (clear) {
        LabelVideoSize->SetCaption(QString());
        return;
    }
    const QString gap(6, QLatin1Char(' '));
    LabelVideoSize->SetCaption(
        MsgText(&TMessages::MS_VideoWidth) + QStringLiteral(": ") + QString::number(shell_.VideoWidth()) +
        gap + MsgText(&TMessages::MS_VideoHeight) + QStringLiteral(": ") +
        QString::number(shell_.VideoHeight()) + gap + MsgText(&TMessages::MS_VideoDelay) +
        QStringLiteral(": ") + QString::number(Round(1000.0 / shell_.FrameDurationMs())) +
        QStringLiteral(" fps"));
}

} // namespace clipmint
