#pragma once
// TFrmWaterMark: the watermark dialog. The user loads a picture or designs a text watermark, sees it
// over the frame as it would enter the GIF, sizes and places it, or removes it. It works on borrowed
// bitmaps and writes the result into the caller's watermark only on OK.
#include "app/watermark/WatermarkSetup.h"
#include "platform/core/FrameBitmap.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Components.h"
#include "platform/ui/Editors.h"
#include "platform/ui/Form.h"
#include "platform/views/VectorView.h"

namespace clipmint {

class TFrmWaterMark : public TForm {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 652;
    static constexpr int kClientHeight = 410;
    static constexpr int kMaxWatermarkSide = 500;

    TFrmWaterMark(const TWatermarkSetup& setup);

  private:
    friend bool EditWatermark(const TWatermarkSetup& setup, const QString& caption, const TFrameBitmap& frame,
                              TImageBitmap& watermark, const TFrameGeometry& geometry, int& posX, int& posY);
    friend class TFrmWaterMarkTestAccess; // the tests' view of the picture as loaded or built

    // The picture as loaded or built; every resize starts from it.
    TImageBitmap WatermarkSource;
    bool Updating = false;

    TButton* BtnLoadImage = nullptr;
    TButton* BtnText = nullptr;
    TButton* BtnClear = nullptr;
    TVectorView* VectWM = nullptr;
    TLabel* LabelSize = nullptr;
    TLabel* LabelWidth = nullptr;
    TSpinEdit* SpinEditWidth = nullptr;
    TLabel* LabelHeight = nullptr;
    TSpinEdit* SpinEditHeight = nullptr;
    TLabel* LabelPos = nullptr;
    TLabel* Label1 = nullptr;
    TSpinEdit* SpinWMx = nullptr;
    TLabel* Label2 = nullptr;
    TSpinEdit* SpinWMy = nullptr;
    TButton* BtnOk = nullptr;
    TButton* BtnCancel = nullptr;
    TFileDialog* OpenImageDialog1 = nullptr;

    void SetWatermarkLayer(const TImageBitmap& bitmap);
    void SyncSizeFromLayer();
    void SpinEditWidthChange();
    void SpinWMxChange();
    void BtnLoadImageClick();
    void BtnTextClick();
    void BtnClearClick();

    TWatermarkSetup setup_;
};

// Runs the dialog over the frame built with the geometry; on OK writes the new watermark (or an empty
// bitmap) and the position and returns true. Cancel and the close box change nothing.
bool EditWatermark(const TWatermarkSetup& setup, const QString& caption, const TFrameBitmap& frame,
                   TImageBitmap& watermark, const TFrameGeometry& geometry, int& posX, int& posY);

} // namespace clipmint
