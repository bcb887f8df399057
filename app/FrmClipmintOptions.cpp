// The GIF option rules on the options panel: the size controls kept consistent with the video.
#include "app/FrmClipmint.h"
#include "app/GifOptionRules.h"
#include "platform/core/Numeric.h"

namespace clipmint {

void TFrmClipmint::SpinEditScaleChange() {
    // The flag is set below for the rest of the block, so any call made while this one runs
    // returns here at once.
    if (SuppressChange)
        return;
    {
        SuppressChange = true;
        // Clears the flag on every exit from the block, the early return for a missing video
        // included.
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear{SuppressChange};
        // Without a video there is no size to follow.
        if (VideoWidth <= 0 || VideoHeight <= 0)
            return;
        // Limits come from the current scale, the video size and the scale control's own range;
        // when the scale had to change it is written back first.
        const TGifSizeLimits limits =
            ComputeGifSizeLimits(SpinEditScale->IntValue(), VideoWidth, VideoHeight,
                                 Round32(SpinEditScale->Min()), Round32(SpinEditScale->Max()));
        if (limits.ScaleChanged)
            SpinEditScale->SetValue(limits.Scale);
        // The window sides and its offsets get the scaled picture's sides as their upper bound.
        SpinEditWidth->SetMax(limits.ScaledWidth);
        SpinEditX->SetMax(limits.ScaledWidth);
        SpinEditHeight->SetMax(limits.ScaledHeight);
        SpinEditY->SetMax(limits.ScaledHeight);

        const bool custom = CheckBoxCustom->Checked();
        const TGifSizeEnables enables = GifSizeEnables(custom, CheckBoxStretch->Checked());
        SpinEditWidth->setEnabled(enables.Size);
        SpinEditHeight->setEnabled(enables.Size);
        CheckBoxStretch->setEnabled(enables.Stretch);
        SpinEditX->setEnabled(enables.Offsets);
        SpinEditY->setEnabled(enables.Offsets);

        // The window is read back after the bounds and enables change, and the fitted result is
        // written into all four controls.
        const TGifWindow w =
            FitGifWindow({SpinEditWidth->IntValue(), SpinEditHeight->IntValue(), SpinEditX->IntValue(),
                          SpinEditY->IntValue()},
                         custom, CheckBoxStretch->Checked(), limits.ScaledWidth, limits.ScaledHeight);
        SpinEditWidth->SetValue(w.Width);
        SpinEditHeight->SetValue(w.Height);
        SpinEditX->SetValue(w.X);
        SpinEditY->SetValue(w.Y);
        if (!custom)
            CheckBoxStretch->SetChecked(true);
    }
    // Reached only with a loaded video, because the early return leaves the whole method; the flag
    // is already cleared when the preview is drawn.
    ComboBoxColorChange();
}

void TFrmClipmint::ComboBoxColorChange() {
    RenderPreview(CheckBoxStretch->Checked(), SpinEditScale->IntValue(), SpinEditWidth->IntValue(),
                  SpinEditHeight->IntValue(), SpinEditX->IntValue(), SpinEditY->IntValue(), WMPosX, WMPosY,
                  ComboBoxColor->ItemIndex() + 2);
}

} // namespace clipmint
