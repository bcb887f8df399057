// The legacy window's options: their handlers, Options.ini mapped onto the controls, the message
// table and the fonts of each language.
#include "app/core/SharedSettings.h"
#include "app/language/WindowLanguage.h"
#include "legacy/main/FrmClipmint.h"

namespace clipmint::legacy {

// One handler serves the scale, size, margin and colour fields, so a change in any of them
// refreshes the preview. It is passed to BindSizeFields and also set on the colour box.
void TFrmClipmint::BindOptionEvents() {
    const TNotifyEvent change = shell_.Handler([this] { SpinEditScaleChange(); });
    BindSizeFields(SpinEditScale, SpinEditWidth, SpinEditHeight, SpinEditX, SpinEditY, change);
    ComboBoxColor->OnChange = change;
    CheckBoxStretch->OnClick = shell_.Handler([this] { CheckBoxStretchClick(); });
    BtnPreview->OnClick = shell_.Handler([this] { BtnPreviewClick(); });
    BtnWM->OnClick = shell_.Handler([this] { BtnWMClick(); });
}

// Changes made inside shell_.Suppressed, such as LoadOptions filling the fields or VideoOpened,
// skip the preview.
void TFrmClipmint::SpinEditScaleChange() {
    if (!shell_.ChangesSuppressed())
        BtnPreviewClick();
}

void TFrmClipmint::CheckBoxStretchClick() {
    // X and Y can be edited only while stretch is off and the box itself is enabled. With no
    // video, SetVideoLoaded has disabled the box, so both margins stay disabled whatever the
    // checked state.
    const bool offsets = !CheckBoxStretch->Checked() && CheckBoxStretch->isEnabled();
    SpinEditX->setEnabled(offsets);
    SpinEditY->setEnabled(offsets);
    if (!shell_.ChangesSuppressed())
        BtnPreviewClick();
}

// ---- settings

void TFrmClipmint::LoadOptions() {
    const std::string dir = shell_.AppDir().toStdString();
    const TLegacyOptions o = LoadLegacyOptions(dir);
    // Every field is set while suppressed so that its handler does not open the preview.
    // CheckBoxStretchClick runs right after SetChecked so that the margin fields' enabled state
    // matches the loaded stretch value.
    shell_.Suppressed([&] {
        SpinEditScale->SetValue(o.Scale);
        SpinEditWidth->SetValue(o.Width);
        SpinEditHeight->SetValue(o.Height);
        CheckBoxStretch->SetChecked(o.Stretch);
        CheckBoxStretchClick();
        SpinEditX->SetValue(o.MarginX);
        SpinEditY->SetValue(o.MarginY);
        SpinEditSpeed->SetValue(o.Speed);
        ComboBoxFrameCount->SetItemIndex(o.FrameCount);
        ComboBoxColor->SetItemIndex(o.Color);
        LabelGifLoop->SetChecked(o.Loop);
        SpinEditQuality->SetValue(o.Quality);
        shell_.TakeWindowOptions(WindowOptionsOf(o));
        LabelPos->SetCaption(WatermarkPositionText(o.WMPosX, o.WMPosY));
        const std::string picture = KeptWatermarkPicture(LegacyWatermarkPicturePath(dir), o);
        if (!picture.empty())
            shell_.LoadWatermarkPicture(picture);
    });
}

void TFrmClipmint::SaveOptions() {
    TLegacyOptions o;
    PutWindowOptions(shell_.WindowOptions(), o);
    o.Scale = SpinEditScale->IntValue();
    o.Width = SpinEditWidth->IntValue();
    o.Height = SpinEditHeight->IntValue();
    o.Stretch = CheckBoxStretch->Checked();
    o.MarginX = SpinEditX->IntValue();
    o.MarginY = SpinEditY->IntValue();
    o.Speed = SpinEditSpeed->IntValue();
    o.FrameCount = ComboBoxFrameCount->ItemIndex();
    o.Color = ComboBoxColor->ItemIndex();
    o.Loop = LabelGifLoop->Checked();
    o.Quality = SpinEditQuality->IntValue();
    const TImageBitmap& wm = *shell_.Watermark().Bitmap;
    // The settings file is written whole or not at all; what could be written is, and an error passes to
    // the caller, who reports it.
    SaveLegacyOptions(shell_.AppDir().toStdString(), o, shell_.HasWatermark(),
                      [&wm](const std::string& path) { wm.SaveImageFile(path); });
}

// ---- languages

namespace {

// The function starts from the widget's own font, so only the family, point size and weight
// change.
void SetFont(QWidget* w, const QString& family, int pointSize, bool bold) {
    QFont f = w->font();
    f.setFamily(family);
    f.setPointSize(pointSize);
    f.setBold(bold);
    w->setFont(f);
}

} // namespace

void TFrmClipmint::LoadMessages(const QString& fileName) {
    LoadLegacyMessages(fileName.toStdString(), Messages);
}

void TFrmClipmint::AfterRelabel(const QString& name) {
    const TShellControls& shell = shell_.Shell();
    // For Chinese, the window switches to the legacy Chinese font at 9 points first. Family and
    // size are then read back from the window, so every setting below follows that font; other
    // languages keep the current window font.
    const bool chinese = name == QLatin1String("Chinese");
    if (chinese)
        shell_.Window().setFont(QFont(kLegacyChineseFont, 9));
    const QString family = shell_.Window().font().family();
    const int size = shell_.Window().font().pointSize();
    SetFont(shell.LabelTitle, family, chinese ? 10 : size, shell.LabelTitle->font().bold());
    SetFont(shell.LabelLanguage, family, chinese || name == QLatin1String("Japanese") ? 10 : size,
            shell.LabelLanguage->font().bold());
    for (QWidget* w : std::initializer_list<QWidget*>{shell.BtnOpen, shell.BtnSave, shell.BtnHelp})
        SetFont(w, family, w->font().pointSize(), !chinese);
    // Outside Chinese, the section captions become 10-point bold. In Chinese, they take the window
    // size without bold, as the open, save and help buttons do.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelVideo, LabelClip, LabelGif})
        SetFont(w, family, chinese ? size : 10, !chinese);
    for (QWidget* w : std::initializer_list<QWidget*>{shell.LabelWait, shell.BtnCancel, shell.BtnSetStart,
                                                      shell.BtnSetEnd})
        SetFont(w, family, size, w->font().bold());
    // Bounds are refitted only after every font is set. The field column is placed last, starting
    // from the geometry recorded in CreateGifSection.
    for (TLabel* l : {LabelVideo, LabelClip, LabelGif, shell.LabelWait})
        l->AdjustBounds();
    PlaceCaptionColumn(fieldColumn_);
}

} // namespace clipmint::legacy
