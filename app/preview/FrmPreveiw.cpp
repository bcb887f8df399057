#include "app/preview/FrmPreveiw.h"

#include <QCloseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "app/shell/WindowLanguage.h"
#include "platform/core/Numeric.h"
#include "platform/ui/Desktop.h"

namespace clipmint {

namespace {

TFrmPreveiw* g_preview = nullptr;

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

TFrmPreveiw::~TFrmPreveiw() {
    // FormDestroy: the window is gone.
    if (g_preview == this)
        g_preview = nullptr;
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
    BtnRefresh->setGeometry(l.Refresh.translated(dw, dh));
    BtnOk->setGeometry(l.Close.translated(dw, dh));
}

void TFrmPreveiw::resizeEvent(QResizeEvent* e) {
    TForm::resizeEvent(e);
    LayoutControls();
}

void TFrmPreveiw::closeEvent(QCloseEvent* e) {
    // FormClose: the window frees itself (WA_DeleteOnClose); no other preview may use it meanwhile.
    if (g_preview == this)
        g_preview = nullptr;
    renderTimer_->stop();
    pending_.reset();
    TForm::closeEvent(e);
}

void TFrmPreveiw::InitPreviewSource(const TFrameBitmap* frame, const TImageBitmap* watermark) {
    PreviewFrame = frame;
    PreviewWatermark = watermark;
    ImageView1->LayerAt(0).Transparency = setup_.Profile.BackgroundTransparency;
    if (ImageView1->LayerCount() <= 1)
        ImageView1->AddEmptyLayer();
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
    if (!PreviewFrame)
        return;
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
    setup_.Profile.BuildFrame(*PreviewFrame, frame.Bitmap, o, PreviewWatermark);
    frame.Bitmap.RemoveAlphaChannel();
    frame.Transparency = 255;
    TImageBitmap scaled;
    if (!PreviewFrame->IsEmpty()) {
        CopyFrameToImage(*PreviewFrame, scaled);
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

TFrmPreveiw* PreviewWindow() {
    return g_preview;
}

void ShowPreview(const TPreviewSetup& setup, const QString& caption, int left, int top,
                 const TFrameBitmap* frame, const TImageBitmap* watermark, const TPreviewOptions& options) {
    if (g_preview) {
        g_preview->RenderLater(options);
        return;
    }
    auto* w = new TFrmPreveiw(*setup.Dialogs, setup);
    g_preview = w;
    w->SetCaption(caption);
    MoveOnScreen(*w, QPoint(left, top));
    RelabelWindow(*w, setup.AppDir, setup.Language, setup.Profile.ChineseFont);
    w->InitPreviewSource(frame, watermark);
    w->Render(options);
    w->show();
}

void RenderPreview(const TPreviewOptions& options) {
    if (g_preview)
        g_preview->RenderLater(options);
}

void FlushPreview() {
    if (g_preview)
        g_preview->FlushRender();
}

void ClosePreview() {
    if (g_preview)
        g_preview->close();
}

} // namespace clipmint
