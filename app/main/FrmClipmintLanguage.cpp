// Clipmint's window in a language: its message table, the fonts, and the layout that depends on the
// length of the texts.
#include "app/language/WindowLanguage.h"
#include "app/main/FrmClipmint.h"

#include <algorithm>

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

// Whether two places share a row.
bool SameRow(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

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
    const auto design = [this](const QWidget* w) {
        for (const auto& [control, place] : optionsDesign_)
            if (control == w)
                return place;
        return w->geometry();
    };
    // The Custom check box stays beside the percentage when its caption fits there whole; otherwise it
    // takes the row below, which is free left of the offsets.
    const QRect customBeside = design(CheckBoxCustom);
    const int customNeeds = CheckBoxCustom->CaptionExtent(1.0, TCaptionWrap::None, 0).width();
    const bool customBelow = customBeside.x() + customNeeds > LabelGifWidth->x() - kRowGap;

    // The field captions end where the window put them unless their longest word needs more room; the
    // fields and what follows them in their rows move right by as much, as far as their rows are free.
    const TLabel* const captions[] = {LabelGifSize, LabelGifSpeed, LabelGifFrame, LabelGifColor};
    const int inside = PanelGif->contentsRect().left();
    int wanted = 0;
    for (const TLabel* l : captions) {
        const QRect d = design(l);
        // Laid out a word to a line: the width of its longest word, measured as the fitter measures.
        const int longestWord = l->CaptionExtent(1.0, TCaptionWrap::Words, 1).width();
        wanted = std::max(wanted, longestWord - (d.x() + d.width() - inside));
    }
    int room = wanted;
    for (const auto& [control, place] : optionsDesign_) {
        if (control == CheckBoxCustom)
            continue;
        for (QObject* o : PanelGif->children()) {
            auto* s = qobject_cast<QWidget*>(o);
            if (!s || s->isHidden() || qobject_cast<TSeparator*>(s) || s == CheckBoxCustom ||
                std::any_of(optionsDesign_.begin(), optionsDesign_.end(),
                            [s](const auto& d) { return d.first == s; }))
                continue;
            if (SameRow(place, s->geometry()) && s->x() >= place.x() + place.width())
                room = std::min(room, s->x() - kRowGap - (place.x() + place.width()));
        }
        if (!customBelow && SameRow(place, customBeside) && customBeside.x() >= place.x() + place.width())
            room = std::min(room, customBeside.x() - kRowGap - (place.x() + place.width()));
    }
    const int shift = std::max(0, std::min(wanted, room));

    for (const auto& [control, place] : optionsDesign_) {
        if (control == CheckBoxCustom)
            continue;
        if (qobject_cast<TLabel*>(control) && control != Label2 && control != Label3) {
            // A field caption keeps its width and row from the last fit: only its right edge moves.
            const int right = place.x() + place.width() + shift;
            control->move(right - control->width(), control->y());
        } else {
            control->move(place.x() + shift, control->y());
        }
    }
    if (customBelow) {
        const int rowCentre = SpinEditX->y() + SpinEditX->height() / 2;
        CheckBoxCustom->setGeometry(SpinEditScale->x(), rowCentre - customBeside.height() / 2,
                                    customBeside.width(), customBeside.height());
    } else if (CheckBoxCustom->geometry().topLeft() != customBeside.topLeft()) {
        CheckBoxCustom->setGeometry(customBeside);
    }
}

} // namespace clipmint
