/*
 * Shows the frame as it will enter the GIF with the watermark over it, and lets the user load,
 * design, size, place or remove that watermark. The vector view holds the frame as layer 0 and the
 * watermark, when there is one, as layer 1. WatermarkSource keeps the picture as loaded or
 * designed; the size boxes rescale a copy of it into layer 1, and the position boxes move layer 1.
 * EditWatermark fills and seeds the view before the dialog is shown, and after OK copies layer 1
 * and the position back to the caller. While Updating is set, the change handlers return early, so
 * boxes set by code don't rescale the layer.
 */
#include "app/watermark/FrmWaterMark.h"

#include <memory>

#include "app/core/FrameBuilder.h"
#include "app/language/WindowLanguage.h"
#include "app/watermark/DialogControls.h"
#include "app/watermark/FrmTextWatermark.h"

namespace clipmint {

namespace {

// An empty size box counts as 1.
int SizeValue(const TSpinEdit* s) {
    // std::max keeps ScaleTo from receiving a zero or negative side; for example, a box reading 0
    // scales to 1 pixel.
    return std::max(1, s->IntValue());
}

} // namespace

TFrmWaterMark::TFrmWaterMark(const TWatermarkSetup& setup)
    : TForm(*setup.Dialogs, QStringLiteral("FrmWaterMark")), setup_(setup) {
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(kClientWidth, kClientHeight);

    BtnLoadImage = new TButton(this, QStringLiteral("BtnLoadImage"), QStringLiteral("Load image"));
    BtnLoadImage->setGeometry(8, 8, 110, 25);
    BtnText = new TButton(this, QStringLiteral("BtnText"), QStringLiteral("Text watermark"));
    BtnText->setGeometry(124, 8, 110, 25);
    BtnClear = new TButton(this, QStringLiteral("BtnClear"), QStringLiteral("Remove"));
    BtnClear->setGeometry(240, 8, 90, 25);

    VectWM = new TVectorView(this, QStringLiteral("VectWM"));
    VectWM->setGeometry(8, 41, 480, 326);
    VectWM->SetAutoFit(true);
    VectWM->setFocusPolicy(Qt::NoFocus); // no mouse editing of layers here

    LabelSize = NewLabel(this, QStringLiteral("LabelSize"), QPoint(500, 45), QStringLiteral("Size"));
    LabelSize->SetFontStyle(true);
    LabelWidth = NewLabel(this, QStringLiteral("LabelWidth"), QPoint(508, 71), QStringLiteral("Width"));
    // SyncSizeFromLayer compares the layer's sides with these boxes' Max(), so a picture larger
    // than this limit is shrunk when it is loaded.
    SpinEditWidth =
        NewSpin(this, QStringLiteral("SpinEditWidth"), QRect(566, 67, 78, 22), 1, kMaxWatermarkSide, 100, 10);
    LabelHeight = NewLabel(this, QStringLiteral("LabelHeight"), QPoint(508, 99), QStringLiteral("Height"));
    SpinEditHeight = NewSpin(this, QStringLiteral("SpinEditHeight"), QRect(566, 95, 78, 22), 1,
                             kMaxWatermarkSide, 100, 10);
    LabelPos = NewLabel(this, QStringLiteral("LabelPos"), QPoint(500, 135), QStringLiteral("Position"));
    LabelPos->SetFontStyle(true);
    Label1 = NewLabel(this, QStringLiteral("Label1"), QPoint(508, 161), QStringLiteral("X"));
    SpinWMx = NewSpin(this, QStringLiteral("SpinWMx"), QRect(566, 157, 78, 22), -1000, 1000, 0, 5);
    Label2 = NewLabel(this, QStringLiteral("Label2"), QPoint(508, 189), QStringLiteral("Y"));
    SpinWMy = NewSpin(this, QStringLiteral("SpinWMy"), QRect(566, 185, 78, 22), -1000, 1000, 0, 5);

    BtnOk = new TButton(this, QStringLiteral("BtnOk"), QStringLiteral("Ok"));
    BtnOk->setGeometry(488, 377, 75, 25);
    BtnOk->setDefault(true);
    BtnOk->SetModalResult(TModalResult::Ok);
    BtnCancel = new TButton(this, QStringLiteral("BtnCancel"), QStringLiteral("Cancel"));
    BtnCancel->setGeometry(569, 377, 75, 25);
    BtnCancel->SetModalResult(TModalResult::Cancel);
    BtnCancel->SetCancel(true);

    OpenImageDialog1 = new TFileDialog(this, QStringLiteral("OpenImageDialog1"), false);
    OpenImageDialog1->SetFilter(QStringLiteral("(*.png)|*.png"));
    OpenImageDialog1->SetMustExist(true);

    // Both size boxes share one handler because each rescale needs the width and the height
    // together; the two position boxes share one for the same reason.
    SpinEditWidth->OnChange = Handler([this] { SpinEditWidthChange(); });
    SpinEditHeight->OnChange = Handler([this] { SpinEditWidthChange(); });
    SpinWMx->OnChange = Handler([this] { SpinWMxChange(); });
    SpinWMy->OnChange = Handler([this] { SpinWMxChange(); });
    BtnLoadImage->OnClick = Handler([this] { BtnLoadImageClick(); });
    BtnText->OnClick = Handler([this] { BtnTextClick(); });
    BtnClear->OnClick = Handler([this] { BtnClearClick(); });
}

// Adds layer 1 on the first call and replaces its bitmap on later calls, so the view never holds
// more than one watermark layer; the position always comes from the boxes, and layer 0 is made
// current again.
void TFrmWaterMark::SetWatermarkLayer(const TImageBitmap& bitmap) {
    if (VectWM->LayerCount() < 2)
        VectWM->AddBitmapLayer(bitmap);
    else
        VectWM->LayerAt(1).Bitmap.Assign(bitmap);
    VectWM->LayerAt(1).PosX = SpinWMx->IntValue();
    VectWM->LayerAt(1).PosY = SpinWMy->IntValue();
    VectWM->SetCurrentLayer(0);
    VectWM->Refresh();
}

// Copies layer 1's size into the boxes and clamps any side above a box's maximum. For example, an
// 800x300 picture with a maximum of 500 gives 500 and 300, and the layer is then rescaled to
// 500x300, so the aspect ratio is not kept.
void TFrmWaterMark::SyncSizeFromLayer() {
    if (VectWM->LayerCount() < 2)
        return;
    const TImageLayer& layer = VectWM->LayerAt(1);
    bool resize = false;
    // Updating makes any change handler fired by SetValue return early, so the layer is rescaled
    // at most once, after both boxes hold their final values.
    Updating = true;
    for (auto [box, side] :
         {std::pair{SpinEditWidth, layer.Width()}, std::pair{SpinEditHeight, layer.Height()}}) {
        if (box->Max() >= side) {
            box->SetValue(side);
        } else {
            box->SetValue(box->Max());
            resize = true;
        }
    }
    Updating = false;
    if (resize)
        SpinEditWidthChange();
}

void TFrmWaterMark::SpinEditWidthChange() {
    if (Updating || VectWM->LayerCount() < 2)
        return;
    // Each resize scales a fresh copy of WatermarkSource, so repeated resizes don't add up their
    // quality losses.
    TImageBitmap sized(WatermarkSource);
    sized.ScaleTo(SizeValue(SpinEditWidth), SizeValue(SpinEditHeight), TResampleFilter::rfFastLinear);
    VectWM->LayerAt(1).Bitmap = std::move(sized);
    VectWM->Refresh();
}

void TFrmWaterMark::SpinWMxChange() {
    if (Updating || VectWM->LayerCount() < 2)
        return;
    VectWM->LayerAt(1).PosX = SpinWMx->IntValue();
    VectWM->LayerAt(1).PosY = SpinWMy->IntValue();
    VectWM->Refresh();
}

void TFrmWaterMark::BtnLoadImageClick() {
    OpenImageDialog1->SetTitle(BtnLoadImage->Caption());
    // A cancelled file dialog leaves the layer and WatermarkSource as they were.
    if (!OpenImageDialog1->Execute(Dialogs(), this))
        return;
    if (LoadWatermarkFile(OpenImageDialog1->FileName().toStdString(), WatermarkSource)) {
        SetWatermarkLayer(WatermarkSource);
        SyncSizeFromLayer();
    } else {
        const TMessages& m = *setup_.Messages;
        Dialogs().MessageBox(this, QString::fromStdString(m.MS_InfoFileErr),
                             QString::fromStdString(m.MS_Error), TMsgIcon::None, TMsgButtons::Ok,
                             TMsgResult::Ok);
    }
}

void TFrmWaterMark::BtnTextClick() {
    const TImageLayer& base = VectWM->LayerAt(0);
    // The frame layer's size is passed to the editor as the frame size, and a confirmed design is
    // rendered straight into WatermarkSource.
    if (EditTextWatermark(setup_, BtnText->Caption(), base.Width(), base.Height(), WatermarkSource)) {
        SetWatermarkLayer(WatermarkSource);
        SyncSizeFromLayer();
    }
}

void TFrmWaterMark::BtnClearClick() {
    if (VectWM->LayerCount() < 2)
        return;
    const TMessages& m = *setup_.Messages;
    // Removal needs an explicit Yes; No is the default answer.
    if (Dialogs().MessageBox(this, QString::fromStdString(m.MS_InfoDelete), QString::fromStdString(m.MS_Info),
                             TMsgIcon::Question, TMsgButtons::YesNo, TMsgResult::No) != TMsgResult::Yes)
        return;
    VectWM->RemoveUpperLayers();
    // Once layer 1 is gone, the size and position handlers return early until a new watermark is
    // added.
    WatermarkSource.Clear();
}

bool EditWatermark(const TWatermarkSetup& setup, const QString& caption, const TFrameBitmap& frame,
                   TImageBitmap& watermark, const TFrameGeometry& geometry, int& posX, int& posY) {
    auto dlg = std::make_unique<TFrmWaterMark>(setup);
    dlg->SetCaption(caption);
    RelabelWindow(*dlg, setup.AppDir, setup.Language, setup.ChineseFont);
    TVectorView& view = *dlg->VectWM;
    // The view's updates stay locked while the frame and the caller's watermark are put in place,
    // and are unlocked before the dialog is shown.
    view.LockUpdate();
    setup.ScaleCrop(frame, view.LayerAt(0).Bitmap, geometry);
    if (IsWatermarkPicture(&watermark)) {
        dlg->WatermarkSource.Assign(watermark);
        dlg->SetWatermarkLayer(dlg->WatermarkSource);
        dlg->SyncSizeFromLayer();
    }
    dlg->SpinWMx->SetValue(posX);
    dlg->SpinWMy->SetValue(posY);
    view.UnlockUpdate();
    if (ShowModal(*dlg) != TModalResult::Ok)
        return false;
    // The caller gets layer 1, the bitmap at the size set in the boxes, not WatermarkSource; if no
    // watermark layer remains, the watermark is cleared.
    if (view.LayerCount() < 2)
        watermark.Clear();
    else
        watermark.Assign(view.LayerAt(1).Bitmap);
    posX = dlg->SpinWMx->IntValue();
    posY = dlg->SpinWMy->IntValue();
    return true;
}

} // namespace clipmint
