// Clipmint's window in a language: its message table, the fonts, and the layout that depends on the
// length of the texts.
#include "app/language/WindowLanguage.h"
#include "app/main/FrmClipmint.h"

#include <vector>

namespace clipmint {

namespace {

void SetFontNameAndSize(QWidget* w, const QFont& from) {
    QFont f = w->font();
    f.setFamily(from.family());
    f.setPointSize(from.pointSize());
    w->setFont(f);
}

void SetBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

// The free pixels kept between a control and the next one in its row.
constexpr int kRowGap = 2;

} // namespace

void TFrmClipmint::LoadMessages(const QString& fileName) {
    clipmint::LoadMessages(fileName.toStdString(), Messages);
}

void TFrmClipmint::AfterRelabel(const QString& name) {
    const TShellControls& shell = shell_.Shell();
    const bool chinese = name == QLatin1String("Chinese");
    if (chinese)
        shell_.Window().setFont(QFont(kClipmintChineseFont, 9));
    for (QWidget* w : std::initializer_list<QWidget*>{shell.BtnOpen, shell.BtnSave, shell.BtnHelp, LabelGif})
        SetBold(w, !chinese);
    for (QWidget* w : std::initializer_list<QWidget*>{
             shell.BtnOpen, shell.BtnSave, shell.BtnHelp, LabelGif, shell.LabelWait, shell.BtnCancel,
             shell.LabelTitle, shell.LabelLanguage, shell.BtnSetStart, shell.BtnSetEnd, LabelStep1,
             LabelStep2, LabelStep3, LabelStep4, BtnPreview, BtnWM})
        SetFontNameAndSize(w, shell_.Window().font());
    for (TLabel* l : {LabelGif, shell.LabelWait, LabelStep1, LabelStep2, LabelStep3, LabelStep4})
        l->AdjustBounds();

    // The empty-state block: the open picture and the four hints centred together in the video panel.
    LabelStep2->SetWordWrap(false);
    LabelStep2->SetAutoSize(true);
    int u = (shell.PanelVideo->width() - shell.ImageViewBk->width() - LabelStep2->width() - 20) / 2;
    if (u < shell.PanelViewBk->x()) {
        LabelStep2->SetAutoSize(false);
        LabelStep2->SetWordWrap(true);
        LabelStep2->resize(shell.PanelViewBk->width() - shell.ImageViewBk->width() - 20, 36);
        u = shell.PanelViewBk->x();
    }
    shell.ImageViewBk->move(u, shell.ImageViewBk->y());
    LabelStep1->move(u + shell.ImageViewBk->width() + 20, LabelStep1->y());
    for (TLabel* l : {LabelStep2, LabelStep3, LabelStep4})
        l->move(LabelStep1->x(), l->y());
    LabelStep3->move(LabelStep3->x(), LabelStep2->y() + LabelStep2->height() + 6);
    LabelStep4->move(LabelStep4->x(), LabelStep3->y() + 22);

    LayoutOptionsForTexts();
}

void TFrmClipmint::LayoutOptionsForTexts() {
    // The Custom check box stays beside the percentage when its caption fits there whole; otherwise it
    // takes the row below, which is free left of the offsets, under the size field. A place a language
    // file gave it is its own.
    // (Fitting its caption may move it up or down its row, never sideways.)
    const int at = CheckBoxCustom->x();
    if (at != customDesign_.x() && (customBelowAt_.isNull() || at != customBelowAt_.x()))
        customDesign_.moveLeft(at);
    const int customNeeds = CheckBoxCustom->CaptionExtent(1.0, TCaptionWrap::None, 0).width();
    const bool customBelow = customDesign_.x() + customNeeds > LabelGifWidth->x() - kRowGap;
    if (customBelow) {
        const int rowCentre = SpinEditX->y() + SpinEditX->height() / 2;
        CheckBoxCustom->setGeometry(customDesign_.translated(0, rowCentre - customDesign_.center().y()));
    } else if (CheckBoxCustom->geometry().topLeft() != customDesign_.topLeft()) {
        CheckBoxCustom->setGeometry(customDesign_);
    }
    PlaceCaptionColumn(fieldColumn_);
    customBelowAt_ = QPoint();
    if (customBelow) {
        CheckBoxCustom->move(SpinEditScale->x(), CheckBoxCustom->y());
        customBelowAt_ = CheckBoxCustom->pos();
    }
}

} // namespace clipmint
