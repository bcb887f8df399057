// The working controls' enabled states and the progress panel over the video area.
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

namespace clipmint {

void TFrmClipmint::SetBusy(bool disabled) {
    PanelGif->SetEnabled(!disabled);
    PanelCut->SetEnabled(!disabled);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnPrvKeyFrame, BtnNextFrame, BtnNextKeyFrame,
                                                      TrackBarPlay, BtnOpen, BtnSave, BtnHelp, LabelPTS})
        w->setEnabled(!disabled);
}

void TFrmClipmint::SetVideoLoaded(bool loaded) {
    TFlagScope suppress(SuppressChange);
    SetBusy(!loaded);
    ImageWM->SetBackground(loaded ? QColor(Qt::white) : kFormColor);
    if (!loaded) {
        TrackBarPlay->SetPosition(0);
        TrackBarPlay->SetSelStart(0);
        TrackBarPlay->SetSelEnd(0);
        LabelStart->SetCaption(MsgText(&TMessages::MS_NAStr));
        LabelEnd->SetCaption(MsgText(&TMessages::MS_NAStr));
        BtnGoToStart->setEnabled(false);
        BtnGoToEnd->setEnabled(false);
    } else {
        // The clip panel gives its buttons back the states they had when it was disabled, which can be
        // from before the marks were cleared: the go-to buttons follow the marks themselves.
        UpdateGoToButtons();
    }
}

void TFrmClipmint::ShowProgressPanel(bool showCancel, const QString& text, int64_t total, int64_t done) {
    PanelState->show();
    PanelState->raise();
    UpdateProgress(showCancel, text, total, done);
}

void TFrmClipmint::UpdateProgress(bool showCancel, const QString& text, int64_t total, int64_t done) {
    if (total > 0) {
        RzProgressBar1->SetTotalParts(total);
        RzProgressBar1->SetPartsComplete(0);
    }
    if (done >= 0)
        RzProgressBar1->SetPartsComplete(std::min(done, RzProgressBar1->TotalParts()));
    else
        RzProgressBar1->SetPartsComplete(
            std::min(RzProgressBar1->PartsComplete() + 1, RzProgressBar1->TotalParts()));
    BtnCancel->setVisible(showCancel);
    LabelWait->SetCaption(text);
    Application::ProcessMessages();
}

void TFrmClipmint::HideProgressPanel() {
    PanelState->hide();
    Application::ProcessMessages();
}

} // namespace clipmint
