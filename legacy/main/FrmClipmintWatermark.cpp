// The legacy window's side of the preview and the watermark windows: it hands them its picture, its
// watermark, the current options and the legacy way of building a frame, and takes the new watermark
// back. Every change of the size or colour options, and a confirmed watermark, opens the preview.
#include "app/core/FrameBuilder.h"
#include "app/language/WindowLanguage.h"
#include "app/preview/FrmPreveiw.h"
#include "app/watermark/FrmWaterMark.h"
#include "legacy/main/FrmClipmint.h"

namespace clipmint::legacy {

namespace {

// The legacy preview: the frame as the legacy conversion sizes it, reduced without diffusion and
// lifted, over a fainter, unhatched picture in a smaller window.
TPreviewProfile LegacyPreviewProfile() {
    TPreviewProfile p;
    p.BuildFrame = [](const TFrameBitmap& picture, TImageBitmap& frame, const TPreviewOptions& o,
                      const TImageBitmap* watermark) {
        TImageBitmap source;
        CopyFrameToImage(picture, source);
        BuildPreviewFrame(source, frame, {o.Stretch, o.Scale, o.Width, o.Height, o.X, o.Y}, watermark,
                          o.WatermarkX, o.WatermarkY, o.ColorBits);
    };
    p.BackgroundTransparency = 50;
    p.HatchCrop = false;
    p.ChineseFont = kLegacyChineseFont;
    // The design's controls, with 8-pixel margins to the right and below: the 500 x 370 window of a
    // usual tool-window frame.
    p.Layout = {{484, 332}, {8, 8, 467, 281}, {8, 296}, {8, 312}, {309, 301, 79, 23}, {389, 301, 79, 23}};
    p.FontPixels = 11;
    return p;
}

} // namespace

TPreviewOptions TFrmClipmint::PreviewOptions() const {
    return {CheckBoxStretch->Checked(), SpinEditScale->IntValue(), SpinEditWidth->IntValue(),
            SpinEditHeight->IntValue(), SpinEditX->IntValue(),     SpinEditY->IntValue(),
            shell_.Watermark().X,       shell_.Watermark().Y,      ComboBoxColor->ItemIndex() + 2};
}

void TFrmClipmint::BtnPreviewClick() {
    shell_.ShowPreview(
        Preview, BtnPreview->Caption(), PreviewOptions(), [this] { BtnPreviewClick(); },
        LegacyPreviewProfile());
}

void TFrmClipmint::ClosePreview() {
    Preview.Close();
}

void TFrmClipmint::BtnWMClick() {
    // The dialogs take Clipmint's message record; the legacy texts they show fill it.
    TMessages texts;
    texts.MS_Error = Messages.MS_Error;
    texts.MS_Info = Messages.MS_Info;
    texts.MS_InfoFileErr = Messages.MS_InfoFileErr;
    texts.MS_InfoDelete = Messages.MS_InfoDelete;
    TWatermarkSetup setup;
    setup.Messages = &texts;
    setup.ScaleCrop = [](const TFrameBitmap& picture, TImageBitmap& frame, const TFrameGeometry& g) {
        TImageBitmap source;
        CopyFrameToImage(picture, source);
        ScaleCropFrame(source, frame, TLegacyGeometry{g.Stretch, g.Scale, g.Width, g.Height, g.X, g.Y});
    };
    setup.ChineseFont = kLegacyChineseFont;
    setup.DesignFile = QString::fromStdString(LegacyTextWatermarkPath(""));
    const TFrameGeometry geometry{CheckBoxStretch->Checked(), SpinEditScale->IntValue(),
                                  SpinEditWidth->IntValue(),  SpinEditHeight->IntValue(),
                                  SpinEditX->IntValue(),      SpinEditY->IntValue()};
    if (!shell_.RunWatermarkDialog(setup, BtnWM->Caption(), geometry))
        return;
    shell_.ShowEditedWatermark(shell_.HasWatermark());
    LabelPos->SetCaption(WatermarkPositionText(shell_.Watermark().X, shell_.Watermark().Y));
    SpinEditScaleChange();
}

} // namespace clipmint::legacy
