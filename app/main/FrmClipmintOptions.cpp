// The GIF option rules on the options panel: the size controls kept consistent with the video.
#include "app/core/GifOptionRules.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/Numeric.h"

namespace clipmint {

namespace {

// The rule writes a field only where it corrects it: a value being typed that is still within the
// limit (below the minimum, blank, or a first digit) stays as typed until the field loses the focus.
void SetMaxIfChanged(TSpinEdit* edit, int32_t max) {
    if (edit->Max() != max)
        edit->SetMax(max);
}
void SetValueIfChanged(TSpinEdit* edit, int32_t value) {
    if (edit->IntValue() != value)
        edit->SetValue(value);
}

} // namespace

void TFrmClipmint::BindOptionEvents() {
    BindWatermarkEvents();
    const TNotifyEvent sizeRule = shell_.Handler([this] { SpinEditScaleChange(); });
    BindSizeFields(SpinEditScale, SpinEditWidth, SpinEditHeight, SpinEditX, SpinEditY, sizeRule);
    // A percentage too small for the video is raised only when the user leaves the field (see
    // SpinEditScaleChange). Leaving it otherwise changes no option, and the rule does not run again.
    SpinEditScale->OnExit = shell_.Handler([this] {
        if (ScaleRaiseWaits())
            SpinEditScaleChange();
    });
    CheckBoxCustom->OnClick = CheckBoxStretch->OnClick = sizeRule;
    ComboBoxColor->OnChange = shell_.Handler([this] { ComboBoxColorChange(); });
}

void TFrmClipmint::SpinEditScaleChange() {
    // Without a video there is no size to follow.
    if (shell_.ChangesSuppressed() || shell_.VideoWidth() <= 0 || shell_.VideoHeight() <= 0)
        return;
    shell_.Suppressed([this] {
        // The fields as the user left them, before the new limits clamp them.
        const TGifWindow fields = SizeFields();
        const TGifSizeLimits limits = ScaleLimits();
        // While the percentage is typed, a value that is too small may be the start of a larger one
        // (1 of 100): it is raised when the field is left. A value too large is lowered at once. The
        // limits already follow the percentage the field will hold.
        const bool raisedWhileTyping = SpinEditScale->Typing() && limits.Scale > SpinEditScale->IntValue();
        if (limits.ScaleChanged && !raisedWhileTyping)
            SpinEditScale->SetValue(limits.Scale);
        SetMaxIfChanged(SpinEditWidth, limits.ScaledWidth);
        SetMaxIfChanged(SpinEditX, limits.ScaledWidth);
        SetMaxIfChanged(SpinEditHeight, limits.ScaledHeight);
        SetMaxIfChanged(SpinEditY, limits.ScaledHeight);

        const bool custom = CheckBoxCustom->Checked();
        const TGifSizeEnables enables = GifSizeEnables(custom, CheckBoxStretch->Checked());
        SpinEditWidth->setEnabled(enables.Size);
        SpinEditHeight->setEnabled(enables.Size);
        CheckBoxStretch->setEnabled(enables.Stretch);
        SpinEditX->setEnabled(enables.Offsets);
        SpinEditY->setEnabled(enables.Offsets);

        const TGifWindow w = customWindow_.Fit(fields, custom, CheckBoxStretch->Checked(), limits.ScaledWidth,
                                               limits.ScaledHeight);
        SetValueIfChanged(SpinEditWidth, w.Width);
        SetValueIfChanged(SpinEditHeight, w.Height);
        SetValueIfChanged(SpinEditX, w.X);
        SetValueIfChanged(SpinEditY, w.Y);
        customWindow_.Shown(SizeFields());
        if (!custom)
            CheckBoxStretch->SetChecked(true);
    });
    ComboBoxColorChange();
}

TGifSizeLimits TFrmClipmint::ScaleLimits() const {
    return ComputeGifSizeLimits(SpinEditScale->IntValue(), shell_.VideoWidth(), shell_.VideoHeight(),
                                Round32(SpinEditScale->Min()), Round32(SpinEditScale->Max()));
}

bool TFrmClipmint::ScaleRaiseWaits() const {
    // Only a raise waits for the field to be left: the rule corrects everything else at once.
    return shell_.VideoWidth() > 0 && shell_.VideoHeight() > 0 && ScaleLimits().ScaleChanged;
}

TGifWindow TFrmClipmint::SizeFields() const {
    return {SpinEditWidth->IntValue(), SpinEditHeight->IntValue(), SpinEditX->IntValue(),
            SpinEditY->IntValue()};
}

void TFrmClipmint::ComboBoxColorChange() {
    RenderPreview(CheckBoxStretch->Checked(), SpinEditScale->IntValue(), SpinEditWidth->IntValue(),
                  SpinEditHeight->IntValue(), SpinEditX->IntValue(), SpinEditY->IntValue(),
                  shell_.Watermark().X, shell_.Watermark().Y, ComboBoxColor->ItemIndex() + 2);
}

} // namespace clipmint
