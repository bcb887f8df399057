// The legacy window's own controls: the captions of its three titled sections (the video, the clip
// marks, the GIF options), the video facts and the GIF options, each control at its place with its
// design caption, range and state.
#include "app/shell/Skin.h"
#include "legacy/main/FrmClipmint.h"
#include "platform/ui/Properties.h"

namespace clipmint::legacy {

namespace {

// Where the captions of the left column of options end: 3 pixels before the fields at x 83.
constexpr int kFieldCaptionRight = 80;

// A section caption: 13-pixel bold Tahoma.
TLabel* SectionCaption(QWidget* parent, const QString& name, QPoint at, const QString& caption) {
    // The label is placed by its top-left point only. AfterRelabel later resets the font of the
    // three section captions for each language and calls AdjustBounds on them.
    auto* l = new TLabel(parent, name);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    f.setBold(true);
    l->setFont(f);
    l->move(at);
    l->SetCaption(caption);
    l->SetTextColor(kCaptionBlue);
    return l;
}

// Each line starts 400 by 2. LayoutSeparators later moves it to end at its caption's right edge
// and makes it 410 minus the caption's width long: a 90-pixel caption at x 12 gives a line from x
// 102 that is 320 pixels long.
TSeparator* SectionLine(QWidget* parent, const QString& name, QPoint at) {
    auto* s = new TSeparator(parent, name);
    s->setGeometry(at.x(), at.y(), 400, 2);
    return s;
}

} // namespace

// BindOptionEvents must come after CreateGifSection, because it attaches handlers to controls that
// start as null pointers until that method creates them.
void TFrmClipmint::CreateOwnControls() {
    CreateSectionCaptions();
    CreateGifSection();
    BindOptionEvents();
}

// These captions sit on the window itself, not on PanelGif. LabelVideoSize keeps its design
// caption until ShowVideoInfo writes the width, height and delay into it.
void TFrmClipmint::CreateSectionCaptions() {
    LabelVideo = SectionCaption(&shell_.Window(), QStringLiteral("LabelVideo"), QPoint(12, 75),
                                QStringLiteral("Original video"));
    SeparatorVideo = SectionLine(&shell_.Window(), QStringLiteral("SeparatorVideo"), QPoint(12, 84));
    LabelVideoSize = shell_.NewLabel(&shell_.Window(), QStringLiteral("LabelVideoSize"), QPoint(12, 95),
                                     QStringLiteral("N/A"));
    LabelClip = SectionCaption(&shell_.Window(), QStringLiteral("LabelClip"), QPoint(12, 380),
                               QStringLiteral("Cut Clip"));
    SeparatorClip = SectionLine(&shell_.Window(), QStringLiteral("SeparatorClip"), QPoint(12, 390));
}

// The controls below are placed relative to PanelGif at (8, 447), so SpinEditScale at panel x 83
// stands at window x 91.
void TFrmClipmint::CreateGifSection() {
    LabelGif =
        SectionCaption(&shell_.Window(), QStringLiteral("LabelGif"), QPoint(12, 431), QStringLiteral("GIF"));
    SeparatorGif = SectionLine(&shell_.Window(), QStringLiteral("SeparatorGif"), QPoint(12, 440));
    PanelGif = new TPanel(&shell_.Window(), QStringLiteral("PanelGif"));
    PanelGif->setGeometry(8, 447, 465, 176);

    const auto label = [this](const QString& name, QPoint at, const QString& caption) {
        return shell_.NewLabel(PanelGif, name, at, caption);
    };
    // The captions of the fields: right-aligned, ending 3 pixels before what they name, centred on its
    // row; they grow to the left with their text.
    const auto fieldLabel = [this](const QString& name, QPoint at, int right, const QWidget* field,
                                   const QString& caption) {
        return shell_.NewFieldLabel(PanelGif, name, at, right, field, caption);
    };
    // Every spin edit starts disabled, takes a blank field and typing.
    const auto spin = [this](const QString& name, QPoint at, double min, double max, double value,
                             double increment) {
        // SetVideoLoaded later enables every spin edit except SpinEditX and SpinEditY. Their
        // enabled state is decided only by CheckBoxStretchClick, from the stretch box.
        auto* s = new TSpinEdit(PanelGif, name);
        s->setGeometry(at.x(), at.y(), 50, 21);
        s->SetMin(min);
        s->SetMax(max);
        s->SetIncrement(increment);
        s->SetValue(value);
        s->setEnabled(false);
        return s;
    };
    const auto combo = [this](const QString& name, QPoint at, const QStringList& items, int index) {
        auto* c = new TComboBox(PanelGif, name);
        c->setGeometry(at.x(), at.y(), 110, 21);
        c->SetItems(items);
        c->SetItemIndex(index);
        c->setEnabled(false);
        return c;
    };
    const auto check = [this](const QString& name, QRect r, const QString& caption) {
        auto* c = new TCheckBox(PanelGif, name);
        c->setGeometry(r);
        c->SetCaption(caption);
        c->setEnabled(false);
        return c;
    };

    // BtnPreview's caption also titles the preview window, because BtnPreviewClick passes it to
    // ShowPreview. It is disabled, together with BtnWM, at the end of this method.
    BtnPreview = shell_.NewButton(PanelGif, QStringLiteral("BtnPreview"), QRect(10, 2, 100, 24),
                                  QStringLiteral("Preview"), TButtonStyle::Tool);
    // The scale runs from 5 to 500 percent in steps of 5 and starts at 20. The field is created
    // before its caption because fieldLabel centres the caption on the field's row.
    SpinEditScale = spin(QStringLiteral("SpinEditScale"), QPoint(83, 30), 5, 500, 20, 5);
    LabelVideoScale = fieldLabel(QStringLiteral("LabelVideoScale"), QPoint(-1, 28), kFieldCaptionRight,
                                 SpinEditScale, QStringLiteral("Video size"));
    Label3 = label(QStringLiteral("Label3"), QPoint(137, 34), QStringLiteral("%"));
    LabelGifWidth = label(QStringLiteral("LabelGifWidth"), QPoint(223, 9), QStringLiteral("W"));
    SpinEditWidth = spin(QStringLiteral("SpinEditWidth"), QPoint(236, 5), 10, 1500, 200, 5);
    // The right-hand captions end 3 pixels before their W or X letter rather than before the
    // field, so "Gif size" ends at x 220 for W at 223.
    LabelGifSize = fieldLabel(QStringLiteral("LabelGifSize"), QPoint(182, 9), LabelGifWidth->x() - 3,
                              SpinEditWidth, QStringLiteral("Gif size"));
    LabelGifHeight = label(QStringLiteral("LabelGifHeight"), QPoint(292, 9), QStringLiteral("H"));
    SpinEditHeight = spin(QStringLiteral("SpinEditHeight"), QPoint(302, 5), 10, 1500, 100, 5);
    CheckBoxStretch =
        check(QStringLiteral("CheckBoxStretch"), QRect(357, 7, 90, 17), QStringLiteral("Stretch"));
    LabelX = label(QStringLiteral("LabelX"), QPoint(227, 34), QStringLiteral("X"));
    SpinEditX = spin(QStringLiteral("SpinEditX"), QPoint(236, 30), 0, 1500, 0, 5);
    LabelMargin = fieldLabel(QStringLiteral("LabelMargin"), QPoint(184, 34), LabelX->x() - 3, SpinEditX,
                             QStringLiteral("Margin"));
    LabelY = label(QStringLiteral("LabelY"), QPoint(293, 34), QStringLiteral("Y"));
    SpinEditY = spin(QStringLiteral("SpinEditY"), QPoint(302, 30), 0, 1500, 0, 5);
    RzSeparator1 = new TSeparator(PanelGif, QStringLiteral("RzSeparator1"));
    RzSeparator1->setGeometry(83, 61, 370, 2);
    SpinEditSpeed = spin(QStringLiteral("SpinEditSpeed"), QPoint(83, 70), 10, 500, 100, 10);
    LabelGifSpeed = fieldLabel(QStringLiteral("LabelGifSpeed"), QPoint(48, 74), kFieldCaptionRight,
                               SpinEditSpeed, QStringLiteral("Speed"));
    Label7 = label(QStringLiteral("Label7"), QPoint(137, 74), QStringLiteral("%"));
    // Index i keeps every (i + 1)-th picture, because GifOptions sets FrameStep to the index plus
    // 1. For example, "1/3" at index 2 gives a step of 3.
    ComboBoxFrameCount =
        combo(QStringLiteral("ComboBoxFrameCount"), QPoint(83, 94),
              {QStringLiteral("Original video"), QStringLiteral("1/2"), QStringLiteral("1/3"),
               QStringLiteral("1/4"), QStringLiteral("1/5"), QStringLiteral("1/6"), QStringLiteral("1/7"),
               QStringLiteral("1/8"), QStringLiteral("1/9"), QStringLiteral("1/10")},
              0);
    LabelGifFrame = fieldLabel(QStringLiteral("LabelGifFrame"), QPoint(-2, 92), kFieldCaptionRight,
                               ComboBoxFrameCount, QStringLiteral("Frame count"));
    // Index i means i + 2 colour bits in both PreviewOptions and GifOptions. The start index 4
    // ("64 color") therefore gives 6 bits, and 2^6 = 64 colours.
    ComboBoxColor = combo(QStringLiteral("ComboBoxColor"), QPoint(83, 121),
                          {QStringLiteral("4 color"), QStringLiteral("8 color"), QStringLiteral("16 color"),
                           QStringLiteral("32 color"), QStringLiteral("64 color"),
                           QStringLiteral("128 color"), QStringLiteral("256 color")},
                          4);
    LabelGifColor = fieldLabel(QStringLiteral("LabelGifColor"), QPoint(53, 125), kFieldCaptionRight,
                               ComboBoxColor, QStringLiteral("Color"));
    SpinEditQuality = spin(QStringLiteral("SpinEditQuality"), QPoint(83, 145), 20, 100, 50, 1);
    LabelQuality = fieldLabel(QStringLiteral("LabelQuality"), QPoint(46, 149), kFieldCaptionRight,
                              SpinEditQuality, QStringLiteral("Quality"));
    Label2 = label(QStringLiteral("Label2"), QPoint(137, 149), QStringLiteral("%"));
    LabelGifLoop = check(QStringLiteral("LabelGifLoop"), QRect(208, 147, 110, 17), QStringLiteral("Loop"));

    // LabelPos shows the watermark position, which LoadOptions and BtnWMClick write through
    // WatermarkPositionText.
    BtnWM = shell_.NewButton(PanelGif, QStringLiteral("BtnWM"), QRect(206, 66, 100, 24),
                             QStringLiteral("Watermark"), TButtonStyle::Tool);
    LabelPos = label(QStringLiteral("LabelPos"), QPoint(317, 75), QStringLiteral("X: 0  Y: 0"));
    // The shared layout names "PanelWM" as the watermark view's parent and places the view at (1,
    // 1, 247, 46) inside this 249 by 48 panel.
    PanelWM = new TPanel(PanelGif, QStringLiteral("PanelWM"));
    PanelWM->setGeometry(208, 94, 249, 48);
    PanelWM->SetFace(kFormColor, kPanelBorder, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnPreview, BtnWM})
        w->setEnabled(false);
    // Only the left column goes into fieldColumn_. Its geometry is taken now, before any language
    // is applied, so each relabel starts from the design places. The right-hand captions, "Gif
    // size" and "Margin", are not recorded.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelVideoScale, LabelGifSpeed, LabelGifFrame,
                                                      LabelGifColor, LabelQuality})
        fieldColumn_.Captions.emplace_back(w, w->geometry());
    for (QWidget* w :
         std::initializer_list<QWidget*>{SpinEditScale, Label3, SpinEditSpeed, Label7, ComboBoxFrameCount,
                                         ComboBoxColor, SpinEditQuality, Label2})
        fieldColumn_.Rows.emplace_back(w, w->geometry());
}

} // namespace clipmint::legacy
