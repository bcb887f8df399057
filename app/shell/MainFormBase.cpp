// The shared main window's construction, start-up, shut-down and window chrome.
#include "app/shell/MainFormBase.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>
#include <algorithm>
#include <stdexcept>

#include "app/core/Languages.h"
#include "app/core/VideoFile.h"
#include "app/core/VideoNavigation.h"
#include "platform/core/Locale.h"
#include "platform/ui/Properties.h"
#include "platform/ui/UiServices.h"

namespace clipmint {

// Only the window itself is set up here. The encoder comes from the setup's factory when it has
// one, and the system language from the setup's function or else from the system locale. The
// controls are made later by Start, once the program is given.
TMainFormBase::TMainFormBase(IDialogs& dialogs, const TMainWindowSetup& setup, TShellLayout layout,
                             TMainWindowKey)
    : TForm(dialogs, QStringLiteral("FrmClipmint")), layout_(std::move(layout)) {
    appDir_ = setup.appDir;
    FFEncoder = setup.makeEncoder ? setup.makeEncoder() : std::make_unique<TFFEncoder>();
    systemLanguage_ = setup.systemLanguage ? setup.systemLanguage
                                           : [] { return QString::fromStdString(GetSystemLanguageName()); };
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("Clipmint"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    SetColor(kFormColor);
}

TMainFormBase::~TMainFormBase() {
    // However the window goes, its video is closed and the settings saved while the program's controls
    // still stand. Then the window hides and its widgets go while the program is still there: hiding
    // takes the focus from a field, and their handlers call into the program.
    if (started_) {
        started_ = false;
        Shutdown();
    }
    // children() is copied first because deleting a child takes it out of the live list. Only
    // widgets are deleted here; other child objects go with the QObject teardown.
    hide();
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (child->isWidgetType())
            delete child;
}

void TMainFormBase::Start(std::unique_ptr<IMainProgram> program) {
    program_ = std::move(program);
    // ImageBk is created first and covers the client area, so every later child stacks above it as
    // the skin background.
    ui_.ImageBk = new TImage(this, QStringLiteral("ImageBk"));
    ui_.ImageBk->setGeometry(0, 0, kClientWidth, kClientHeight);
    // ImageBkPic stays hidden and only holds the skin picture that PaintSkin slices into ImageBk.
    ui_.ImageBkPic = new TImage(this, QStringLiteral("ImageBkPic"));
    ui_.ImageBkPic->setGeometry(0, 0, 100, 100);
    ui_.ImageBkPic->SetPicture(MakeSkinPicture());
    ui_.ImageBkPic->hide();
    CreateTitleStrip();
    CreateCommandRow();
    CreateVideoPanel();
    CreateMarks();
    // The program's own controls come after the shell's and before the watermark view, which the
    // layout may place inside one of them by name.
    program_->CreateOwnControls();
    CreateWatermarkView();
    CreateComponents();
    // Handlers are bound only once every control exists, since BindEvents reaches into all of ui_.
    BindEvents();
    // started_ is set before FormCreate runs, so the destructor shuts the window down even when
    // FormCreate stops part way.
    started_ = true;
    RunGuarded([this] { FormCreate(); });
}

void TMainFormBase::Shutdown() {
    // FormClose is skipped when closeEvent already ran it, and FormDestroy guards itself, so
    // Shutdown can safely follow a normal close.
    if (!closed_)
        FormClose();
    FormDestroy();
}

TBitmapButton* TMainFormBase::NewButton(QWidget* parent, const QString& name, QRect geometry,
                                        const QString& caption, TButtonStyle style) {
    auto* b = new TBitmapButton(parent, name);
    b->setGeometry(geometry);
    b->SetCaption(caption);
    // Each of the four states gets its own face, made at the button's size in the given style. The
    // geometry must therefore be final when the button is made.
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
    // The label ends at right and gets an odd height: twice its top's distance from the field's
    // centre, plus one. Its middle row is then the field's centre, and the right-aligned text sits
    // level with the field. Example: a field at y 100 of height 21 has centre 110; a label at y
    // 104 gets height 13, rows 104 to 116, middle 110.
    l->setGeometry(at.x(), at.y(), right - at.x(), 2 * (centre - at.y()) + 1);
    l->SetCaption(caption);
    return l;
}

TLabel* TMainFormBase::NewFixedLabel(QWidget* parent, const QString& name, QRect r, const QString& caption) {
    auto* l = new TLabel(parent, name);
    // With auto size off, the caption stays centred in the fixed rectangle however long it
    // becomes.
    l->SetAutoSize(false);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    l->SetCaption(caption);
    l->SetTextColor(kCaptionBlue);
    return l;
}

void TMainFormBase::CreateWatermarkView() {
    QWidget* parent = this;
    if (!layout_.watermarkViewParent.isEmpty()) {
        // findChild searches all descendants, so the named parent may sit anywhere under the
        // window. It must already exist, which is why Start calls this after the program's own
        // controls.
        parent = findChild<QWidget*>(layout_.watermarkViewParent);
        if (!parent)
            throw std::logic_error("The layout puts the watermark thumbnail in \"" +
                                   layout_.watermarkViewParent.toStdString() +
                                   "\", which the program's controls do not include");
    }
    ui_.ImageWM = new TImage(parent, QStringLiteral("ImageWM"));
    ui_.ImageWM->setGeometry(layout_.watermarkView);
    ui_.ImageWM->SetBackground(kFormColor);
    ui_.ImageWM->SetFit(true);
    ui_.ImageWM->SetFrameColor(layout_.watermarkViewFrame); // none of an invalid colour
    // Without a video there is nothing to put a watermark on.
    ui_.ImageWM->setEnabled(false);
}

void TMainFormBase::ShowMessageBox(const QString& text, const QString& caption, TMsgIcon icon) {
    // Only an OK button is offered, so the answer is not looked at.
    Dialogs().MessageBox(this, text, caption, icon, TMsgButtons::Ok, TMsgResult::Ok);
}

void TMainFormBase::TakeWindowOptions(const TWindowOptions& options) {
    CurrentLanguage = options.Language;
    AppVersion = options.Version;
    State.MaxFrameCountAsk = options.MaxFrameCountAsk;
    State.WMPosX = options.WMPosX;
    State.WMPosY = options.WMPosY;
}

// The same five values as TakeWindowOptions takes, in the same order, so passing this result back
// restores them as they were.
TWindowOptions TMainFormBase::WindowOptions() const {
    return {CurrentLanguage, AppVersion, State.MaxFrameCountAsk, State.WMPosX, State.WMPosY};
}

void TMainFormBase::CreateCommandRow() {
    ui_.BtnOpen = NewButton(this, QStringLiteral("BtnOpen"), QRect(12, 36, 126, 36), QStringLiteral("Open"),
                            TButtonStyle::Command);
    ui_.BtnOpen->SetGlyph(MakeGlyph(TGlyph::Open));
    // Open and Save have fixed places; only Help's place comes from the layout.
    ui_.BtnSave = NewButton(this, QStringLiteral("BtnSave"), QRect(140, 36, 126, 36),
                            QStringLiteral("Save as GIF"), TButtonStyle::Command);
    ui_.BtnSave->SetGlyph(MakeGlyph(TGlyph::Save));
    ui_.BtnHelp = NewButton(this, QStringLiteral("BtnHelp"), layout_.helpButton, QStringLiteral("Help"),
                            TButtonStyle::Command);
    ui_.BtnHelp->SetGlyph(MakeGlyph(TGlyph::Help));
}

void TMainFormBase::CreateVideoPanel() {
    const TShellLayout& l = layout_;
    ui_.PanelVideo = new TPanel(this, QStringLiteral("PanelVideo"));
    ui_.PanelVideo->setGeometry(l.videoPanel);
    ui_.PanelVideo->SetFace(kPanelFill, kPanelBorder, 5);
    ui_.ImageViewBk = new TImage(ui_.PanelVideo, QStringLiteral("ImageViewBk"));
    ui_.ImageViewBk->setGeometry(l.openPicture);
    ui_.ImageViewBk->SetPicture(MakeOpenVideoPicture());
    ui_.ImageViewBk->setCursor(Qt::PointingHandCursor);

    ui_.PanelViewBk = new TPanel(ui_.PanelVideo, QStringLiteral("PanelViewBk"));
    ui_.PanelViewBk->setGeometry(l.view);
    ui_.PanelViewBk->SetColor(l.viewColor);
    // PanelViewBk starts hidden, so the open picture below it is what shows at first; BindEvents
    // makes a click on that picture act like Open.
    ui_.PanelViewBk->hide();
    ui_.PanelPlayBk = new TPanel(ui_.PanelViewBk, QStringLiteral("PanelPlayBk"));
    // PanelPlayBk and ImagePlay both fill the view from its own top-left corner.
    ui_.PanelPlayBk->setGeometry(0, 0, l.view.width(), l.view.height());
    ui_.PanelPlayBk->SetColor(Qt::black);
    ui_.ImagePlay = new TImage(ui_.PanelPlayBk, QStringLiteral("ImagePlay"));
    ui_.ImagePlay->setGeometry(0, 0, l.view.width(), l.view.height());

    // A time label of empty size is placed at the rectangle's top-left and sizes itself to its
    // caption. One with a size gets a fixed, centred label.
    if (l.timeLabel.size().isEmpty()) {
        ui_.LabelPTS =
            NewLabel(ui_.PanelVideo, QStringLiteral("LabelPTS"), l.timeLabel.topLeft(), l.timeCaption);
        ui_.LabelPTS->SetTextColor(kCaptionBlue);
    } else {
        ui_.LabelPTS = NewFixedLabel(ui_.PanelVideo, QStringLiteral("LabelPTS"), l.timeLabel, l.timeCaption);
    }
    ui_.TrackBarPlay = new TTrackBar(ui_.PanelVideo, QStringLiteral("TrackBarPlay"));
    ui_.TrackBarPlay->setGeometry(l.trackBar);
    ui_.TrackBarPlay->SetMin(0);
    ui_.TrackBarPlay->SetMax(l.trackMax);
    ui_.TrackBarPlay->setEnabled(false);

    CreateStepButtons();
    CreateProgressPanel();
}

void TMainFormBase::CreateStepButtons() {
    const auto step = [this](const QString& name, int left, TGlyph glyph, const QString& hint) {
        // Each step button is 100 x 26 at the layout's stepTop, with its left edge from stepLefts.
        // It has a glyph and a hint but no caption, and it starts disabled.
        TBitmapButton* b = NewButton(ui_.PanelVideo, name, QRect(left, layout_.stepTop, 100, 26), QString(),
                                     TButtonStyle::Tool);
        b->SetGlyph(MakeGlyph(glyph));
        SetHint(b, hint);
        b->setEnabled(false);
        return b;
    };
    ui_.BtnPrvKeyFrame = step(QStringLiteral("BtnPrvKeyFrame"), layout_.stepLefts[0], TGlyph::PrevKeyFrame,
                              QStringLiteral("Previous key frame (Left)"));
    ui_.BtnNextFrame = step(QStringLiteral("BtnNextFrame"), layout_.stepLefts[1], TGlyph::NextFrame,
                            QStringLiteral("Next frame (Shift+Right)"));
    ui_.BtnNextKeyFrame = step(QStringLiteral("BtnNextKeyFrame"), layout_.stepLefts[2], TGlyph::NextKeyFrame,
                               QStringLiteral("Next key frame (Right)"));
}

void TMainFormBase::CreateProgressPanel() {
    ui_.PanelState = new TPanel(ui_.PanelVideo, QStringLiteral("PanelState"));
    // Only the position comes from the layout. The size is fixed at 271 x 71, which the bar and
    // Cancel are placed for: both end at x 259, and Cancel ends at y 67.
    ui_.PanelState->setGeometry(layout_.progressPanel.x(), layout_.progressPanel.y(), 271, 71);
    ui_.PanelState->SetFace(QColor(255, 255, 255), QColor(60, 110, 180), 6);
    ui_.LabelWait = NewLabel(ui_.PanelState, QStringLiteral("LabelWait"), QPoint(12, 8),
                             QStringLiteral("Processing......"));
    ui_.LabelWait->SetTextColor(kCaptionBlue);
    ui_.RzProgressBar1 = new TProgressBar(ui_.PanelState, QStringLiteral("RzProgressBar1"));
    ui_.RzProgressBar1->setGeometry(12, 25, 247, 16);
    ui_.RzProgressBar1->setTextVisible(false);
    ui_.BtnCancel = NewButton(ui_.PanelState, QStringLiteral("BtnCancel"), QRect(179, 45, 80, 22),
                              QStringLiteral("Cancel"), TButtonStyle::Tool);
    ui_.PanelState->hide();
}

void TMainFormBase::CreateMarks() {
    const TShellLayout& l = layout_;
    QWidget* parent = this;
    // A non-empty marks panel gets its own framed panel, which holds the marks; otherwise they go
    // straight onto the window.
    if (!l.marksPanel.isEmpty()) {
        ui_.PanelCut = new TPanel(this, QStringLiteral("PanelCut"));
        ui_.PanelCut->setGeometry(l.marksPanel);
        ui_.PanelCut->SetFace(kPanelFill, kPanelBorder, 5);
        parent = ui_.PanelCut;
    }
    const QString na = QStringLiteral("N/A");
    // Left to right, the order the user tabs through them.
    std::vector<std::pair<QRect, std::function<void()>>> row = {
        {l.setStart,
         [&] {
             ui_.BtnSetStart = NewButton(parent, QStringLiteral("BtnSetStart"), l.setStart,
                                         QStringLiteral("Set Start"), TButtonStyle::Tool);
         }},
        {l.goToStart,
         [&] {
             ui_.BtnGoToStart = NewButton(parent, QStringLiteral("BtnGoToStart"), l.goToStart,
                                          QStringLiteral("..."), TButtonStyle::Tool);
             SetHint(ui_.BtnGoToStart, QStringLiteral("Go To Start"));
         }},
        {l.startLabel,
         [&] { ui_.LabelStart = NewFixedLabel(parent, QStringLiteral("LabelStart"), l.startLabel, na); }},
        {l.endLabel,
         [&] { ui_.LabelEnd = NewFixedLabel(parent, QStringLiteral("LabelEnd"), l.endLabel, na); }},
        {l.goToEnd,
         [&] {
             ui_.BtnGoToEnd = NewButton(parent, QStringLiteral("BtnGoToEnd"), l.goToEnd,
                                        QStringLiteral("..."), TButtonStyle::Tool);
             SetHint(ui_.BtnGoToEnd, QStringLiteral("Go To End"));
         }},
        {l.setEnd, [&] {
             ui_.BtnSetEnd = NewButton(parent, QStringLiteral("BtnSetEnd"), l.setEnd,
                                       QStringLiteral("Set End"), TButtonStyle::Tool);
         }}};
    // Creation follows each control's left edge, whatever order the list is written in, and
    // stable_sort keeps the written order for controls at the same x. The lambdas hold references
    // to l, parent and na, which live until the loop is done.
    std::stable_sort(row.begin(), row.end(),
                     [](const auto& a, const auto& b) { return a.first.x() < b.first.x(); });
    for (const auto& control : row)
        control.second();
    // LabelLen exists only with a marks panel, so BindEvents checks it for null. Without the panel
    // the four controls are disabled one by one, and FormCreate disables the two go-to buttons
    // later.
    if (ui_.PanelCut) {
        ui_.LabelLen = NewFixedLabel(ui_.PanelCut, QStringLiteral("LabelLen"), l.clipLength, na);
        ui_.PanelCut->InitEnabled(false);
    } else {
        for (QWidget* w :
             std::initializer_list<QWidget*>{ui_.BtnSetStart, ui_.BtnSetEnd, ui_.LabelStart, ui_.LabelEnd})
            w->setEnabled(false);
    }
}

void TMainFormBase::CreateTitleStrip() {
    ui_.LabelFormTop = new TLabel(this, QStringLiteral("LabelFormTop"));
    ui_.LabelFormTop->SetAutoSize(false);
    // This 31-pixel strip across the whole width is the drag handle of the borderless window; see
    // LabelFormTopMouseDown and eventFilter.
    ui_.LabelFormTop->setGeometry(0, 0, kClientWidth, 31);

    ui_.LabelTitle = new TAALabel(this, QStringLiteral("LabelTitle"));
    ui_.LabelTitle->move(29, 10);
    ui_.LabelTitle->setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    ui_.LabelTitle->setFont(bold);
    ui_.LabelTitle->SetCaption(QStringLiteral("Clipmint"));

    ui_.ImageLanguage = new TImage(this, QStringLiteral("ImageLanguage"));
    ui_.ImageLanguage->setGeometry(239, 11, 18, 13);
    ui_.ImageLanguage->SetPicture(MakeDefaultFlag());
    ui_.ImageLanguage->setCursor(Qt::PointingHandCursor);
    ui_.LabelLanguage = new TAALabel(this, QStringLiteral("LabelLanguage"));
    ui_.LabelLanguage->move(260, 10);
    ui_.LabelLanguage->setFont(bold);
    ui_.LabelLanguage->setCursor(Qt::PointingHandCursor);
    ui_.LabelLanguage->SetCaption(QStringLiteral("Change Language"));
    ui_.Label1 = new TLabel(this, QStringLiteral("Label1"));
    ui_.Label1->move(0, 0);
    ui_.Label1->hide();

    ui_.BtnSysMinSize = NewButton(this, QStringLiteral("BtnSysMinSize"), QRect(383, 1, 33, 20), QString(),
                                  TButtonStyle::TitleBar);
    ui_.BtnSysMinSize->SetGlyph(MakeGlyph(TGlyph::Minimize));
    // The title bar buttons take no focus, so minimising or closing does not pull focus out of a
    // field.
    ui_.BtnSysMinSize->setFocusPolicy(Qt::NoFocus);
    SetHint(ui_.BtnSysMinSize, QStringLiteral("Minimize"));
    ui_.BtnSysClose = NewButton(this, QStringLiteral("BtnSysClose"), QRect(416, 1, 47, 20), QString(),
                                TButtonStyle::TitleClose);
    ui_.BtnSysClose->SetGlyph(MakeGlyph(TGlyph::Close));
    ui_.BtnSysClose->setFocusPolicy(Qt::NoFocus);
    SetHint(ui_.BtnSysClose, QStringLiteral("Close"));
}

void TMainFormBase::CreateComponents() {
    ui_.OpenDialogVideo = new TFileDialog(this, QStringLiteral("OpenDialogVideo"), false);
    ui_.OpenDialogVideo->SetFilter(QString::fromStdString(VideoFileFilterText()));
    ui_.OpenDialogVideo->SetMustExist(true);
    ui_.SaveDialog1 = new TFileDialog(this, QStringLiteral("SaveDialog1"), true);
    ui_.SaveDialog1->SetDefaultExt(QStringLiteral("gif"));
    // Filters take the form description|pattern.
    ui_.SaveDialog1->SetFilter(QStringLiteral("GIF Image (*.gif)|*.gif"));
    ui_.SaveDialog1->SetAskOverwrite(true);
    // 18 x 13 matches the flag image made in CreateTitleStrip.
    ui_.ImageListLanguage = new TImageList(this, QStringLiteral("ImageListLanguage"), 18, 13);
    ui_.PopupMenuLanguage = new TPopupMenu(this, QStringLiteral("PopupMenuLanguage"));
    ui_.PopupMenuLanguage->SetImages(ui_.ImageListLanguage);
}

void TMainFormBase::BindEvents() {
    ui_.LabelFormTop->OnMouseDown = [this](Qt::MouseButton b, QPoint pos) {
        // The press position is mapped to screen coordinates, the space eventFilter moves the
        // window in during a manual drag.
        RunGuarded([&] { LabelFormTopMouseDown(b, ui_.LabelFormTop->mapToGlobal(pos)); });
    };
    ui_.LabelFormTop->installEventFilter(this);
    ui_.LabelTitle->OnClick = Handler([this] { LabelTitleClick(); });
    ui_.LabelLanguage->OnClick = Handler([this] { LabelLanguageClick(); });
    ui_.ImageLanguage->OnClick = Handler([this] { LabelLanguageClick(); });
    ui_.BtnSysMinSize->OnClick = Handler([this] { BtnSysMinSizeClick(); });
    ui_.BtnSysClose->OnClick = Handler([this] { BtnSysCloseClick(); });
    ui_.BtnHelp->OnClick = Handler([this] { BtnHelpClick(); });
    ui_.BtnOpen->OnClick = Handler([this] { BtnOpenClick(); });
    ui_.BtnSave->OnClick = Handler([this] { BtnSaveClick(); });
    ui_.ImageViewBk->OnClick = Handler([this] { BtnOpenClick(); });
    // One handler serves the passive parts of the video area, its labels included, and routes all
    // their clicks to PanelPlayBkClick.
    const TNotifyEvent focus = Handler([this] { PanelPlayBkClick(); });
    ui_.PanelVideo->OnClick = ui_.PanelViewBk->OnClick = ui_.PanelPlayBk->OnClick = focus;
    ui_.ImagePlay->OnClick = focus;
    ui_.LabelPTS->OnClick = ui_.LabelStart->OnClick = ui_.LabelEnd->OnClick = focus;
    if (ui_.LabelLen)
        ui_.LabelLen->OnClick = focus;
    ui_.TrackBarPlay->OnChange = Handler([this] { TrackBarPlayChange(); });
    ui_.TrackBarPlay->OnRelease = Handler([this] { TrackBarPlayRelease(); });
    trackSettle_.setSingleShot(true);
    // The settle delay is worked out once, here, from the keyboard auto-repeat rate; a later
    // change of that rate is not seen.
    trackSettle_.setInterval(TrackSettleMs(QGuiApplication::styleHints()->keyboardAutoRepeatRate()));
    connect(&trackSettle_, &QTimer::timeout, this, Handler([this] { SettleTrackBar(); }));
    ui_.TrackBarPlay->OnKeyDown = [this](int key, Qt::KeyboardModifiers mods, bool& consumed) {
        RunGuarded([&] { TrackBarPlayKeyDown(key, mods, consumed); });
    };
    ui_.BtnPrvKeyFrame->OnClick = Handler([this] { BtnPrvKeyFrameClick(); });
    ui_.BtnNextFrame->OnClick = Handler([this] { BtnNextFrameClick(); });
    ui_.BtnNextKeyFrame->OnClick = Handler([this] { BtnNextKeyFrameClick(); });
    ui_.BtnSetStart->OnClick = Handler([this] { BtnSetStartClick(); });
    ui_.BtnSetEnd->OnClick = Handler([this] { BtnSetEndClick(); });
    ui_.BtnGoToStart->OnClick = Handler([this] { BtnGoToStartClick(); });
    ui_.BtnGoToEnd->OnClick = Handler([this] { BtnGoToEndClick(); });
    ui_.BtnCancel->OnClick = Handler([this] { BtnCancelClick(); });
}

void TMainFormBase::FormCreate() {
    LanguageNames.clear();
    // The program folder comes with the window's setup: the program's own, or a test's folder.
    State.Reset();
    TFFEncoder::MaskFloatingPointExceptions();
    FrameBitmap = TFrameBitmap();
    // The shadow window is made and attached here but shows nothing until showEvent switches it
    // on.
    ShadowWindow = std::make_unique<TFormShadow>();
    ShadowWindow->AttachToForm(this);
    // The shadow bitmap is still empty, so only the colour is kept; the first rebuild paints with
    // it.
    ShadowWindow->ChangeShadowColor(QColor(128, 128, 128));
    ClearWatermark();
    program_->LoadOptions();
    BuildLanguageMenu();
    std::vector<std::string> names;
    for (const QString& n : LanguageNames)
        names.push_back(n.toStdString());
    // The startup language is chosen from CurrentLanguage as it stands after LoadOptions, the
    // names in LanguageNames and the system language.
    CurrentLanguage = QString::fromStdString(
        ChooseStartupLanguage(CurrentLanguage.toStdString(), names, systemLanguage_().toStdString()));
    ApplyLanguage(CurrentLanguage);
    // The N/A texts are set again after ApplyLanguage, this time from the program's own texts.
    ui_.LabelStart->SetCaption(program_->ShellText(TShellText::NotAvailable));
    ui_.LabelEnd->SetCaption(program_->ShellText(TShellText::NotAvailable));
    ui_.BtnGoToStart->setEnabled(false);
    ui_.BtnGoToEnd->setEnabled(false);
    program_->ShowVideoInfo(true);
    // Also without a language file: the design texts in the fonts this desktop has.
    FitCaptions(*this);
    // ImageBk gets a blank picture of its own size for PaintSkin to draw into.
    ui_.ImageBk->SetPicture(QImage(ui_.ImageBk->size(), QImage::Format_ARGB32_Premultiplied));
    // PaintSkin also sets the window mask. This happens before the window is first shown, and so
    // before the shadow's first build, which takes its shape from that mask.
    PaintSkin();
    // When the layout does not dim the command row, the three command buttons use their normal
    // face when disabled too, so disabling them changes nothing on screen.
    if (!layout_.commandRowDims) {
        for (TBitmapButton* b : {ui_.BtnOpen, ui_.BtnSave, ui_.BtnHelp}) {
            b->SetPicture(TBitmapButton::Disabled, b->Picture(TBitmapButton::Normal));
            b->SetDimWhenDisabled(false);
        }
    }
    EnableDoubleBuffering(this);
    if (!layout_.languageSwitch) {
        ui_.LabelLanguage->hide();
        ui_.ImageLanguage->hide();
    }
}

void TMainFormBase::FormClose() {
    // closed_ is set first, so Shutdown does not run this again.
    closed_ = true;
    State.SuppressChange = true;
    program_->ClosePreview();
    CloseMediaFile();
    // Destroying the shadow window detaches it from the form. From here on, showEvent and
    // hideEvent find it null.
    ShadowWindow.reset();
}

void TMainFormBase::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    FrameBitmap = TFrameBitmap();
    LanguageNames.clear();
    // Saved without a message box: errors here are dropped.
    SaveSettings(false);
}

void TMainFormBase::SaveSettings(bool report) {
    if (settingsSaved_)
        return;
    // settingsSaved_ is set before the save, so a save that fails is not tried again. After
    // closeEvent's reporting save, the destructor's call does nothing.
    settingsSaved_ = true;
    if (report) {
        RunGuarded([this] { program_->SaveOptions(); });
        return;
    }
    try {
        program_->SaveOptions();
    } catch (...) {
        // The window is being torn down: no box can be shown from here.
    }
}

void TMainFormBase::PaintSkin() {
    // The mask is a rounded-rectangle region built from ImageBk's rectangle with corner size 9,
    // which shapes the borderless window and its shadow.
    setMask(RoundRectRegion(ui_.ImageBk->x() + 1, ui_.ImageBk->y() + 1,
                            ui_.ImageBk->x() + ui_.ImageBk->width(), ui_.ImageBk->y() + ui_.ImageBk->height(),
                            9, 9));
    PaintSkinSlices(ui_.ImageBk->MutablePicture(), ui_.ImageBkPic->Picture());
    ui_.ImageBk->update();
}

void TMainFormBase::DrawLanguageFlag(int imageIndex) {
    QImage flag(ui_.ImageListLanguage->Width(), ui_.ImageListLanguage->Height(), QImage::Format_ARGB32);
    flag.fill(Qt::transparent);
    // An index outside the image list leaves a transparent flag of the list's size.
    if (imageIndex >= 0 && imageIndex < ui_.ImageListLanguage->Count())
        flag = ui_.ImageListLanguage->Image(imageIndex);
    // ImageLanguage takes the flag's size.
    ui_.ImageLanguage->resize(flag.size());
    ui_.ImageLanguage->SetPicture(flag);
}

void TMainFormBase::CloseMediaFile() {
    FFEncoder->Decoder().CloseMediaFile();
}

void TMainFormBase::BtnSysMinSizeClick() {
    Application::Minimize();
}

void TMainFormBase::BtnSysCloseClick() {
    // Closing is refused while busy, both here and in closeEvent.
    if (!State.Busy)
        close();
}

void TMainFormBase::LabelFormTopMouseDown(Qt::MouseButton, QPoint globalPos) {
    // Any mouse button starts moving the borderless window: the window system's own move where it has
    // one, otherwise the window follows the mouse until the button is let go.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    manualDrag_ = true;
    // Example: window at (100, 100) and a press at screen (130, 105) give offset (30, 5). With the
    // mouse at (230, 205), eventFilter moves the window to (200, 200).
    dragOffset_ = globalPos - pos();
    // The grab keeps move and release events coming to the strip after the pointer leaves it.
    ui_.LabelFormTop->grabMouse();
}

bool TMainFormBase::eventFilter(QObject* watched, QEvent* e) {
    // Only during a manual drag are the strip's moves and its release taken here and kept from the
    // label. Everything else goes to TForm.
    if (watched == ui_.LabelFormTop && manualDrag_) {
        if (e->type() == QEvent::MouseMove) {
            move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - dragOffset_);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            manualDrag_ = false;
            ui_.LabelFormTop->releaseMouse();
            return true;
        }
    }
    return TForm::eventFilter(watched, e);
}

void TMainFormBase::BtnHelpClick() {
    // Without a browser the click would do nothing visible.
    if (!ShellOpen(Dialogs(), HelpPageAddress()))
        ShowMessageBox(program_->ShellText(TShellText::HelpFailed), program_->ShellText(TShellText::Error),
                       TMsgIcon::Error);
}

QString TMainFormBase::HelpPageAddress() const {
    // Only the language named Chinese gets the Chinese pages; every other language gets the
    // default ones.
    return CurrentLanguage == QLatin1String("Chinese") ? layout_.helpPageChinese : layout_.helpPage;
}

QString TMainFormBase::HomePageAddress() const {
    return CurrentLanguage == QLatin1String("Chinese") ? layout_.homePageChinese : layout_.homePage;
}

void TMainFormBase::LabelTitleClick() {
    ShellOpen(Dialogs(), HomePageAddress());
}

void TMainFormBase::LabelLanguageClick() {
    if (State.Busy)
        return;
    // The menu opens one pixel left of the flag's left edge and one pixel below its bottom.
    ui_.PopupMenuLanguage->Popup(ui_.ImageLanguage->mapToGlobal(QPoint(-1, ui_.ImageLanguage->height() + 1)));
}

void TMainFormBase::closeEvent(QCloseEvent* e) {
    // Every request to close (the close button, Alt+F4, the task bar) is refused while converting.
    if (State.Busy) {
        ++refusedCloses_;
        e->ignore();
        return;
    }
    // The shut-down runs inside the guard while the window still stands, so that a failure (the
    // settings that cannot be written) is shown now and not from the window's destructor.
    if (!closed_)
        RunGuarded([this] { FormClose(); });
    // Saved with reporting after FormClose, so a failure is shown while the window still stands;
    // the destructor's later save is then skipped.
    SaveSettings(true);
    e->accept();
}

void TMainFormBase::setVisible(bool visible) {
    // The window is centred once, on its first show, on its own screen or else the primary one.
    // Example: a 470 x 330 window on a screen whose available centre is (960, 520) moves to (725,
    // 355).
    if (visible && !centred_) {
        centred_ = true;
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    TForm::setVisible(visible);
}

void TMainFormBase::showEvent(QShowEvent* e) {
    // hideEvent switches the shadow off, so each show switches it on again and asks afresh whether
    // the desktop composites.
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
