#pragma once
// TFrmPreveiw: the preview window. It shows one GIF frame as the conversion would make it from the
// picture on screen, over a faint copy of the scaled picture, so that the frame size, the crop window,
// the watermark and the colour reduction can be seen before saving. The main window that opens it owns
// it (TPreviewHolder) and hands it the picture and the watermark at each render; it never reaches into
// the main window.
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

#include "app/core/FrameBuilder.h"
#include "platform/core/FrameBitmap.h"
#include "platform/imaging/ImageBitmap.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/views/LayeredView.h"

class QTimer;

namespace clipmint {

// The options a preview is rendered with.
struct TPreviewOptions {
    bool Stretch = true;
    int Scale = 100;
    int Width = 0;
    int Height = 0;
    int X = 0;
    int Y = 0;
    int WatermarkX = 0;
    int WatermarkY = 0;
    int ColorBits = 8;
};

// Where the window's controls stand at its first size. When the window is resized the panel follows all
// four edges, the labels the bottom edge and the buttons the bottom right corner; a button whose text
// needs more than its width here grows to the left.
struct TPreviewLayout {
    QSize ClientSize;
    QRect Panel;
    QPoint InfoVideo;
    QPoint InfoGif;
    QRect Refresh;
    QRect Close;
};

// Where the two programs' previews differ: how the frame is built and how the window looks.
struct TPreviewProfile {
    // The frame exactly as the program's conversion builds it from the picture (true colour or paletted).
    std::function<void(const TFrameBitmap& picture, TImageBitmap& frame, const TPreviewOptions& options,
                       const TImageBitmap* watermark)>
        BuildFrame;
    int BackgroundTransparency = 70; // of the scaled picture around the frame
    bool HatchCrop = true;           // hatch and outline the scaled picture in crop mode
    QString ChineseFont;
    TPreviewLayout Layout{{600, 460}, {8, 8, 584, 386},   {8, 399},
                          {8, 420},   {426, 412, 79, 25}, {513, 412, 79, 25}};
    int FontPixels = 14;
};

// Clipmint's: the conversion's own frame building, so the preview cannot drift from the GIF.
TPreviewProfile ClipmintPreviewProfile();

// What the preview needs of the program around it.
struct TPreviewSetup {
    IDialogs* Dialogs = nullptr;
    // The window the preview belongs to: it stays above it (below the program's dialogs) and is
    // minimised with it.
    QWidget* Owner = nullptr;
    QString AppDir;
    QString Language;
    // The Refresh button: renders again with the current options and picture (the caller's preview button).
    std::function<void()> Refresh;
    // What the preview shows, asked for at each render and never kept: the picture on screen and the
    // watermark (a picture of one pixel or none stands for no watermark). Both belong to the window
    // that owns the preview, and so outlive it.
    std::function<const TFrameBitmap&()> Picture;
    std::function<const TImageBitmap&()> Watermark;
    TPreviewProfile Profile = ClipmintPreviewProfile();
};

class TFrmPreveiw : public TForm {
    Q_OBJECT
  public:
    TFrmPreveiw(IDialogs& dialogs, TPreviewSetup setup);

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    friend class TPreviewHolder; // opens, renders and closes the window

    // Renders now (a render waiting for the timer is dropped).
    void Render(const TPreviewOptions& options);
    // Renders once no other render was asked for within a short delay.
    void RenderLater(const TPreviewOptions& options);
    // Runs a waiting render now; nothing when none waits.
    void FlushRender();
    // False once the window was closed (it is deleted a moment later).
    bool IsOpen() const { return open_; }
    void LayoutControls();
    void BtnOkClick();
    void BtnRefreshClick();

    TPreviewSetup setup_;
    QTimer* renderTimer_ = nullptr;
    std::optional<TPreviewOptions> pending_;
    bool open_ = true;

    TPanel* RzPanel2 = nullptr;
    TLayeredView* ImageView1 = nullptr;
    TLabel* LabelInfoVideo = nullptr;
    TLabel* LabelInfoGif = nullptr;
    TLabel* LabelSizeVideo = nullptr;
    TLabel* LabelSizeGif = nullptr;
    TLabel* LabelColorGif = nullptr;
    TButton* BtnRefresh = nullptr;
    TButton* BtnOk = nullptr;
};

// The preview window of one main window, which keeps this as a member: at most one window open at a
// time, and none left once the holder goes.
class TPreviewHolder {
  public:
    TPreviewHolder() = default;
    TPreviewHolder(const TPreviewHolder&) = delete;
    TPreviewHolder& operator=(const TPreviewHolder&) = delete;
    ~TPreviewHolder();

    // The open window, or none.
    TFrmPreveiw* Window() const;
    // Opens the window beside its caller (as near the wanted place as the screen allows the whole
    // window to be seen), rendered, or re-renders the open one in place after a short delay (see
    // RenderLater).
    void Show(const TPreviewSetup& setup, const QString& caption, int left, int top,
              const TPreviewOptions& options);
    // Re-renders the open window once the requests pause for a short delay, so that typing in a size
    // field renders once; nothing when none is open.
    void RenderLater(const TPreviewOptions& options);
    // Runs the open window's waiting render now.
    void Flush();
    // Closes the open window, if any.
    void Close();

  private:
    QPointer<TFrmPreveiw> window_;
};

} // namespace clipmint
