// The main window's settings: Options.ini mapped onto the controls and fields, and the watermark
// picture kept between runs.
#include "app/core/Settings.h"
#include "app/language/WindowLanguage.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

#include <stdexcept>

namespace clipmint {

void TFrmClipmint::LoadOptions() {
    const std::string dir = AppDir.toStdString();
    const TClipmintOptions o = clipmint::LoadOptions(dir);
    {
        TFlagScope suppress(State.SuppressChange);
        CurrentLanguage = QString::fromStdString(o.Language);
        CheckBoxCustom->SetChecked(false);
        AppVersion = QString::fromStdString(o.Version);
        SpinEditScale->SetValue(o.Scale);
        SpinEditSpeed->SetValue(o.Speed);
        ComboBoxFrameCount->SetItemIndex(o.FrameCount);
        ComboBoxColor->SetItemIndex(o.Color);
        LabelGifLoop->SetChecked(o.Loop);
        State.MaxFrameCountAsk = o.MaxFrameCountAsk;
        State.MaxWHAsk = o.MaxWHAsk;
        State.WMPosX = o.WMPosX;
        State.WMPosY = o.WMPosY;
        LabelPos->SetCaption(WatermarkPositionText(State.WMPosX, State.WMPosY));
        const std::string picture = WatermarkPictureToLoad(dir, o);
        if (!picture.empty())
            LoadWatermarkPicture(picture);
    }
}

void TFrmClipmint::SaveOptions() {
    TClipmintOptions o;
    o.Language = CurrentLanguage.toStdString();
    o.Version = AppVersion.toStdString();
    o.Scale = SpinEditScale->IntValue();
    o.Speed = SpinEditSpeed->IntValue();
    o.FrameCount = ComboBoxFrameCount->ItemIndex();
    o.Color = ComboBoxColor->ItemIndex();
    o.Loop = LabelGifLoop->Checked();
    o.MaxFrameCountAsk = State.MaxFrameCountAsk;
    o.MaxWHAsk = State.MaxWHAsk;
    o.WMPosX = State.WMPosX;
    o.WMPosY = State.WMPosY;
    const TImageBitmap& wm = WatermarkBitmap;
    const std::string error = clipmint::SaveOptions(
        AppDir.toStdString(), o, HasWatermark(), [&wm](const std::string& path) { wm.SaveImageFile(path); });
    // What could be written is; what could not is reported (the watermark, or the settings file).
    if (!error.empty())
        throw std::runtime_error(error);
}

} // namespace clipmint
