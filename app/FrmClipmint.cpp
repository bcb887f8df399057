// The main window's start-up, shut-down and window chrome.
#include "app/FrmClipmint.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "app/Languages.h"
#include "platform/core/Locale.h"
#include "platform/core/Numeric.h"
#include "platform/ui/Properties.h"
#include "platform/ui/UiServices.h"

namespace clipmint {

namespace {

// The help page and the home page: one address for the "Chinese" interface, one for every other.
constexpr const char* kHelpPage = "https://clipmint.app/help/";
constexpr const char* kHelpPageChinese = "https://clipmint.app/zh/help/";
constexpr const char* kHomePage = "https://clipmint.app/";
constexpr const char* kHomePageChinese = "https://clipmint.app/zh/";

} // namespace

// Both factories in setup are optional: without makeEncoder the default encoder is made, and
// without systemLanguage the locale's language name is used. The controls are created and their
// handlers bound before FormCreate, which reads and sets them.
TFrmClipmint::TFrmClipmint(IDialogs& dialogs, const TMainWindowSetup& setup)
    : TForm(dialogs, QStringLiteral("FrmClipmint")) {
    AppDir = setup.appDir;
    FFEncoder = setup.makeEncoder ? setup.makeEncoder() : std::make_unique<TFFEncoder>();
    systemLanguage_ = setup.systemLanguage ? setup.systemLanguage
                                           : [] { return QString::fromStdString(GetSystemLanguageName()); };
    // The window is frameless, so it has no system title bar; LabelFormTopMouseDown provides the
    // moving instead.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowTitle(QStringLiteral("Clipmint"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    SetColor(QColor(224, 232, 241));
    CreateControls();
    BindEvents();
    RunGuarded([this] { FormCreate(); });
}

TFrmClipmint::~TFrmClipmint() {
    // Closing the window runs the shut-down's first half; a window destroyed without being closed
    // still lets go of the shadow before the settings are written.
    if (!closed_)
        FormClose();
    // FormDestroy checks destroyed_, so the settings are saved only once.
    FormDestroy();
}

void TFrmClipmint::BindEvents() {
    LabelFormTop->OnMouseDown = [this](Qt::MouseButton b, QPoint pos) {
        RunGuarded([&] { LabelFormTopMouseDown(b, LabelFormTop->mapToGlobal(pos)); });
    };
    // The event filter lets eventFilter see the strip's mouse moves and releases while a manual
    // drag is under way.
    LabelFormTop->installEventFilter(this);
    LabelTitle->OnClick = Handler([this] { LabelTitleClick(); });
    LabelLanguage->OnClick = Handler([this] { LabelLanguageClick(); });
    // The flag image and the language label open the same language menu.
    ImageLanguage->OnClick = Handler([this] { LabelLanguageClick(); });
    BtnSysMinSize->OnClick = Handler([this] { BtnSysMinSizeClick(); });
    BtnSysClose->OnClick = Handler([this] { BtnSysCloseClick(); });
    BtnHelp->OnClick = Handler([this] { BtnHelpClick(); });
    BindWatermarkEvents();
    BindVideoEvents();
    BindSaveEvents();
    // Saving, the preview and the watermark bind their handlers to the remaining controls.
}

void TFrmClipmint::FormCreate() {
    LanguageNames.clear();
    // AppDir comes with the window's setup: the program folder, or a test's folder.
    TrackBarSync = SuppressChange = Busy = CancelRequested = false;
    // The value -1 marks that no video is open; LayoutSeparators clears the video info while
    // VideoWidth is 0 or less.
    VideoWidth = VideoHeight = -1;
    FrameDurationMs = -1.0;
    // No clip is marked before a video is open.
    ClipStart = kClipStartUnset;
    ClipEnd = kClipEndUnset;
    TFFEncoder::MaskFloatingPointExceptions();
    WMPosX = WMPosY = 0;
    FrameBitmap = TFrameBitmap();
    // The shadow lives from here until FormClose resets it, which is why the show and hide
    // handlers check it for null.
    ShadowWindow = std::make_unique<TFormShadow>();
    ShadowWindow->AttachToForm(this);
    ShadowWindow->ChangeShadowColor(QColor(128, 128, 128));
    ClearWatermark();
    LoadOptions();
    BuildLanguageMenu();
    std::vector<std::string> names;
    for (const QString& n : LanguageNames)
        names.push_back(n.toStdString());
    // CurrentLanguage, as it stands after LoadOptions, is passed to ChooseStartupLanguage together
    // with the menu's language names and the system language, and the choice is applied at once.
    CurrentLanguage = QString::fromStdString(
        ChooseStartupLanguage(CurrentLanguage.toStdString(), names, systemLanguage_().toStdString()));
    ApplyLanguage(CurrentLanguage);
    LabelStart->SetCaption(MsgText(&TMessages::MS_NAStr));
    LabelEnd->SetCaption(MsgText(&TMessages::MS_NAStr));
    BtnGoToStart->setEnabled(false);
    BtnGoToEnd->setEnabled(false);
    ShowVideoInfo(true);
    // A blank picture of the control's size is created first, and PaintSkin draws the skin into
    // it.
    ImageBk->SetPicture(QImage(ImageBk->size(), QImage::Format_ARGB32_Premultiplied));
    PaintSkin();
    // The disabled look of Open, Save and Help is their normal picture, so disabling them does not
    // change their appearance.
    for (TBitmapButton* b : {BtnOpen, BtnSave, BtnHelp})
        b->SetPicture(TBitmapButton::Disabled, b->Picture(TBitmapButton::Normal));
    EnableDoubleBuffering(this);
    LabelLanguage->hide();
    ImageLanguage->hide();
}

void TFrmClipmint::FormClose() {
    // closed_ is set first, so that neither closeEvent nor the destructor runs this a second time.
    closed_ = true;
    SuppressChange = true;
    ClosePreview();
    CloseMediaFile();
    ShadowWindow.reset();
}

void TFrmClipmint::FormDestroy() {
    if (destroyed_)
        return;
    // The flag makes the clean-up and SaveOptions run once, even if FormDestroy is called again.
    destroyed_ = true;
    FrameBitmap = TFrameBitmap();
    LanguageNames.clear();
    SaveOptions();
}

void TFrmClipmint::PaintSkin() {
    // The window's shape is the background image's area, starting one pixel in at the top-left,
    // with rounded corners of 9 by 9.
    setMask(RoundRectRegion(ImageBk->x() + 1, ImageBk->y() + 1, ImageBk->x() + ImageBk->width(),
                            ImageBk->y() + ImageBk->height(), 9, 9));
    PaintSkinSlices(ImageBk->MutablePicture(), ImageBkPic->Picture());
    ImageBk->update();
}

void TFrmClipmint::DrawLanguageFlag(int imageIndex) {
    QImage flag(ImageListLanguage->Width(), ImageListLanguage->Height(), QImage::Format_ARGB32);
    flag.fill(Qt::transparent);
    // An index outside the image list leaves the flag transparent, at the list's image size.
    if (imageIndex >= 0 && imageIndex < ImageListLanguage->Count())
        flag = ImageListLanguage->Image(imageIndex);
    ImageLanguage->resize(flag.size());
    ImageLanguage->SetPicture(flag);
}

void TFrmClipmint::LayoutSeparators() {
    SeparatorGif->move(LabelGif->x() + LabelGif->width(), SeparatorGif->y());
    // The separator starts where LabelGif ends and together with it spans 410 pixels; for example,
    // a 60-pixel caption leaves a separator 350 pixels wide.
    SeparatorGif->resize(410 - LabelGif->width(), SeparatorGif->height());
    // The captions may have changed with the language, so the info line is rebuilt, or cleared
    // when no video is open.
    ShowVideoInfo(VideoWidth <= 0);
}

void TFrmClipmint::ShowVideoInfo(bool clear) {
    if (clear) {
        LabelVideoSize->SetCaption(QString());
        return;
    }
    const QString gap(6, QLatin1Char(' '));
    LabelVideoSize->SetCaption(MsgText(&TMessages::MS_VideoWidth) + QStringLiteral(": ") +
                               QString::number(VideoWidth) + gap + MsgText(&TMessages::MS_VideoHeight) +
                               QStringLiteral(": ") + QString::number(VideoHeight) + gap +
                               MsgText(&TMessages::MS_VideoDelay) + QStringLiteral(": ") +
                               QString::number(Round(1000.0 / FrameDurationMs)) + QStringLiteral(" fps"));
}

void TFrmClipmint::CloseMediaFile() {
    FFEncoder->Decoder().CloseMediaFile();
}

void TFrmClipmint::BtnSysMinSizeClick() {
    Application::Minimize();
}

void TFrmClipmint::BtnSysCloseClick() {
    // Closing is refused while busy, and closeEvent refuses the other ways of closing too.
    if (!Busy)
        close();
}

void TFrmClipmint::LabelFormTopMouseDown(Qt::MouseButton, QPoint globalPos) {
    // Any mouse button starts moving the borderless window: the window system's own move where it has
    // one, otherwise the window follows the mouse until the button is let go.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    manualDrag_ = true;
    // The offset between the mouse and the window's top-left corner is kept so that the window
    // does not jump under the cursor.
    dragOffset_ = globalPos - pos();
    // Grabbing the mouse keeps the moves arriving here when the cursor leaves the strip.
    LabelFormTop->grabMouse();
}

bool TFrmClipmint::eventFilter(QObject* watched, QEvent* e) {
    if (watched == LabelFormTop && manualDrag_) {
        if (e->type() == QEvent::MouseMove) {
            // Example: a press at 100,10 on a window at 80,0 gives an offset of 20,10; the mouse
            // at 300,50 then puts the window at 280,40.
            move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - dragOffset_);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            manualDrag_ = false;
            LabelFormTop->releaseMouse();
            return true;
        }
    }
    // Events outside a manual drag go on to the form's own filter.
    return TForm::eventFilter(watched, e);
}

QString TFrmClipmint::HelpPageAddress() const {
    // Only the exact name "Chinese" selects the other page.
    return QString::fromLatin1(CurrentLanguage == QLatin1String("Chinese") ? kHelpPageChinese : kHelpPage);
}

QString TFrmClipmint::HomePageAddress() const {
    return QString::fromLatin1(CurrentLanguage == QLatin1String("Chinese") ? kHomePageChinese : kHomePage);
}

void TFrmClipmint::BtnHelpClick() {
    ShellOpen(Dialogs(), HelpPageAddress());
}

void TFrmClipmint::LabelTitleClick() {
    ShellOpen(Dialogs(), HomePageAddress());
}

void TFrmClipmint::LabelLanguageClick() {
    if (Busy)
        return;
    // The menu opens just below the flag image, one pixel to the left of it.
    PopupMenuLanguage->Popup(ImageLanguage->mapToGlobal(QPoint(-1, ImageLanguage->height() + 1)));
}

void TFrmClipmint::closeEvent(QCloseEvent* e) {
    // Every request to close (the close button, Alt+F4, the task bar) is refused while converting.
    if (Busy) {
        // Refused requests are counted so that tests can read them through RefusedCloseCount.
        ++refusedCloses_;
        e->ignore();
        return;
    }
    if (!closed_)
        FormClose();
    e->accept();
}

void TFrmClipmint::showEvent(QShowEvent* e) {
    // The window is centred only on the first show that the program makes itself; shows coming
    // from the window system, such as restoring, keep the position. It is centred on the available
    // area of the window's own screen, or else of the primary screen.
    if (!centred_ && !e->spontaneous()) {
        centred_ = true;
        if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    // The shadow follows the window's visibility, unless FormClose has already released it.
    if (ShadowWindow)
        ShadowWindow->SetShadowVisible(true);
    TForm::showEvent(e);
}

void TFrmClipmint::hideEvent(QHideEvent* e) {
    if (ShadowWindow)
        ShadowWindow->SetShadowVisible(false);
    TForm::hideEvent(e);
}

} // namespace clipmint
