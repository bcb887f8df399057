// The main window's side of the preview and the watermark windows: it hands them its picture, its
// watermark and the current options, and takes the new watermark back.
#include "app/language/WindowLanguage.h"
#include "app/main/FrmClipmint.h"
#include "app/preview/FrmPreveiw.h"
#include "app/watermark/FrmWaterMark.h"

namespace clipmint {

void TFrmClipmint::BindWatermarkEvents() {
    BtnPreview->OnClick = shell_.Handler([this] { BtnPreviewClick(); });
    BtnWM->OnClick = shell_.Handler([this] { BtnWMClick(); });
}

void TFrmClipmint::BtnPreviewClick() {
    shell_.ShowPreview(
        Preview, BtnPreview->Caption(),
        {CheckBoxStretch->Checked(), SpinEditScale->IntValue(), SpinEditWidth->IntValue(),
         SpinEditHeight->IntValue(), SpinEditX->IntValue(), SpinEditY->IntValue(), shell_.Watermark().X,
         shell_.Watermark().Y, ComboBoxColor->ItemIndex() + 2},
        [this] { BtnPreview->Click(); }, PreviewProfile);
}

void TFrmClipmint::RenderPreview(bool stretch, int32_t scale, int32_t width, int32_t height, int32_t x,
                                 int32_t y, int32_t wmX, int32_t wmY, int32_t bitsPerPixel) {
    Preview.RenderLater({stretch, scale, width, height, x, y, wmX, wmY, bitsPerPixel});
}

void TFrmClipmint::ClosePreview() {
    Preview.Close();
}

void TFrmClipmint::BtnWMClick() {
    TWatermarkSetup setup;
    setup.Messages = &Messages;
    const TFrameGeometry geometry{CheckBoxStretch->Checked(), SpinEditScale->IntValue(),
                                  SpinEditWidth->IntValue(),  SpinEditHeight->IntValue(),
                                  SpinEditX->IntValue(),      SpinEditY->IntValue()};
    if (!shell_.RunWatermarkDialog(setup, BtnWM->Caption(), geometry))
        return;
    // Either side on purpose, as Clipmint always did: a thin picture (2 x 50) is kept but counts as none.
    const TImageBitmap& picture = *shell_.Watermark().Bitmap;
    shell_.ShowEditedWatermark(picture.Width() > 2 || picture.Height() > 2);
    LabelPos->SetCaption(WatermarkPositionText(shell_.Watermark().X, shell_.Watermark().Y));
    ComboBoxColorChange(); // the preview, when open, shows the new watermark
}

} // namespace clipmint
