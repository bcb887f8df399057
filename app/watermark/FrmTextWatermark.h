#pragma once
// TFrmTextWatermark: the text-watermark editor, a small vector editor. Text objects over a background
// of one colour and a chosen opacity; on OK the design is kept in the design file and rendered into a
// bitmap with an alpha plane, which becomes the watermark.
#include "app/watermark/WatermarkSetup.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Editors.h"
#include "platform/ui/Form.h"
#include "platform/ui/Pickers.h"
#include "platform/views/VectorView.h"

namespace clipmint {

class TFrmTextWatermark : public TForm {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 652;
    static constexpr int kClientHeight = 410;
    // The largest side of a watermark the watermark dialog keeps; a new design's background is no
    // larger.
    static constexpr int kMaxBackgroundSide = kMaxEditedBackgroundSide;

    explicit TFrmTextWatermark(const TWatermarkSetup& setup);

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    friend bool EditTextWatermark(const TWatermarkSetup& setup, const QString& caption, int width, int height,
                                  TImageBitmap& target);

    bool Updating = false;

    TLabel* LabelInfo1 = nullptr;
    TLabel* LabelInfo2 = nullptr;
    TLabel* LabelInfo3 = nullptr;
    TPanel* PanelSide = nullptr;
    TButton* BtnAdd = nullptr;
    TLabel* LabelWidth = nullptr;
    TSpinEdit* SpinEditWidth = nullptr;
    TLabel* LabelHeight = nullptr;
    TSpinEdit* SpinEditHeight = nullptr;
    TLabel* LabelTransp = nullptr;
    TSpinEdit* SpinEditTran = nullptr;
    TLabel* LabelBkColor = nullptr;
    TPanel* PanelColor = nullptr;
    TFontComboBox* FontComboBoxName = nullptr;
    TSpinEdit* SpinEditFontSize = nullptr;
    TColorComboBox* ColorComboBoxFont = nullptr;
    TButton* BtnBold = nullptr;
    TButton* BtnItalic = nullptr;
    TButton* BtnfsUnderline = nullptr;
    TSpinEdit* SpinEditAngle = nullptr;
    TCheckBox* CheckBoxShadow = nullptr;
    TVectorView* VectorView1 = nullptr;
    TButton* BtnFit = nullptr;
    TButton* BtnReal = nullptr;
    TButton* BtnZoomIn = nullptr;
    TButton* BtnZoomOut = nullptr;
    TButton* BtnOk = nullptr;
    TButton* BtnCancel = nullptr;

    // The design file's full name.
    QString DesignFileName() const;
    // False, with nothing changed and the reason in why, for a design file that cannot be read.
    bool LoadDesign(const QString& fileName, std::string& why);
    // A design for a GIF frame of width x height: its background is that size brought within
    // kMaxBackgroundSide a side, keeping the aspect ratio.
    void NewDesign(int width, int height);
    void SyncPanelFromLayer();
    void ApplyTextProperty(TVectorView& view, int handle, int tag);
    void ApplyToolbarFont(TVectorView& view, int handle);
    void BeginPutText(TVectorView& view);
    // Whether the design makes a watermark: a visible text, or a background that is not fully
    // transparent.
    bool HasWatermark() const;
    // Renders the design (kept by OK) into the target; false when it makes no watermark.
    bool RenderWatermark(TImageBitmap& target);
    // Moves a relabelled background label that grew too wide to the side panel's left edge.
    void PlaceSideLabels();

    void FontComboBoxNameChange(int tag);
    void SpinEditWidthChange();
    void PanelColorClick();
    void BtnAddClick();
    void VectorView1NewObject(int handle);
    void VectorView1SelectObject();
    void VectorView1KeyDown(int key);
    void BtnFitClick();
    void BtnRealClick();
    void BtnZoomInClick();
    void BtnZoomOutClick();
    void BtnOkClick();

    void CreateToolbar();
    void CreateSidePanel();
    void FormCreate();
    QColor PanelColorValue() const;
    void SetPanelColor(const QColor& c);
    TWatermarkSetup setup_;
    QColor panelColor_ = Qt::white;
};

// Runs the editor; true when the user confirmed and a watermark was rendered into the target.
bool EditTextWatermark(const TWatermarkSetup& setup, const QString& caption, int width, int height,
                       TImageBitmap& target);

} // namespace clipmint
