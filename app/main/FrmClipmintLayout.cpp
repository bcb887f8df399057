// Clipmint's own controls (the video facts, the empty-state hints, the GIF options), each at its place,
// with its design caption, hint and state.
#include "app/main/FrmClipmint.h"
#include "platform/ui/Properties.h"

namespace clipmint {

// Hints come first, then the options panel. BindOptionEvents comes last because it attaches
// handlers to the spin edits, check boxes and combo box that CreateOptionsPanel creates.
void TFrmClipmint::CreateOwnControls() {
    CreateEmptyStateHints();
    CreateOptionsPanel();
    BindOptionEvents();
}

// The hint labels are children of the shell's PanelVideo and sit at fixed design positions.
// LabelVideoSize is the only one drawn in the caption blue.
void TFrmClipmint::CreateEmptyStateHints() {
    TPanel* panel = shell_.Shell().PanelVideo;
    LabelVideoSize =
        shell_.NewLabel(panel, QStringLiteral("LabelVideoSize"), QPoint(22, 9), QStringLiteral("Video info"));
    LabelVideoSize->SetTextColor(kCaptionBlue);
    LabelStep1 = shell_.NewLabel(panel, QStringLiteral("LabelStep1"), QPoint(188, 78),
                                 QStringLiteral("Step1 - Open a video file."));
    LabelStep2 = shell_.NewLabel(panel, QStringLiteral("LabelStep2"), QPoint(188, 100),
                                 QStringLiteral("Step2 - Set video clip start and end tags."));
    LabelStep3 = shell_.NewLabel(panel, QStringLiteral("LabelStep3"), QPoint(188, 122),
                                 QStringLiteral("Step3 - Set GIF options."));
    LabelStep4 = shell_.NewLabel(panel, QStringLiteral("LabelStep4"), QPoint(188, 144),
                                 QStringLiteral("Step4 - Save as GIF."));
    // The hints stand beside the open picture, under the video shown once one is open.
    for (TLabel* l : {LabelStep1, LabelStep2, LabelStep3, LabelStep4}) {
        l->SetTextColor(QColor(40, 56, 80));
        l->stackUnder(shell_.Shell().PanelViewBk);
    }
}

// PanelGif is a child of the shell window at a fixed design rectangle. Every option control is
// parented to PanelGif, so all the points and rectangles below are relative to it.
void TFrmClipmint::CreateOptionsPanel() {
    PanelGif = new TPanel(&shell_.Window(), QStringLiteral("PanelGif"));
    PanelGif->setGeometry(12, 428, 455, 193);
    LabelGif =
        shell_.NewLabel(PanelGif, QStringLiteral("LabelGif"), QPoint(4, 0), QStringLiteral("GIF options"));
    LabelGif->SetTextColor(kCaptionBlue);
    SeparatorGif = new TSeparator(PanelGif, QStringLiteral("SeparatorGif"));
    SeparatorGif->setGeometry(7, 10, 400, 2);

    // Captions left of a field end at x 80 whatever their text, centred on the field's row.
    const auto fieldLabel = [this](const QString& name, QPoint at, const QWidget* field,
                                   const QString& caption) {
        return shell_.NewFieldLabel(PanelGif, name, at, 80, field, caption);
    };
    // Each spin edit is 50 x 21 at the given point and starts with a maximum of 500.
    // SpinEditScaleChange later replaces that maximum for width, height, X and Y with the limits
    // for the video. The tag is stored as the widget's dynamic "Tag" property.
    const auto spin = [this](const QString& name, QPoint at, double min, double value, double increment,
                             int tag) {
        auto* s = new TSpinEdit(PanelGif, name);
        s->setGeometry(at.x(), at.y(), 50, 21);
        s->SetMin(min);
        s->SetMax(500);
        s->SetIncrement(increment);
        // The value is set after the minimum, maximum and increment, so it is placed into a range
        // that is already complete.
        s->SetValue(value);
        s->setProperty("Tag", tag);
        return s;
    };
    SpinEditScale = spin(QStringLiteral("SpinEditScale"), QPoint(83, 31), 1, 20, 5, 1);
    // Each caption is made after its field, because fieldLabel needs the field to place the
    // caption on that field's row.
    LabelGifSize =
        fieldLabel(QStringLiteral("LabelGifSize"), QPoint(-1, 28), SpinEditScale, QStringLiteral("Size"));
    Label2 = shell_.NewLabel(PanelGif, QStringLiteral("Label2"), QPoint(137, 35), QStringLiteral("%"));
    CheckBoxCustom = new TCheckBox(PanelGif, QStringLiteral("CheckBoxCustom"));
    CheckBoxCustom->setGeometry(158, 33, 62, 17);
    CheckBoxCustom->SetCaption(QStringLiteral("Custom"));
    LabelGifWidth =
        shell_.NewLabel(PanelGif, QStringLiteral("LabelGifWidth"), QPoint(223, 35), QStringLiteral("W"));
    // Width and height start at their minimum of 10. They follow the video only once
    // SpinEditScaleChange runs with a video open.
    SpinEditWidth = spin(QStringLiteral("SpinEditWidth"), QPoint(236, 31), 10, 10, 5, 3);
    LabelGifHeight =
        shell_.NewLabel(PanelGif, QStringLiteral("LabelGifHeight"), QPoint(292, 35), QStringLiteral("H"));
    SpinEditHeight = spin(QStringLiteral("SpinEditHeight"), QPoint(302, 31), 10, 10, 5, 3);
    CheckBoxStretch = new TCheckBox(PanelGif, QStringLiteral("CheckBoxStretch"));
    CheckBoxStretch->setGeometry(357, 33, 90, 17);
    CheckBoxStretch->SetCaption(QStringLiteral("Stretch"));
    LabelX = shell_.NewLabel(PanelGif, QStringLiteral("LabelX"), QPoint(227, 60), QStringLiteral("X"));
    SpinEditX = spin(QStringLiteral("SpinEditX"), QPoint(236, 56), 0, 0, 5, 2);
    LabelY = shell_.NewLabel(PanelGif, QStringLiteral("LabelY"), QPoint(293, 60), QStringLiteral("Y"));
    SpinEditY = spin(QStringLiteral("SpinEditY"), QPoint(302, 56), 0, 0, 5, 2);
    RzSeparator1 = new TSeparator(PanelGif, QStringLiteral("RzSeparator1"));
    RzSeparator1->setGeometry(83, 83, 382, 2);
    SpinEditSpeed = spin(QStringLiteral("SpinEditSpeed"), QPoint(83, 92), 10, 100, 10, 0);
    LabelGifSpeed =
        fieldLabel(QStringLiteral("LabelGifSpeed"), QPoint(48, 96), SpinEditSpeed, QStringLiteral("Speed"));
    Label3 = shell_.NewLabel(PanelGif, QStringLiteral("Label3"), QPoint(137, 96), QStringLiteral("%"));
    ComboBoxFrameCount = new TComboBox(PanelGif, QStringLiteral("ComboBoxFrameCount"));
    ComboBoxFrameCount->setGeometry(83, 116, 110, 21);
    LabelGifFrame = fieldLabel(QStringLiteral("LabelGifFrame"), QPoint(-2, 113), ComboBoxFrameCount,
                               QStringLiteral("Frame count"));
    // SaveGif uses the item index plus one as the frame step: "1/3" at index 2 gives a step of 3,
    // and "Original video" gives 1.
    ComboBoxFrameCount->SetItems({QStringLiteral("Original video"), QStringLiteral("1/2"),
                                  QStringLiteral("1/3"), QStringLiteral("1/4"), QStringLiteral("1/5"),
                                  QStringLiteral("1/6"), QStringLiteral("1/7"), QStringLiteral("1/8"),
                                  QStringLiteral("1/9"), QStringLiteral("1/10")});
    ComboBoxFrameCount->SetItemIndex(0);
    ComboBoxColor = new TComboBox(PanelGif, QStringLiteral("ComboBoxColor"));
    ComboBoxColor->setGeometry(83, 143, 110, 21);
    LabelGifColor =
        fieldLabel(QStringLiteral("LabelGifColor"), QPoint(53, 147), ComboBoxColor, QStringLiteral("Color"));
    ComboBoxColor->SetItems({QStringLiteral("4 color"), QStringLiteral("8 color"), QStringLiteral("16 color"),
                             QStringLiteral("32 color"), QStringLiteral("64 color"),
                             QStringLiteral("128 color"), QStringLiteral("256 color")});
    // ComboBoxColorChange passes the index plus two as bits per pixel. Index 4 ("64 color") gives
    // 6 bits, and the preview draws 2^6 = 64 colours. Index 0 gives 2 bits, which is 4 colours.
    ComboBoxColor->SetItemIndex(4);
    // SaveGif reads this check box into the GIF's Loop option, and SaveOptions stores it.
    LabelGifLoop = new TCheckBox(PanelGif, QStringLiteral("LabelGifLoop"));
    LabelGifLoop->setGeometry(83, 169, 110, 17);
    LabelGifLoop->SetCaption(QStringLiteral("Loop"));

    // BindWatermarkEvents binds the click handlers for both tool buttons.
    BtnPreview = shell_.NewButton(PanelGif, QStringLiteral("BtnPreview"), QRect(347, 0, 100, 24),
                                  QStringLiteral("Gif preview"), TButtonStyle::Tool);
    BtnWM = shell_.NewButton(PanelGif, QStringLiteral("BtnWM"), QRect(206, 88, 100, 24),
                             QStringLiteral("Watermark"), TButtonStyle::Tool);
    // LoadOptions and BtnWMClick later replace this caption with WatermarkPositionText.
    LabelPos =
        shell_.NewLabel(PanelGif, QStringLiteral("LabelPos"), QPoint(317, 97), QStringLiteral("X: 0  Y: 0"));

    // The design rectangles of the captions and rows are captured straight after creation, before
    // any other code moves the widgets.
    for (QWidget* w :
         std::initializer_list<QWidget*>{LabelGifSize, LabelGifSpeed, LabelGifFrame, LabelGifColor})
        fieldColumn_.Captions.emplace_back(w, w->geometry());
    for (QWidget* w : std::initializer_list<QWidget*>{SpinEditScale, Label2, SpinEditSpeed, Label3,
                                                      ComboBoxFrameCount, ComboBoxColor, LabelGifLoop})
        fieldColumn_.Rows.emplace_back(w, w->geometry());
    customDesign_ = CheckBoxCustom->geometry();

    // The check boxes and the captions start disabled; they become usable with the panel.
    for (QWidget* w : std::initializer_list<QWidget*>{
             LabelGifSize, Label2, CheckBoxCustom, LabelGifWidth, LabelGifHeight, CheckBoxStretch, LabelX,
             LabelY, LabelGifSpeed, Label3, LabelGifFrame, LabelGifColor, LabelGifLoop})
        w->setEnabled(false);
    PanelGif->InitEnabled(false);
}

} // namespace clipmint
