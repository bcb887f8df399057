// The shared main window's construction, start-up, shut-down and window chrome.
#include "app/shell/MainFormBase.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "app/core/Languages.h"
#include "app/core/VideoFile.h"
#include "platform/core/Locale.h"
#include "platform/ui/Properties.h"
#include "platform/ui/UiServices.h"

namespace clipmint {

TMainFormBase::TMainFormBase(IDialogs& dialogs, const TMainWindowSetup& setup)
    : TForm(dialogs, QStringLiteral("FrmClipmint")) {
    AppDir = setup.appDir;
    FFEncoder = setup.makeEncoder ? setup.makeEncoder() : std::make_unique<TFFEncoder>();
    systemLanguage_ = setup.systemLanguage ? setup.systemLanguage
                                           : [] { return QString::fromStdString(GetSystemLanguageName()); };
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("Clipmint"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    SetColor(kFormColor);
}

TMainFormBase::~TMainFormBase() = default;

void TMainFormBase::Create() {
    ImageBk = new TImage(this, QStringLiteral("ImageBk"));
    ImageBk->setGeometry(0, 0, kClientWidth, kClientHeight);
    ImageBkPic = new TImage(this, QStringLiteral("ImageBkPic"));
    ImageBkPic->setGeometry(0, 0, 100, 100);
    ImageBkPic->SetPicture(MakeSkinPicture());
    ImageBkPic->hide();
    CreateTitleStrip();
    CreateLayout();
    CreateComponents();
    BindEvents();
    BindWindowEvents();
    RunGuarded([this] { FormCreate(); });
}

void TMainFormBase::Shutdown() {
    if (!closed_)
        FormClose();
    FormDestroy();
}

TBitmapButton* TMainFormBase::NewButton(QWidget* parent, const QString& name, QRect geometry,
                                        const QString& caption, TButtonStyle style) {
    auto* b = new TBitmapButton(parent, name);
    b->setGeometry(geometry);
    b->SetCaption(caption);
    b->SetPicture(TBitmapButton::Normal, MakeButtonFace(geometry.size(), style, TButtonFace::Normal));
    b->SetPicture(TBitmapButton::Hot, MakeButtonFace(geometry.size(), style, TButtonFace::Hot));
    b->SetPicture(TBitmapButton::Down, MakeButtonFace(geometry.size(), style, TButtonFace::Down));
    b->SetPicture(TBitmapButton::Disabled, MakeButtonFace(geometry.size(), style, TButtonFace::Disabled));
    return b;
}

TLabel* TMainFormBase::NewLabel(QWidget* parent, const QString& name, QPoint at, const QString& caption) {
    auto* l = new TLabel(parent, name);
    l->move(at);
    l->SetCaption(caption);
    return l;
}

TLabel* TMainFormBase::NewFieldLabel(QWidget* parent, const QString& name, QPoint at, int right,
                                     const QWidget* field, const QString& caption) {
    auto* l = new TLabel(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int centre = field->y() + field->height() / 2;
    l->setGeometry(at.x(), at.y(), right - at.x(), 2 * (centre - at.y()) + 1);
    l->SetCaption(caption);
    return l;
}

void TMainFormBase::CreateCommandRow(QRect helpGeometry) {
    BtnOpen = NewButton(this, QStringLiteral("BtnOpen"), QRect(12, 36, 126, 36), QStringLiteral("Open"),
                        TButtonStyle::Command);
    BtnOpen->SetGlyph(MakeGlyph(TGlyph::Open));
    BtnSave = NewButton(this, QStringLiteral("BtnSave"), QRect(140, 36, 126, 36),
                        QStringLiteral("Save as GIF"), TButtonStyle::Command);
    BtnSave->SetGlyph(MakeGlyph(TGlyph::Save));
    BtnHelp = NewButton(this, QStringLiteral("BtnHelp"), helpGeometry, QStringLiteral("Help"),
                        TButtonStyle::Command);
    BtnHelp->SetGlyph(MakeGlyph(TGlyph::Help));
}

TFileDialog* TMainFormBase::NewGifSaveDialog() {
    auto* d = new TFileDialog(this, QStringLiteral("SaveDialog1"), true);
    d->SetDefaultExt(QStringLiteral("gif"));
    d->SetFilter(QStringLiteral("GIF Image (*.gif)|*.gif"));
    d->SetAskOverwrite(true);
    return d;
}

void TMainFormBase::CreateStepButtons(QWidget* parent, int top, int prevKeyLeft, int nextLeft,
                                      int nextKeyLeft) {
    BtnPrvKeyFrame = NewButton(parent, QStringLiteral("BtnPrvKeyFrame"), QRect(prevKeyLeft, top, 100, 26),
                               QString(), TButtonStyle::Tool);
    BtnPrvKeyFrame->SetGlyph(MakeGlyph(TGlyph::PrevKeyFrame));
    SetHint(BtnPrvKeyFrame, QStringLiteral("Previous key frame (Left)"));
    BtnNextFrame = NewButton(parent, QStringLiteral("BtnNextFrame"), QRect(nextLeft, top, 100, 26), QString(),
                             TButtonStyle::Tool);
    BtnNextFrame->SetGlyph(MakeGlyph(TGlyph::NextFrame));
    SetHint(BtnNextFrame, QStringLiteral("Next frame (Shift+Right)"));
    BtnNextKeyFrame = NewButton(parent, QStringLiteral("BtnNextKeyFrame"), QRect(nextKeyLeft, top, 100, 26),
                                QString(), TButtonStyle::Tool);
    BtnNextKeyFrame->SetGlyph(MakeGlyph(TGlyph::NextKeyFrame));
    SetHint(BtnNextKeyFrame, QStringLiteral("Next key frame (Right)"));
    for (TBitmapButton* b : {BtnPrvKeyFrame, BtnNextFrame, BtnNextKeyFrame})
        b->setEnabled(false);
}

void TMainFormBase::CreateProgressPanel(QWidget* parent, QPoint at) {
    PanelState = new TPanel(parent, QStringLiteral("PanelState"));
    PanelState->setGeometry(at.x(), at.y(), 271, 71);
    PanelState->SetFace(QColor(255, 255, 255), QColor(60, 110, 180), 6);
    LabelWait =
        NewLabel(PanelState, QStringLiteral("LabelWait"), QPoint(12, 8), QStringLiteral("Processing......"));
    LabelWait->SetTextColor(QColor(22, 66, 128));
    RzProgressBar1 = new TProgressBar(PanelState, QStringLiteral("RzProgressBar1"));
    RzProgressBar1->setGeometry(12, 25, 247, 16);
    RzProgressBar1->setTextVisible(false);
    BtnCancel = NewButton(PanelState, QStringLiteral("BtnCancel"), QRect(179, 45, 80, 22),
                          QStringLiteral("Cancel"), TButtonStyle::Tool);
    PanelState->hide();
}

void TMainFormBase::CreateTitleStrip() {
    LabelFormTop = new TLabel(this, QStringLiteral("LabelFormTop"));
    LabelFormTop->SetAutoSize(false);
    LabelFormTop->setGeometry(0, 0, kClientWidth, 31);

    LabelTitle = new TAALabel(this, QStringLiteral("LabelTitle"));
    LabelTitle->move(29, 10);
    LabelTitle->setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    LabelTitle->SetCaption(QStringLiteral("Clipmint"));

    ImageLanguage = new TImage(this, QStringLiteral("ImageLanguage"));
    ImageLanguage->setGeometry(239, 11, 18, 13);
    ImageLanguage->SetPicture(MakeDefaultFlag());
    ImageLanguage->setCursor(Qt::PointingHandCursor);
    LabelLanguage = new TAALabel(this, QStringLiteral("LabelLanguage"));
    LabelLanguage->move(260, 10);
    LabelLanguage->setFont(bold);
    LabelLanguage->setCursor(Qt::PointingHandCursor);
    LabelLanguage->SetCaption(QStringLiteral("Change Language"));
    Label1 = new TLabel(this, QStringLiteral("Label1"));
    Label1->move(0, 0);
    Label1->hide();

    BtnSysMinSize = NewButton(this, QStringLiteral("BtnSysMinSize"), QRect(383, 1, 33, 20), QString(),
                              TButtonStyle::TitleBar);
    BtnSysMinSize->SetGlyph(MakeGlyph(TGlyph::Minimize));
    BtnSysMinSize->setFocusPolicy(Qt::NoFocus);
    SetHint(BtnSysMinSize, QStringLiteral("Minimize"));
    BtnSysClose = NewButton(this, QStringLiteral("BtnSysClose"), QRect(416, 1, 47, 20), QString(),
                            TButtonStyle::TitleClose);
    BtnSysClose->SetGlyph(MakeGlyph(TGlyph::Close));
    BtnSysClose->setFocusPolicy(Qt::NoFocus);
    SetHint(BtnSysClose, QStringLiteral("Close"));
}

void TMainFormBase::CreateComponents() {
    OpenDialogVideo = new TFileDialog(this, QStringLiteral("OpenDialogVideo"), false);
    OpenDialogVideo->SetFilter(QString::fromStdString(VideoFileFilterText()));
    OpenDialogVideo->SetMustExist(true);
    ImageListLanguage = new TImageList(this, QStringLiteral("ImageListLanguage"), 18, 13);
    PopupMenuLanguage = new TPopupMenu(this, QStringLiteral("PopupMenuLanguage"));
    PopupMenuLanguage->SetImages(ImageListLanguage);
}

void TMainFormBase::BindEvents() {
    LabelFormTop->OnMouseDown = [this](Qt::MouseButton b, QPoint pos) {
        RunGuarded([&] { LabelFormTopMouseDown(b, LabelFormTop->mapToGlobal(pos)); });
    };
    LabelFormTop->installEventFilter(this);
    LabelTitle->OnClick = Handler([this] { LabelTitleClick(); });
    LabelLanguage->OnClick = Handler([this] { LabelLanguageClick(); });
    ImageLanguage->OnClick = Handler([this] { LabelLanguageClick(); });
    BtnSysMinSize->OnClick = Handler([this] { BtnSysMinSizeClick(); });
    BtnSysClose->OnClick = Handler([this] { BtnSysCloseClick(); });
    BtnHelp->OnClick = Handler([this] { BtnHelpClick(); });
    BtnOpen->OnClick = Handler([this] { BtnOpenClick(); });
    ImageViewBk->OnClick = Handler([this] { BtnOpenClick(); });
    const TNotifyEvent focus = Handler([this] { PanelPlayBkClick(); });
    PanelVideo->OnClick = PanelViewBk->OnClick = PanelPlayBk->OnClick = focus;
    ImagePlay->OnClick = focus;
    LabelPTS->OnClick = LabelStart->OnClick = LabelEnd->OnClick = focus;
    TrackBarPlay->OnChange = Handler([this] { TrackBarPlayChange(); });
    TrackBarPlay->OnRelease = Handler([this] { TrackBarPlayRelease(); });
    TrackBarPlay->OnKeyDown = [this](int key, Qt::KeyboardModifiers mods, bool& consumed) {
        RunGuarded([&] { TrackBarPlayKeyDown(key, mods, consumed); });
    };
    BtnPrvKeyFrame->OnClick = Handler([this] { BtnPrvKeyFrameClick(); });
    BtnNextFrame->OnClick = Handler([this] { BtnNextFrameClick(); });
    BtnNextKeyFrame->OnClick = Handler([this] { BtnNextKeyFrameClick(); });
    BtnSetStart->OnClick = Handler([this] { BtnSetStartClick(); });
    BtnSetEnd->OnClick = Handler([this] { BtnSetEndClick(); });
    BtnGoToStart->OnClick = Handler([this] { BtnGoToStartClick(); });
    BtnGoToEnd->OnClick = Handler([this] { BtnGoToEndClick(); });
    BtnCancel->OnClick = Handler([this] { BtnCancelClick(); });
}

void TMainFormBase::FormCreate() {
    LanguageNames.clear();
    // AppDir comes with the window's setup: the program folder, or a test's folder.
    State.Reset();
    TFFEncoder::MaskFloatingPointExceptions();
    FrameBitmap = TFrameBitmap();
    ShadowWindow = std::make_unique<TFormShadow>();
    ShadowWindow->AttachToForm(this);
    ShadowWindow->ChangeShadowColor(QColor(128, 128, 128));
    ClearWatermark();
    LoadOptions();
    BuildLanguageMenu();
    std::vector<std::string> names;
    for (const QString& n : LanguageNames)
        names.push_back(n.toStdString());
    CurrentLanguage = QString::fromStdString(
        ChooseStartupLanguage(CurrentLanguage.toStdString(), names, systemLanguage_().toStdString()));
    ApplyLanguage(CurrentLanguage);
    LabelStart->SetCaption(ShellText(TShellText::NotAvailable));
    LabelEnd->SetCaption(ShellText(TShellText::NotAvailable));
    BtnGoToStart->setEnabled(false);
    BtnGoToEnd->setEnabled(false);
    ShowVideoInfo(true);
    // Also without a language file: the design texts in the fonts this desktop has.
    FitCaptions(*this);
    ImageBk->SetPicture(QImage(ImageBk->size(), QImage::Format_ARGB32_Premultiplied));
    PaintSkin();
    FinishCreate();
}

void TMainFormBase::FormClose() {
    closed_ = true;
    State.SuppressChange = true;
    ClosePreview();
    CloseMediaFile();
    ShadowWindow.reset();
}

void TMainFormBase::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    FrameBitmap = TFrameBitmap();
    LanguageNames.clear();
    SaveOptions();
}

void TMainFormBase::PaintSkin() {
    setMask(RoundRectRegion(ImageBk->x() + 1, ImageBk->y() + 1, ImageBk->x() + ImageBk->width(),
                            ImageBk->y() + ImageBk->height(), 9, 9));
    PaintSkinSlices(ImageBk->MutablePicture(), ImageBkPic->Picture());
    ImageBk->update();
}

void TMainFormBase::DrawLanguageFlag(int imageIndex) {
    QImage flag(ImageListLanguage->Width(), ImageListLanguage->Height(), QImage::Format_ARGB32);
    flag.fill(Qt::transparent);
    if (imageIndex >= 0 && imageIndex < ImageListLanguage->Count())
        flag = ImageListLanguage->Image(imageIndex);
    ImageLanguage->resize(flag.size());
    ImageLanguage->SetPicture(flag);
}

void TMainFormBase::CloseMediaFile() {
    FFEncoder->Decoder().CloseMediaFile();
}

void TMainFormBase::BtnSysMinSizeClick() {
    Application::Minimize();
}

void TMainFormBase::BtnSysCloseClick() {
    if (!State.Busy)
        close();
}

void TMainFormBase::LabelFormTopMouseDown(Qt::MouseButton, QPoint globalPos) {
    // Any mouse button starts moving the borderless window: the window system's own move where it has
    // one, otherwise the window follows the mouse until the button is let go.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    manualDrag_ = true;
    dragOffset_ = globalPos - pos();
    LabelFormTop->grabMouse();
}

bool TMainFormBase::eventFilter(QObject* watched, QEvent* e) {
    if (watched == LabelFormTop && manualDrag_) {
        if (e->type() == QEvent::MouseMove) {
            move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - dragOffset_);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            manualDrag_ = false;
            LabelFormTop->releaseMouse();
            return true;
        }
    }
    return TForm::eventFilter(watched, e);
}

void TMainFormBase::BtnHelpClick() {
    // Without a browser the click would do nothing visible.
    if (!ShellOpen(Dialogs(), HelpPageAddress()))
        ShowMessageBox(ShellText(TShellText::HelpFailed), ShellText(TShellText::Error), TMsgIcon::Error);
}

void TMainFormBase::LabelTitleClick() {
    ShellOpen(Dialogs(), HomePageAddress());
}

void TMainFormBase::LabelLanguageClick() {
    if (State.Busy)
        return;
    PopupMenuLanguage->Popup(ImageLanguage->mapToGlobal(QPoint(-1, ImageLanguage->height() + 1)));
}

void TMainFormBase::closeEvent(QCloseEvent* e) {
    // Every request to close (the close button, Alt+F4, the task bar) is refused while converting.
    if (State.Busy) {
        ++refusedCloses_;
        e->ignore();
        return;
    }
    if (!closed_)
        FormClose();
    e->accept();
}

void TMainFormBase::showEvent(QShowEvent* e) {
    if (!centred_ && !e->spontaneous()) {
        centred_ = true;
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    if (ShadowWindow)
        ShadowWindow->SetShadowVisible(true);
    TForm::showEvent(e);
}

void TMainFormBase::hideEvent(QHideEvent* e) {
    if (ShadowWindow)
        ShadowWindow->SetShadowVisible(false);
    TForm::hideEvent(e);
}

} // namespace clipmint
