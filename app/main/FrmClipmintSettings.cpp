// The main window's settings: Options.ini mapped onto the controls and fields, and the watermark
// picture kept between runs.
#include "app/core/Settings.h"
#include "app/core/SharedSettings.h"
#include "app/language/WindowLanguage.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

#include <stdexcept>

namespace clipmint {

void TFrmClipmint::LoadOptions() {
    const std::string dir = form_.AppDir.toStdString();
    const TClipmintOptions o = clipmint::LoadOptions(dir);
    const std::string picture = WatermarkPictureToLoad(dir, o);
    TFlagScope suppress(form_.State.SuppressChange);
    TakeWindowOptions(o, form_.CurrentLanguage, form_.AppVersion, form_.State);
    form_.State.MaxWHAsk = o.MaxWHAsk;
    CheckBoxCustom->SetChecked(false);
    SpinEditScale->SetValue(o.Scale);
    SpinEditSpeed->SetValue(o.Speed);
    ComboBoxFrameCount->SetItemIndex(o.FrameCount);
    ComboBoxColor->SetItemIndex(o.Color);
    LabelGifLoop->SetChecked(o.Loop);
    LabelPos->SetCaption(WatermarkPositionText(form_.State.WMPosX, form_.State.WMPosY));
    if (!picture.empty())
        form_.LoadWatermarkPicture(picture);
}

void TFrmClipmint::SaveOptions() {
    TClipmintOptions o;
    o.Scale = SpinEditScale->IntValue();
    o.Speed = SpinEditSpeed->IntValue();
    o.FrameCount = ComboBoxFrameCount->ItemIndex();
    o.Color = ComboBoxColor->ItemIndex();
    o.Loop = LabelGifLoop->Checked();
    o.MaxWHAsk = form_.State.MaxWHAsk;
    GiveWindowOptions(form_.CurrentLanguage, form_.AppVersion, form_.State, o);
    const TImageBitmap& wm = form_.WatermarkBitmap;
    const std::string error =
        clipmint::SaveOptions(form_.AppDir.toStdString(), o, form_.HasWatermark(),
                              [&wm](const std::string& path) { wm.SaveImageFile(path); });
    // What could be written is; what could not is reported (the watermark, or the settings file).
    if (!error.empty())
        throw std::runtime_error(error);
}

} // namespace clipmint
