/*
 * A modal editor for a text watermark: text objects are placed on a vector view above a plain
 * background layer, then flattened into one picture. The toolbar edits the font, colour, style,
 * angle and shadow of the selected objects. The side panel rebuilds the background from its width,
 * height, colour and transparency. The Updating flag is set whenever the code itself fills
 * controls, so their change handlers return early. EditTextWatermark drives the whole run: build,
 * relabel, place labels, load or start a design, show modally, and on OK render into the target.
 * OK writes the design file first.
 */
#include "app/watermark/FrmTextWatermark.h"

#include <QFileInfo>
#include <QTimer>
#include <memory>

#include "app/language/WindowLanguage.h"
#include "app/watermark/DialogControls.h"
#include "platform/core/Numeric.h"
#include "platform/core/Stream.h"
#include "platform/ui/Properties.h"

namespace clipmint {

namespace {

// A side label wider than this is moved to the panel's left edge by PlaceSideLabels.
constexpr int kSideLabelMaxWidth = 67;
// The free pixels kept between a side label and its box.
constexpr int kSideLabelGap = 2;
// The toolbar controls tell the shared handler what they change.
enum TToolbarTag { tagName = 0, tagSize = 1, tagColor = 2, tagStyle = 3, tagAngle = 4, tagShadow = 5 };

// A small push button with a text glyph and a hint; the caller decides whether it is a toggle.
TButton* NewToolButton(QWidget* parent, const QString& name, QRect r, const QString& glyph,
                       const QString& hint) {
    auto* b = new TButton(parent, name, glyph);
    b->setGeometry(r);
    SetHint(b, hint);
    return b;
}

// Colour channels are copied into TBGR's blue, green, red order; alpha is dropped.
TBGR ToBGR(const QColor& c) {
    return TBGR{static_cast<uint8_t>(c.blue()), static_cast<uint8_t>(c.green()),
                static_cast<uint8_t>(c.red())};
}

// Packs the colour as 0xRRGGBB, for example (255, 128, 0) gives 0xFF8000. FromRgb unpacks the same
// layout and ignores the top byte.
uint32_t ToRgb(const QColor& c) {
    return (uint32_t(c.red()) << 16) | (uint32_t(c.green()) << 8) | uint32_t(c.blue());
}

QColor FromRgb(uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Stored as the dynamic Qt property "Tag". The handlers wired in the constructor pass their tag
// directly.
void SetTag(QObject* o, int tag) {
    o->setProperty("Tag", tag);
}

// The frame size brought within limit x limit, keeping the aspect ratio (each side at least 1).
QSize FitWithin(int width, int height, int limit) {
    const int w = std::max(1, width);
    const int h = std::max(1, height);
    if (w <= limit && h <= limit)
        return {w, h};
    // For example, 1920 x 1080 with a limit of 960 gives f = min(0.5, 0.889) = 0.5, so 960 x 540.
    // The clamp keeps rounding from going past the limit or down to 0.
    const double f = std::min(double(limit) / w, double(limit) / h);
    return {std::clamp(static_cast<int>(Round(w * f)), 1, limit),
            std::clamp(static_cast<int>(Round(h * f)), 1, limit)};
}

} // namespace

// The controls are built first, because the handler wiring needs their pointers. FormCreate runs
// last, after the handlers exist, and sets its defaults under Updating so those handlers do
// nothing.
TFrmTextWatermark::TFrmTextWatermark(const TWatermarkSetup& setup)
    : TForm(*setup.Dialogs, QStringLiteral("FrmTextWatermark")), setup_(setup) {
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(kClientWidth, kClientHeight);

    LabelInfo1 =
        NewLabel(this, QStringLiteral("LabelInfo1"), QPoint(8, 6),
                 QStringLiteral("Click 'Add Text', and then click on the workspace to add a text object. "
                                "You can add multiple text objects."));
    LabelInfo2 = NewLabel(this, QStringLiteral("LabelInfo2"), QPoint(8, 22),
                          QStringLiteral("Double click a text object in the workspace to edit the text."));
    LabelInfo3 = NewLabel(this, QStringLiteral("LabelInfo3"), QPoint(8, 38),
                          QStringLiteral("Select a text object and set its parameters."));
    CreateToolbar();
    VectorView1 = new TVectorView(this, QStringLiteral("VectorView1"));
    VectorView1->setGeometry(8, 90, 496, 280);
    VectorView1->LayerAt(0).DrawOuter = true; // the design's edge shows on the chessboard
    CreateSidePanel();

    BtnOk = new TButton(this, QStringLiteral("BtnOk"), QStringLiteral("Ok"));
    BtnOk->setGeometry(488, 378, 75, 25);
    BtnOk->setDefault(true);
    BtnCancel = new TButton(this, QStringLiteral("BtnCancel"), QStringLiteral("Cancel"));
    BtnCancel->setGeometry(569, 378, 75, 25);
    BtnCancel->SetModalResult(TModalResult::Cancel);
    BtnCancel->SetCancel(true);

    // Every toolbar control goes to FontComboBoxNameChange with a tag naming the one property it
    // changes. The three style buttons share tagStyle, so clicking any of them re-applies all
    // three style flags.
    FontComboBoxName->OnChange = Handler([this] { FontComboBoxNameChange(tagName); });
    SpinEditFontSize->OnChange = Handler([this] { FontComboBoxNameChange(tagSize); });
    ColorComboBoxFont->OnChange = Handler([this] { FontComboBoxNameChange(tagColor); });
    for (TButton* b : {BtnBold, BtnItalic, BtnfsUnderline})
        b->OnClick = Handler([this] { FontComboBoxNameChange(tagStyle); });
    SpinEditAngle->OnChange = Handler([this] { FontComboBoxNameChange(tagAngle); });
    CheckBoxShadow->OnClick = Handler([this] { FontComboBoxNameChange(tagShadow); });
    // Width, height and transparency share one handler, because each change rebuilds the whole
    // background layer.
    for (TSpinEdit* s : {SpinEditWidth, SpinEditHeight, SpinEditTran})
        s->OnChange = Handler([this] { SpinEditWidthChange(); });
    PanelColor->OnClick = Handler([this] { PanelColorClick(); });
    BtnAdd->OnClick = Handler([this] { BtnAddClick(); });
    BtnFit->OnClick = Handler([this] { BtnFitClick(); });
    BtnReal->OnClick = Handler([this] { BtnRealClick(); });
    BtnZoomIn->OnClick = Handler([this] { BtnZoomInClick(); });
    BtnZoomOut->OnClick = Handler([this] { BtnZoomOutClick(); });
    BtnOk->OnClick = Handler([this] { BtnOkClick(); });
    // The view's callbacks are not event handlers, so each one is wrapped in RunGuarded itself.
    VectorView1->OnNewObject = [this](int h) { RunGuarded([&] { VectorView1NewObject(h); }); };
    VectorView1->OnSelectObject = [this] { RunGuarded([&] { VectorView1SelectObject(); }); };
    VectorView1->OnKeyDown = [this](int key, Qt::KeyboardModifiers) {
        RunGuarded([&] { VectorView1KeyDown(key); });
    };
    FormCreate();
}

// One row at y = 58. Font size runs from 0 to 100 with 8 as the default; the angle runs from -90
// to 90.
void TFrmTextWatermark::CreateToolbar() {
    const int top = 58;
    FontComboBoxName = new TFontComboBox(this, QStringLiteral("FontComboBoxName"));
    FontComboBoxName->setGeometry(8, top, 150, 24);
    SetHint(FontComboBoxName, QStringLiteral("Font name"));
    SpinEditFontSize = NewSpin(this, QStringLiteral("SpinEditFontSize"), QRect(162, top, 50, 24), 0, 100, 8);
    SetHint(SpinEditFontSize, QStringLiteral("Font size"));
    ColorComboBoxFont = new TColorComboBox(this, QStringLiteral("ColorComboBoxFont"));
    ColorComboBoxFont->setGeometry(216, top, 96, 24);
    SetHint(ColorComboBoxFont, QStringLiteral("Font color"));
    BtnBold = NewToolButton(this, QStringLiteral("BtnBold"), QRect(316, top, 24, 24), QStringLiteral("B"),
                            QStringLiteral("Bold"));
    BtnItalic = NewToolButton(this, QStringLiteral("BtnItalic"), QRect(342, top, 24, 24), QStringLiteral("I"),
                              QStringLiteral("Italic"));
    BtnfsUnderline = NewToolButton(this, QStringLiteral("BtnfsUnderline"), QRect(368, top, 24, 24),
                                   QStringLiteral("U"), QStringLiteral("Underline"));
    for (TButton* b : {BtnBold, BtnItalic, BtnfsUnderline}) {
        b->SetToggle(true);
        QFont f = b->font();
        f.setBold(b == BtnBold);
        f.setItalic(b == BtnItalic);
        f.setUnderline(b == BtnfsUnderline);
        b->setFont(f);
    }
    SpinEditAngle = NewSpin(this, QStringLiteral("SpinEditAngle"), QRect(398, top, 50, 24), -90, 90, 0);
    SetHint(SpinEditAngle, QStringLiteral("Rotation angle"));
    CheckBoxShadow = new TCheckBox(this, QStringLiteral("CheckBoxShadow"));
    CheckBoxShadow->SetCaption(QStringLiteral("Shadow"));
    CheckBoxShadow->setGeometry(454, top, 80, 24);
    BtnFit = NewToolButton(this, QStringLiteral("BtnFit"), QRect(540, top, 24, 24), QStringLiteral("[ ]"),
                           QStringLiteral("Fit"));
    BtnReal = NewToolButton(this, QStringLiteral("BtnReal"), QRect(566, top, 24, 24), QStringLiteral("1:1"),
                            QStringLiteral("Real size"));
    BtnZoomIn = NewToolButton(this, QStringLiteral("BtnZoomIn"), QRect(592, top, 24, 24), QStringLiteral("+"),
                              QStringLiteral("Zoom in"));
    BtnZoomOut = NewToolButton(this, QStringLiteral("BtnZoomOut"), QRect(618, top, 24, 24),
                               QStringLiteral("-"), QStringLiteral("Zoom out"));
    SetTag(FontComboBoxName, tagName);
    SetTag(SpinEditFontSize, tagSize);
    SetTag(ColorComboBoxFont, tagColor);
    for (QObject* o : {static_cast<QObject*>(BtnBold), static_cast<QObject*>(BtnItalic),
                       static_cast<QObject*>(BtnfsUnderline)})
        SetTag(o, tagStyle);
    SetTag(SpinEditAngle, tagAngle);
    SetTag(CheckBoxShadow, tagShadow);
}

// Width and height run from 10 to 500, with defaults of 100 and 50; transparency runs from 0 to
// 255. PanelColor is a clickable swatch of the background colour. EditTextWatermark calls
// PlaceSideLabels again after relabelling, because the new captions have new widths.
void TFrmTextWatermark::CreateSidePanel() {
    PanelSide = new TPanel(this, QStringLiteral("PanelSide"));
    PanelSide->setGeometry(508, 90, 140, 280);
    BtnAdd = new TButton(PanelSide, QStringLiteral("BtnAdd"), QStringLiteral("Add text"));
    BtnAdd->setGeometry(4, 0, 132, 26);
    BtnAdd->SetToggle(true);
    LabelWidth = NewLabel(PanelSide, QStringLiteral("LabelWidth"), QPoint(4, 42), QStringLiteral("Width"));
    SpinEditWidth = NewSpin(PanelSide, QStringLiteral("SpinEditWidth"), QRect(80, 38, 56, 22), 10, 500, 100);
    LabelHeight = NewLabel(PanelSide, QStringLiteral("LabelHeight"), QPoint(4, 70), QStringLiteral("Height"));
    SpinEditHeight = NewSpin(PanelSide, QStringLiteral("SpinEditHeight"), QRect(80, 66, 56, 22), 10, 500, 50);
    // An empty box counts as its design value.
    SpinEditWidth->SetBlankValue(100);
    SpinEditHeight->SetBlankValue(50);
    LabelTransp =
        NewLabel(PanelSide, QStringLiteral("LabelTransp"), QPoint(4, 98), QStringLiteral("Transparency"));
    SpinEditTran = NewSpin(PanelSide, QStringLiteral("SpinEditTran"), QRect(80, 94, 56, 22), 0, 255, 0);
    LabelBkColor =
        NewLabel(PanelSide, QStringLiteral("LabelBkColor"), QPoint(4, 126), QStringLiteral("Back color"));
    PanelColor = new TPanel(PanelSide, QStringLiteral("PanelColor"));
    PanelColor->setGeometry(80, 122, 56, 22);
    PanelColor->setFrameShape(QFrame::Box);
    PanelColor->SetColor(Qt::white);
    PlaceSideLabels();
}

// Worked case: a label at x 4 beside a box at x 80 whose text needs 90 pixels fails the test (4 +
// 90 + 2 > 80). The label takes the box's top, and with a 13-pixel text height the box and every
// later row move down 15.
void TFrmTextWatermark::PlaceSideLabels() {
    // A label wider than the room left of its box moves to the panel's left edge, and is fitted to its
    // text from there; the others keep their places.
    for (TLabel* l : {LabelBkColor, LabelTransp})
        if (l->width() > kSideLabelMaxWidth) {
            l->move(2, l->y());
            FitCaption(*l);
        }
    // A label whose text does not fit left of its box even so at its own size takes a line of its own
    // above the box, whole: the box and the rows below it move down into the panel's free room.
    const std::pair<TLabel*, QWidget*> rows[] = {{LabelWidth, SpinEditWidth},
                                                 {LabelHeight, SpinEditHeight},
                                                 {LabelTransp, SpinEditTran},
                                                 {LabelBkColor, PanelColor}};
    int down = 0;
    for (const auto& [label, box] : rows) {
        // down carries the push from each earlier row, so later rows keep their spacing below a
        // row that was split.
        label->move(label->x(), label->y() + down);
        box->move(box->x(), box->y() + down);
        const QSize need = label->CaptionExtent(1.0, TCaptionWrap::None, 0);
        if (label->x() + need.width() + kSideLabelGap <= box->x())
            continue;
        // The label takes the row's old top at its full text size, and the box goes below it.
        label->setGeometry(label->x(), box->y(), need.width(), need.height());
        const int line = need.height() + kSideLabelGap;
        box->move(box->x(), box->y() + line);
        down += line;
        FitCaption(*label);
    }
}

// Starts in selection mode with Add released. The toolbar shows the form's own font family, point
// size and text colour, and the shadow is off.
void TFrmTextWatermark::FormCreate() {
    Updating = true;
    VectorView1->SetMouseInteractVt(TMouseInteractVt::miObjectSelect);
    BtnAdd->SetDown(false);
    VectorView1->setCursor(Qt::ArrowCursor);
    VectorView1->SetBackgroundColor(Qt::white);
    FontComboBoxName->SetFontName(font().family());
    SpinEditFontSize->SetValue(font().pointSize());
    ColorComboBoxFont->SetSelected(palette().color(QPalette::WindowText));
    CheckBoxShadow->SetChecked(false);
    Updating = false;
}

// The focus is given only to an enabled view, because setFocus on a disabled widget would not take
// it.
void TFrmTextWatermark::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    // FormShow: the design view takes the keyboard.
    if (VectorView1->isEnabled())
        VectorView1->setFocus();
}

// The design file's path is the setup's AppDir and DesignFile joined as they are.
QString TFrmTextWatermark::DesignFileName() const {
    return setup_.AppDir + setup_.DesignFile;
}

// panelColor_ holds the background colour. SetPanelColor keeps it and the swatch in step, so both
// always show the same colour.
QColor TFrmTextWatermark::PanelColorValue() const {
    return panelColor_;
}

void TFrmTextWatermark::SetPanelColor(const QColor& c) {
    panelColor_ = c;
    PanelColor->SetColor(c);
}

// Clears every object, then allocates the background within kMaxBackgroundSide square, fills it
// white and resets the text colour to black. FillArea is given the last column and row as its far
// corner. Sync runs after Updating is cleared because it sets that flag itself.
void TFrmTextWatermark::NewDesign(int width, int height) {
    Updating = true;
    VectorView1->RemoveAllObjects();
    VectorView1->ClearView();
    TImageLayer& base = VectorView1->LayerAt(0);
    const QSize size = FitWithin(width, height, kMaxBackgroundSide);
    base.Bitmap.Allocate(size.width(), size.height(), TIEPixelFormat::ie24RGB);
    base.Transparency = 0;
    VectorView1->SetBackgroundColor(Qt::white);
    SetPanelColor(Qt::white);
    ColorComboBoxFont->SetSelected(Qt::black);
    base.Bitmap.FillArea(0, 0, base.Width() - 1, base.Height() - 1, ToBGR(PanelColorValue()));
    VectorView1->Refresh();
    Updating = false;
    SyncPanelFromLayer();
}

// On failure, why holds the view's reason and the view's state is left as the loader left it. On
// success, the last object is selected when it is a text.
bool TFrmTextWatermark::LoadDesign(const QString& fileName, std::string& why) {
    if (!VectorView1->LoadObjectsFile(fileName.toStdString(), &why))
        return false;
    SyncPanelFromLayer();
    const int n = VectorView1->ObjectsCount();
    if (n > 0 && VectorView1->ObjectKind(VectorView1->ObjectHandle(n - 1)) == TObjectKind::okText)
        VectorView1->AddSelectObject(VectorView1->ObjectHandle(n - 1));
    return true;
}

// The spins show the layer size capped at their maximum of 500; a larger layer keeps its size
// until a spin changes. The colour is read at pixel (1, 1), or at column or row 0 when that side
// is one pixel. A side of 0 gives -1, and then the colour is left unchanged.
void TFrmTextWatermark::SyncPanelFromLayer() {
    Updating = true;
    const TImageLayer& base = VectorView1->LayerAt(0);
    SpinEditWidth->SetValue(std::min(base.Width(), 500));
    SpinEditHeight->SetValue(std::min(base.Height(), 500));
    SpinEditTran->SetValue(base.Transparency);
    const int px = std::min(1, base.Width() - 1);
    const int py = std::min(1, base.Height() - 1);
    if (px >= 0 && py >= 0) {
        const TBGR c = base.Bitmap.Pixel(px, py);
        SetPanelColor(QColor(c.r, c.g, c.b));
    }
    Updating = false;
}

// Reallocates and refills the whole background at the new size in the panel colour, then applies
// the transparency clamped to 0 to 255. A blank spin counts as its blank value, and max(1, ...)
// keeps the sizes positive.
void TFrmTextWatermark::SpinEditWidthChange() {
    if (Updating)
        return;
    TImageLayer& base = VectorView1->LayerAt(0);
    const int w = std::max(1, SpinEditWidth->IntValue());
    const int h = std::max(1, SpinEditHeight->IntValue());
    base.Bitmap.Allocate(w, h, TIEPixelFormat::ie24RGB);
    base.Bitmap.FillArea(0, 0, w - 1, h - 1, ToBGR(PanelColorValue()));
    base.Transparency = std::clamp(SpinEditTran->IntValue(), 0, 255);
    VectorView1->Refresh();
}

// A cancelled colour dialog returns nothing, and then nothing changes. Otherwise the whole
// background is refilled with the new colour.
void TFrmTextWatermark::PanelColorClick() {
    if (Updating)
        return;
    const std::optional<QColor> c = Dialogs().ChooseColor(this, PanelColorValue());
    if (!c)
        return;
    SetPanelColor(*c);
    TImageBitmap& bmp = VectorView1->LayerAt(0).Bitmap;
    bmp.FillArea(0, 0, bmp.Width() - 1, bmp.Height() - 1, ToBGR(*c));
    VectorView1->Refresh();
}

// Add down switches to placing text with a cross cursor; Add up returns to selection.
void TFrmTextWatermark::BtnAddClick() {
    if (BtnAdd->Down()) {
        BeginPutText(*VectorView1);
        VectorView1->setCursor(Qt::CrossCursor);
    } else {
        VectorView1->SetMouseInteractVt(TMouseInteractVt::miObjectSelect);
        VectorView1->setCursor(Qt::ArrowCursor);
    }
}

// Fills the view's template object, which the next placed text is made from: an editable text
// object with the toolbar's font and a 100 x 50 frame.
void TFrmTextWatermark::BeginPutText(TVectorView& view) {
    view.SetMouseInteractVt(TMouseInteractVt::miPutText);
    TVectorObject& t = view.Object(TVectorView::kTemplate);
    t.Kind = TObjectKind::okText;
    t.MemoSetting = 0;
    t.FrameStyle = 5;
    t.Editable = true;
    ApplyToolbarFont(view, TVectorView::kTemplate);
    t.Width = 100;
    t.Height = 50;
}

// The point size is converted with FontHeightFromPoints, and the colour is packed as 0xRRGGBB.
void TFrmTextWatermark::ApplyToolbarFont(TVectorView& view, int handle) {
    TObjectFont f;
    f.Name = FontComboBoxName->FontName().toStdString();
    f.Height = FontHeightFromPoints(SpinEditFontSize->IntValue());
    f.Color = ToRgb(ColorComboBoxFont->Selected());
    f.Bold = BtnBold->Down();
    f.Italic = BtnItalic->Down();
    f.Underline = BtnfsUnderline->Down();
    view.ObjectFontFrom(handle, f);
    view.SetObjectTextAngle(TVectorView::kTemplate, SpinEditAngle->IntValue());
    view.SetObjectShadow(TVectorView::kTemplate, CheckBoxShadow->Checked());
}

// After one text has been placed, the editor returns to selection and releases Add, so each press
// of Add places exactly one text.
void TFrmTextWatermark::VectorView1NewObject(int) {
    VectorView1->SetMouseInteractVt(TMouseInteractVt::miObjectSelect);
    BtnAdd->SetDown(false);
    VectorView1->setCursor(Qt::ArrowCursor);
}

// Only the property named by tag is copied to each selected object, so the others keep their own
// values. Changing the size of two texts in different fonts keeps both fonts.
void TFrmTextWatermark::FontComboBoxNameChange(int tag) {
    if (Updating || VectorView1->SelectedObjectsCount() == 0)
        return;
    for (int i = 0; i < VectorView1->SelectedObjectsCount(); ++i)
        ApplyTextProperty(*VectorView1, VectorView1->SelectedObject(i), tag);
    VectorView1->Refresh();
}

// The angle and shadow are set on the object directly and return early. The font cases change one
// field of the object's current font and write the whole font back.
void TFrmTextWatermark::ApplyTextProperty(TVectorView& view, int handle, int tag) {
    TObjectFont f = view.ObjectFont(handle);
    switch (tag) {
    case tagName:
        f.Name = FontComboBoxName->FontName().toStdString();
        break;
    case tagSize:
        f.Height = FontHeightFromPoints(SpinEditFontSize->IntValue());
        break;
    case tagColor:
        f.Color = ToRgb(ColorComboBoxFont->Selected());
        break;
    case tagStyle:
        f.Bold = BtnBold->Down();
        f.Italic = BtnItalic->Down();
        f.Underline = BtnfsUnderline->Down();
        break;
    case tagAngle:
        view.SetObjectTextAngle(handle, SpinEditAngle->IntValue());
        return;
    case tagShadow:
        view.SetObjectShadow(handle, CheckBoxShadow->Checked());
        return;
    default:
        return;
    }
    view.ObjectFontFrom(handle, f);
}

// The controls show the first selected object. This runs under Updating, because otherwise each
// value set would fire its handler and copy it onto every selected object.
void TFrmTextWatermark::VectorView1SelectObject() {
    if (VectorView1->SelectedObjectsCount() == 0)
        return;
    const int h = VectorView1->SelectedObject(0);
    Updating = true;
    const TObjectFont& f = VectorView1->ObjectFont(h);
    FontComboBoxName->SetFontName(QString::fromStdString(f.Name));
    SpinEditFontSize->SetValue(FontPointsFromHeight(f.Height));
    ColorComboBoxFont->SetSelected(FromRgb(f.Color));
    BtnBold->SetDown(f.Bold);
    BtnItalic->SetDown(f.Italic);
    BtnfsUnderline->SetDown(f.Underline);
    SpinEditAngle->SetValue(static_cast<double>(Round(VectorView1->ObjectTextAngle(h))));
    CheckBoxShadow->SetChecked(VectorView1->ObjectShadow(h));
    Updating = false;
}

// Delete walks the selection from the last entry down to the first, so removed objects leaving the
// selection list do not shift the entries still to visit. The arrow keys move every selected
// object one pixel; any other key is ignored.
void TFrmTextWatermark::VectorView1KeyDown(int key) {
    TVectorView& v = *VectorView1;
    if (v.EditingObject() >= 0)
        return; // the keys belong to the text being edited
    if (key == Qt::Key_Delete) {
        for (int i = v.SelectedObjectsCount() - 1; i >= 0; --i)
            v.RemoveObject(v.SelectedObject(i));
        return;
    }
    int dx = 0;
    int dy = 0;
    switch (key) {
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    default:
        return;
    }
    for (int i = 0; i < v.SelectedObjectsCount(); ++i)
        v.MoveObject(v.SelectedObject(i), dx, dy);
}

void TFrmTextWatermark::BtnFitClick() {
    VectorView1->SetZoom(VectorView1->FitZoom());
}

void TFrmTextWatermark::BtnRealClick() {
    VectorView1->SetZoom(1.0);
}

void TFrmTextWatermark::BtnZoomInClick() {
    VectorView1->SetZoom(VectorView1->Zoom() * 1.2);
}

void TFrmTextWatermark::BtnZoomOutClick() {
    VectorView1->SetZoom(VectorView1->Zoom() * 0.8);
}

void TFrmTextWatermark::BtnOkClick() {
    // Ending any in-place text edit first puts the edited text into the design before it is
    // checked and saved.
    VectorView1->SetEditingObject(-1);
    // The design is kept before the editor closes. A design the design file cannot keep, or a file that
    // cannot be written (a read-only folder, a full disk), is refused here with the reason, and the
    // editor stays open on it: the user's work is not lost and can be made smaller or saved again.
    CheckVectorDesign(VectorView1->Design());
    // A design with nothing visible is not written, so the file on disk stays as it was.
    if (HasWatermark()) {
        // The Temp folder is made when it is missing.
        const std::string file = DesignFileName().toStdString();
        CreateFolderFor(file);
        VectorView1->SaveObjectsFile(file);
    }
    EndModal(*this, TModalResult::Ok);
}

// Any object with visible text is a watermark. Without one, only a transparency other than 0 makes
// it one.
bool TFrmTextWatermark::HasWatermark() const {
    const TVectorView& v = *VectorView1;
    for (int i = 0; i < v.ObjectsCount(); ++i)
        if (HasVisibleText(v.Object(v.ObjectHandle(i))))
            return true;
    // Nothing to see over a fully transparent background is no watermark.
    return std::clamp(SpinEditTran->IntValue(), 0, 255) != 0;
}

// Pixels exactly the background colour get the transparency as their alpha. The objects are then
// flattened into the base layer, which is copied into target. Returning false leaves target
// untouched.
bool TFrmTextWatermark::RenderWatermark(TImageBitmap& target) {
    if (!HasWatermark())
        return false;
    TVectorView& v = *VectorView1;
    const int transparency = std::clamp(SpinEditTran->IntValue(), 0, 255);
    const TBGR back = ToBGR(PanelColorValue());
    v.SetAlphaForColorRange(back, back, static_cast<uint8_t>(transparency));
    v.FlattenObjects();
    target.Assign(v.LayerAt(0).Bitmap);
    return true;
}

// The order matters: the caption, then relabelling, then PlaceSideLabels on the relabelled
// captions, then the design. Cancel, or OK with no visible watermark, returns false. The editor is
// destroyed on return.
bool EditTextWatermark(const TWatermarkSetup& setup, const QString& caption, int width, int height,
                       TImageBitmap& target) {
    auto editor = std::make_unique<TFrmTextWatermark>(setup);
    editor->SetCaption(caption);
    RelabelWindow(*editor, setup.AppDir, setup.Language, setup.ChineseFont);
    editor->PlaceSideLabels();
    const QString design = editor->DesignFileName();
    // A design file that cannot be read (damaged, beyond the limits, unreadable) gives a new design,
    // which OK keeps in its place; the editor says so, with the reason, once it is open.
    std::string why;
    // A missing file silently starts a new design, because why stays empty. Only a failed load
    // reports its reason.
    if (!QFileInfo::exists(design) || !editor->LoadDesign(design, why)) {
        editor->NewDesign(width, height);
        if (!why.empty()) {
            const QString text =
                QStringLiteral("The text design \"%1\" cannot be opened: %2. The editor starts a "
                               "new design; OK replaces the file with it.")
                    .arg(design, QString::fromStdString(why));
            TFrmTextWatermark* shown = editor.get();
            // The zero-delay timer shows the warning once the modal loop is running, over the open
            // editor. Tying it to the editor as the context object drops it if the editor is gone.
            QTimer::singleShot(0, shown, [shown, text] {
                shown->Dialogs().MessageBox(shown, text, Application::Title(), TMsgIcon::Warning,
                                            TMsgButtons::Ok, TMsgResult::Ok);
            });
        }
    }
    if (ShowModal(*editor) != TModalResult::Ok)
        return false;
    return editor->RenderWatermark(target);
}

} // namespace clipmint
