// Saving the clip as a legacy GIF: the checks and the frame-count question of the Save button, the
// conversion into the frame list with the progress panel, and the writer's progress.
#include <algorithm>

#include "legacy/main/FrmClipmint.h"

namespace clipmint::legacy {

// The main window as the conversion's surroundings: its seek, its progress panel and its Cancel.
class TFrmClipmint::TWindowClipHost final : public IClipHost {
  public:
    explicit TWindowClipHost(TFrmClipmint& form) : form_(form) {}

    bool SeekToClipStart(TMediaTime target) override { return form_.SeekTo(true, true, target, true); }
    void UpdateProgress(bool showCancel, TConversionStage stage, int64_t total, int64_t done) override {
        form_.UpdateProgress(showCancel, StageText(stage), total, done);
    }
    bool CancelRequested() override { return form_.State.CancelRequested; }

  private:
    QString StageText(TConversionStage stage) const {
        switch (stage) {
        case TConversionStage::Locating:
            return form_.MsgText(&TLegacyMessages::MS_Process1);
        case TConversionStage::Processing:
            return form_.MsgText(&TLegacyMessages::MS_Process2);
        case TConversionStage::Compressing:
        case TConversionStage::Saving:
            return form_.MsgText(&TLegacyMessages::MS_Process3);
        }
        return {};
    }

    TFrmClipmint& form_;
};

TLegacyGifOptions TFrmClipmint::GifOptions() const {
    // A field left blank counts as the nearest value of its range.
    const auto value = [](const TSpinEdit* s) {
        return std::clamp(s->IntValue(), static_cast<int>(s->Min()), static_cast<int>(s->Max()));
    };
    TLegacyGifOptions o;
    o.Geometry = {CheckBoxStretch->Checked(), value(SpinEditScale), value(SpinEditWidth),
                  value(SpinEditHeight),      value(SpinEditX),     value(SpinEditY)};
    o.FrameStep = std::max(ComboBoxFrameCount->ItemIndex(), 0) + 1;
    o.ColorBits = std::clamp(ComboBoxColor->ItemIndex() + 2, 2, 8);
    o.Quality = value(SpinEditQuality);
    o.Loop = LabelGifLoop->Checked();
    o.SpeedFactor = SpeedFactorOf(SpinEditSpeed->IntValue());
    return o;
}

void TFrmClipmint::BtnSaveClick() {
    if (State.Busy)
        return;
    if (!TrackBarPlay->isEnabled()) {
        ShowMessageBox(&TLegacyMessages::MS_InfoOpenFile, &TLegacyMessages::MS_Info, TMsgIcon::Information);
        return;
    }
    // The marks themselves, not the labels' texts: a language switch changes what "not set" reads.
    if (!IsClipMarked()) {
        ShowMessageBox(&TLegacyMessages::MS_InfoSetClip, &TLegacyMessages::MS_Info, TMsgIcon::Information);
        return;
    }
    const TLegacyGifOptions options = GifOptions();
    // A crop window wholly outside the picture would give frames of nothing but the dark floor.
    if (CropMissesPicture(options.Geometry, State.VideoWidth, State.VideoHeight)) {
        ShowMessageBox(&TLegacyMessages::MS_InfoMargin, &TLegacyMessages::MS_Info, TMsgIcon::Information);
        return;
    }
    const int64_t n = EstimateClipFrames(State.ClipStart, State.ClipEnd, FrameDurationSec, options.FrameStep);
    if (n > State.MaxFrameCountAsk) {
        const TMsgResult answer = Dialogs().MessageBox(
            this, QString::fromStdString(FrameCountQuestion(Messages.MS_InfoFrame, n)),
            MsgText(&TLegacyMessages::MS_Info), TMsgIcon::Question, TMsgButtons::YesNo, TMsgResult::Yes);
        if (answer != TMsgResult::Yes)
            return;
    }
    if (!SaveDialog1->Execute(Dialogs(), this))
        return;
    ConvertClipToGif(SaveDialog1->FileName(), options);
}

void TFrmClipmint::ConvertClipToGif(const QString& fileName, const TLegacyGifOptions& options) {
    State.Busy = true;
    State.CancelRequested = false;
    PanelGif->SetEnabled(false);
    const auto cleanUp = [this] {
        HideProgressPanel();
        ShowCurrentFrame();
        State.Busy = false;
        PanelGif->SetEnabled(true);
    };
    try {
        ShowProgressPanel(false, MsgText(&TLegacyMessages::MS_Process1), 100, 0);
        TWindowClipHost host(*this);
        ConvertLegacyClip(Decoder(), host, fileName.toStdString(),
                          {State.ClipStart, State.ClipEnd, FrameDurationSec}, options,
                          {&WatermarkBitmap, State.WMPosX, State.WMPosY}, FrameStore);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void TFrmClipmint::GifProgress(int percent) {
    if (BtnCancel->isHidden())
        UpdateProgress(false, MsgText(&TLegacyMessages::MS_Process3), -1, percent);
}

} // namespace clipmint::legacy
