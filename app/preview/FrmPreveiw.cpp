#include "app/preview/FrmPreveiw.h"

#include <QCloseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <cmath>
#include <memory>

#include "app/language/WindowLanguage.h"
#include "platform/core/Numeric.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/WaitCursor.h"

namespace clipmint {

namespace {

// A render asked for while the window is open waits this long for the next one (typing in a size
// field asks for one per key).
constexpr int kRenderDelayMs = 250;

TFrameGeometry GeometryOf(const TPreviewOptions& o) {
    return {o.Stretch, o.Scale, o.Width, o.Height, o.X, o.Y};
}

// Crop mode: the scaled picture is hatched with a black diagonal cross and outlined with a dashed pen,
// the rectangle's right and bottom edges exclusive. Painted on the bitmap's own pixels: a copy of a
// large picture would double what the preview holds.
void HatchPicture(TImageBitmap& bitmap) {
    if (bitmap.Width() < 2 || bitmap.Height() < 2)
        return;
    if (bitmap.PixelFormat() != TIEPixelFormat::ie24RGB)
        bitmap.ConvertTo(TIEPixelFormat::ie24RGB);
    QImage img(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.RowBytes(), QImage::Format_BGR888);
    QPainter p(&img);
    p.setBrush(QBrush(Qt::black, Qt::DiagCrossPattern));
    QPen pen(Qt::black);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawRect(QRect(0, 0, bitmap.Width() - 2, bitmap.Height() - 2));
}

// The width a button needs to show its caption whole: the text, the style's margin around it and the
// frame (with the indicator of a button that may become the default), as the style sizes a push button for
// its text. The style's least width for dialog buttons is left out: it is no need of the text.
int TextWidthNeeded(const TButton& b) {
    QStyleOptionButton o;
    o.initFrom(&b);
    const QStyle& style = *b.style();
    int frame = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &o, &b);
    if (b.autoDefault())
        frame += style.pixelMetric(QStyle::PM_ButtonDefaultIndicator, &o, &b);
    return b.fontMetrics().horizontalAdvance(b.text()) + style.pixelMetric(QStyle::PM_ButtonMargin, &o, &b) +
           2 * frame;
}

} // namespace

TPreviewProfile ClipmintPreviewProfile() {
    TPreviewProfile p;
    p.BuildFrame = [](const TFrameBitmap& picture, TImageBitmap& frame, const TPreviewOptions& o,
                      const TImageBitmap* watermark) {
        TImageBitmap scratch;
        const int colors = static_cast<int>(Round(std::pow(2.0, std::clamp(o.ColorBits, 1, 8))));
        BuildGifImage(picture, frame, GeometryOf(o), colors, watermark, o.WatermarkX, o.WatermarkY, scratch);
    };
    p.ChineseFont = kClipmintChineseFont;
    return p;
}

TFrmPreveiw::TFrmPreveiw(IDialogs& dialogs, TPreviewSetup setup)
    : TForm(dialogs, QStringLiteral("FrmPreveiw"), setup.Owner), setup_(std::move(setup)) {
    // A tool window of its owner: above it, below the dialogs, minimised with it.
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    SetColor(QColor(224, 232, 241));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(setup_.Profile.FontPixels);
    setFont(f);
    resize(setup_.Profile.Layout.ClientSize);

    RzPanel2 = new TPanel(this, QStringLiteral("RzPanel2"));
    RzPanel2->SetColor(Qt::white);
    ImageView1 = new TLayeredView(RzPanel2, QStringLiteral("ImageView1"));
    ImageView1->SetAutoFit(true);
    // A frame larger than the scaled picture is shown whole.
    ImageView1->SetContentCoversLayers(true);
    // Layer 0 is the faint scaled picture, layer 1 the frame over it.
    ImageView1->LayerAt(0).Transparency = setup_.Profile.BackgroundTransparency;
    if (ImageView1->LayerCount() <= 1)
        ImageView1->AddEmptyLayer();
    renderTimer_ = new QTimer(this);
    renderTimer_->setSingleShot(true);
    renderTimer_->setInterval(kRenderDelayMs);
    connect(renderTimer_, &QTimer::timeout, this, [this] { RunGuarded([this] { FlushRender(); }); });
    LabelInfoVideo = new TLabel(this, QStringLiteral("LabelInfoVideo"));
    LabelInfoVideo->SetCaption(QStringLiteral("N/A"));
    LabelInfoGif = new TLabel(this, QStringLiteral("LabelInfoGif"));
    LabelInfoGif->SetCaption(QStringLiteral("N/A"));
    LabelSizeVideo = new TLabel(this, QStringLiteral("LabelSizeVideo"));
    LabelSizeVideo->SetCaption(QStringLiteral("Size:"));
    LabelSizeGif = new TLabel(this, QStringLiteral("LabelSizeGif"));
    LabelSizeGif->SetCaption(QStringLiteral("Size:"));
    LabelColorGif = new TLabel(this, QStringLiteral("LabelColorGif"));
    LabelColorGif->SetCaption(QStringLiteral("Color:"));
    for (TLabel* l : {LabelSizeVideo, LabelSizeGif, LabelColorGif})
        l->hide();
    BtnRefresh = new TButton(this, QStringLiteral("BtnRefresh"), QStringLiteral("Refresh"));
    BtnOk = new TButton(this, QStringLiteral("BtnOk"), QStringLiteral("Close"));
    BtnOk->setDefault(true);
    BtnOk->SetCancel(true); // Escape closes the window as the button does
    BtnRefresh->OnClick = Handler([this] { BtnRefreshClick(); });
    BtnOk->OnClick = Handler([this] { BtnOkClick(); });
    LayoutControls();
}

void TFrmPreveiw::LayoutControls() {
    const TPreviewLayout& l = setup_.Profile.Layout;
    const int dw = width() - l.ClientSize.width();
    const int dh = height() - l.ClientSize.height();
    RzPanel2->setGeometry(l.Panel.x(), l.Panel.y(), std::max(0, l.Panel.width() + dw),
                          std::max(0, l.Panel.height() + dh));
    ImageView1->setGeometry(1, 1, std::max(0, RzPanel2->width() - 2), std::max(0, RzPanel2->height() - 2));
    LabelInfoVideo->move(l.InfoVideo + QPoint(0, dh));
    LabelInfoGif->move(l.InfoGif + QPoint(0, dh));
    // The buttons keep the bottom right corner and the gap between them; a text longer than the design
    // width (a long translation) widens its button to the left, and the Refresh button moves over.
    QRect close = l.Close.translated(dw, dh);
    close.setLeft(close.right() + 1 - std::max(close.width(), TextWidthNeeded(*BtnOk)));
    QRect refresh = l.Refresh.translated(dw, dh);
    const int gap = l.Close.left() - l.Refresh.right() - 1;
    refresh.moveRight(std::min(refresh.right(), close.left() - 1 - gap));
    refresh.setLeft(refresh.right() + 1 - std::max(refresh.width(), TextWidthNeeded(*BtnRefresh)));
    BtnRefresh->setGeometry(refresh);
    BtnOk->setGeometry(close);
}

void TFrmPreveiw::resizeEvent(QResizeEvent* e) {
    TForm::resizeEvent(e);
    LayoutControls();
}

void TFrmPreveiw::closeEvent(QCloseEvent* e) {
    // FormClose: the window frees itself (WA_DeleteOnClose); its holder opens a new one meanwhile.
    open_ = false;
    renderTimer_->stop();
    pending_.reset();
    TForm::closeEvent(e);
}

void TFrmPreveiw::RenderLater(const TPreviewOptions& o) {
    pending_ = o;
    renderTimer_->start();
}

void TFrmPreveiw::FlushRender() {
    if (!pending_)
        return;
    const TPreviewOptions o = *pending_;
    Render(o);
}

void TFrmPreveiw::Render(const TPreviewOptions& o) {
    pending_.reset();
    renderTimer_->stop();
    if (!setup_.Picture)
        return;
    // A large frame takes seconds to build and holds the event loop meanwhile.
    const TWaitCursor wait;
    const TFrameBitmap& picture = setup_.Picture();
    const TImageBitmap* watermark = setup_.Watermark ? &setup_.Watermark() : nullptr;
    ImageView1->LockUpdate();
    struct TUnlock {
        TLayeredView* v;
        ~TUnlock() { v->UnlockUpdate(); }
    } unlock{ImageView1};

    TImageLayer& back = ImageView1->LayerAt(0);
    TImageLayer& frame = ImageView1->LayerAt(1);
    // A large frame: the old pictures go first, and the frame is built before the scaled picture is
    // made, so that no two full-size pictures are being worked on at once. The frame is kept as the
    // conversion leaves it (8-bit paletted in Clipmint).
    back.Bitmap.Clear();
    frame.Bitmap.Clear();
    setup_.Profile.BuildFrame(picture, frame.Bitmap, o, watermark);
    frame.Bitmap.RemoveAlphaChannel();
    frame.Transparency = 255;
    TImageBitmap scaled;
    if (!picture.IsEmpty()) {
        CopyFrameToImage(picture, scaled);
        scaled.ScaleBy(TResampleFilter::rfFastLinear, std::max(1, o.Scale) / 100.0);
    } else {
        scaled.Allocate(1, 1, TIEPixelFormat::ie24RGB);
    }
    back.Bitmap = std::move(scaled);
    if (o.Stretch) {
        frame.PosX = frame.PosY = 0;
    } else {
        if (setup_.Profile.HatchCrop)
            HatchPicture(back.Bitmap);
        back.Visible = true;
        frame.PosX = o.X;
        frame.PosY = o.Y;
    }

    const int colors = static_cast<int>(Round(std::pow(2.0, o.ColorBits)));
    LabelInfoGif->SetCaption(QStringLiteral("%1: %2x%3   %4: %5")
                                 .arg(LabelSizeGif->Caption())
                                 .arg(o.Width)
                                 .arg(o.Height)
                                 .arg(LabelColorGif->Caption())
                                 .arg(colors));
    LabelInfoVideo->SetCaption(QStringLiteral("%1(%2%): %3x%4")
                                   .arg(LabelSizeVideo->Caption())
                                   .arg(o.Scale)
                                   .arg(back.Width())
                                   .arg(back.Height()));
    LayoutControls();
}

void TFrmPreveiw::BtnOkClick() {
    close();
}

void TFrmPreveiw::BtnRefreshClick() {
    if (setup_.Refresh)
        setup_.Refresh();
}

TPreviewHolder::~TPreviewHolder() {
    // The window goes with its owner's member at once: nothing may render from a picture that is gone.
    delete window_.data();
}

TFrmPreveiw* TPreviewHolder::Window() const {
    return window_ && window_->IsOpen() ? window_.data() : nullptr;
}

void TPreviewHolder::Show(const TPreviewSetup& setup, const QString& caption, int left, int top,
                          const TPreviewOptions& options) {
    if (TFrmPreveiw* open = Window()) {
        open->RenderLater(options);
        return;
    }
    // The window counts as open only once it rendered and showed: a render that fails (a frame larger
    // than a picture may be) takes the window with it, and the next click opens a new one.
    auto w = std::make_unique<TFrmPreveiw>(*setup.Dialogs, setup);
    w->SetCaption(caption);
    MoveOnScreen(*w, QPoint(left, top));
    RelabelWindow(*w, setup.AppDir, setup.Language, setup.Profile.ChineseFont);
    w->Render(options);
    w->show();
    window_ = w.release();
}

void TPreviewHolder::RenderLater(const TPreviewOptions& options) {
    if (TFrmPreveiw* open = Window())
        open->RenderLater(options);
}

void TPreviewHolder::Flush() {
    if (TFrmPreveiw* open = Window())
        open->FlushRender();
}

void TPreviewHolder::Close() {
    if (TFrmPreveiw* open = Window())
        open->close();
}

} // namespace clipmint
