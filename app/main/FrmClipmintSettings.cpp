// The main window's settings: Options.ini mapped onto the controls and fields, and the watermark
// picture kept between runs.
#include "app/core/Settings.h"
#include "app/core/SharedSettings.h"
#include "app/language/WindowLanguage.h"
#include "app/main/FrmClipmint.h"

namespace clipmint {

void TFrmClipmint::LoadOptions() {
    const std::string dir = shell_.AppDir().toStdString();
    const TClipmintOptions o = clipmint::LoadOptions(dir);
    const std::string picture = KeptWatermarkPicture(WatermarkPicturePath(dir), o);
    shell_.Suppressed([&] {
        shell_.TakeWindowOptions(WindowOptionsOf(o));
        MaxWHAsk = o.MaxWHAsk;
        CheckBoxCustom->SetChecked(false);
        SpinEditScale->SetValue(o.Scale);
        SpinEditSpeed->SetValue(o.Speed);
        ComboBoxFrameCount->SetItemIndex(o.FrameCount);
        ComboBoxColor->SetItemIndex(o.Color);
        LabelGifLoop->SetChecked(o.Loop);
        LabelPos->SetCaption(WatermarkPositionText(o.WMPosX, o.WMPosY));
        if (!picture.empty())
            shell_.LoadWatermarkPicture(picture);
    });
}

void TFrmClipmint::SaveOptions() {
    TClipmintOptions o;
    o.Scale = SpinEditScale->IntValue();
    o.Speed = SpinEditSpeed->IntValue();
    o.FrameCount = ComboBoxFrameCount->ItemIndex();
    o.Color = ComboBoxColor->ItemIndex();
    o.Loop = LabelGifLoop->Checked();
    o.MaxWHAsk = MaxWHAsk;
    PutWindowOptions(shell_.WindowOptions(), o);
    const TImageBitmap& wm = *shell_.Watermark().Bitmap;
    // What could be written is; what could not is raised (the watermark, or the settings file).
    clipmint::SaveOptions(shell_.AppDir().toStdString(), o, shell_.HasWatermark(),
                          [&wm](const std::string& path) { wm.SaveImageFile(path); });
}

} // namespace clipmint
