#include "gifcodec/qt/GifDrawing.h"

#include <QPainter>

#include "gifcodec/qt/GifCanvas.h"
#include "gifcodec/qt/GifPainter.h"

namespace clipmint {

TGIFDrawingState::~TGIFDrawingState() {
    DetachPainters();
}

TGIFDrawingState& DrawingStateOf(TGIFImage& image) {
    if (!image.Drawing())
        image.InstallDrawing(std::make_unique<TGIFDrawingState>());
    return static_cast<TGIFDrawingState&>(*image.Drawing());
}

bool IsImageBitmap(TGIFImage& image, const QImage* picture) {
    return picture && image.Drawing() && DrawingStateOf(image).ImageBitmap.get() == picture;
}

void TGIFDrawingState::DropImageBitmap() {
    if (const std::shared_ptr<TGIFPainter> active = ActivePainter.lock())
        active->StopPlayback();
    ImageBitmap.reset();
}

void TGIFDrawingState::StopPainters() {
    // Stopping a painter takes it out of the list, so the list is walked on a copy, which also keeps
    // each painter alive while it stops. A painter that is running (this was called from one of its
    // handlers, or from the event loop a synchronous painter waits in) leaves the list when control
    // comes back to it.
    const std::vector<std::shared_ptr<TGIFPainter>> painters = Painters;
    for (auto it = painters.rbegin(); it != painters.rend(); ++it)
        (*it)->StopPlayback();
    DropImageBitmap();
}

void TGIFDrawingState::DetachPainters() {
    const std::vector<std::shared_ptr<TGIFPainter>> painters = std::move(Painters);
    Painters.clear();
    for (auto it = painters.rbegin(); it != painters.rend(); ++it)
        (*it)->Detach();
    ActivePainter.reset();
}

void TGIFDrawingState::RaiseKeptError() {
    if (const std::exception_ptr error = std::exchange(KeptError, nullptr))
        std::rethrow_exception(error);
}

const std::shared_ptr<QImage>& NewImageBitmap(TGIFImage& image) {
    TGIFDrawingState& state = DrawingStateOf(image);
    if (!state.ImageBitmap) {
        auto bitmap =
            std::make_shared<QImage>(NewQImage(image.Width(), image.Height(), QImage::Format_ARGB32));
        bitmap->fill(Qt::black);
        state.ImageBitmap = std::move(bitmap);
    }
    return state.ImageBitmap;
}

QImage* CurrentBitmap(TGIFImage& image) {
    if (image.Empty())
        return nullptr;
    TGIFDrawingState& state = DrawingStateOf(image);
    if (state.ImageBitmap)
        return state.ImageBitmap.get();
    TGIFSubImage& first = image.FrameAt(0);
    if (first.FrameWidth() == image.Width() && first.FrameHeight() == image.Height()) {
        const TBitmap* rendered = first.RenderedFrame();
        state.ImageBitmap = std::make_shared<QImage>(rendered ? BitmapToQImage(*rendered) : QImage());
        return state.ImageBitmap.get();
    }
    QImage& bitmap = *NewImageBitmap(image);
    PaintFrame(first, bitmap, {0, 0, bitmap.width(), bitmap.height()}, false, false);
    return &bitmap;
}

void DrawTiled(TGIFImage& image, QImage& canvas, const TRect& rect, const QImage& bitmap) {
    QPainter p(&canvas);
    if (!(image.DrawFlags & dfTile)) {
        p.drawImage(ToQRect(rect), bitmap);
        return;
    }
    // Tiles that reach past the rectangle are drawn whole, to the canvas's edge.
    for (const TTilePos& at : TileOrigins(rect, 0, 0, image.Width(), image.Height()))
        p.drawImage(QRect(at.X, at.Y, image.Width(), image.Height()), bitmap);
}

namespace {

// A listed painter for the canvas, or nullptr for an empty image or rectangle or a canvas that is gone.
std::shared_ptr<TGIFPainter> NewPainter(TGIFImage& image, const std::weak_ptr<QImage>& canvas, uint16_t flags,
                                        const TRect& rect) {
    if (image.Empty() || rect.IsEmpty() || canvas.expired())
        return nullptr;
    if (image.FrameCount() == 1)
        flags &= static_cast<uint16_t>(~(dfThreaded | dfAnimate));
    return TGIFPainter::Create(image, canvas, rect, flags);
}

// A threaded painter is handed back; a synchronous one plays to its end here and its error passes on.
std::weak_ptr<TGIFPainter> PlayOrReturn(std::shared_ptr<TGIFPainter> painter) {
    if (!painter || painter->Threaded())
        return painter;
    painter->Execute();
    const std::exception_ptr error = painter->KeptError();
    painter.reset();
    if (error)
        std::rethrow_exception(error);
    return {};
}

} // namespace

std::weak_ptr<TGIFPainter> StartPainter(TGIFImage& image, const std::weak_ptr<QImage>& canvas, uint16_t flags,
                                        const TRect& rect) {
    return PlayOrReturn(NewPainter(image, canvas, flags, rect));
}

void Draw(TGIFImage& image, const std::shared_ptr<QImage>& canvasRef, const TRect& rect) {
    if (!canvasRef)
        return;
    const uint16_t flags = image.DrawFlags;
    const bool animated = image.FrameCount() > 1 && (flags & dfAnimate);
    // Before the drawing state is touched: an animation the main thread plays keeps its bitmap and
    // painters up to date on that thread, and another thread reading them would race with it.
    if (animated)
        RequireApplication(flags);
    TGIFDrawingState& state = DrawingStateOf(image);
    if (state.DrawBusy || image.Empty())
        return;
    // Painters run handlers and the event loop, which may free the image or the canvas (and the
    // caller's reference to it): after a painter ran, both are looked up again.
    const std::weak_ptr<const void> imageAlive = state.LifeToken();
    const std::weak_ptr<QImage> canvas = canvasRef;
    state.DrawBusy = true;
    struct ClearBusy {
        const std::weak_ptr<const void>& alive;
        bool& flag;
        ~ClearBusy() {
            if (!alive.expired())
                flag = false;
        }
    } clearAtEnd{imageAlive, state.DrawBusy};
    state.RaiseKeptError();

    if (!animated) {
        const int pinned = image.PinnedFrame;
        TGIFSubImage& frame = image.FrameAt(pinned >= 0 && pinned < image.FrameCount() ? pinned : 0);
        PaintFrame(frame, *canvasRef, rect, (flags & dfTransparent) != 0, (flags & dfTile) != 0);
        return;
    }
    const bool direct = (flags & dfDirect) != 0;
    if (state.ImageBitmap && !direct) {
        // A running painter keeps the image bitmap up to date.
        DrawTiled(image, *canvasRef, rect, *CurrentBitmap(image));
        return;
    }
    if (const std::shared_ptr<TGIFPainter> active = state.ActivePainter.lock();
        active && active->PaintsOn(canvasRef.get()) && active->Rect() == rect)
        return;
    state.DropImageBitmap(); // stops the active painter
    std::weak_ptr<QImage> paintCanvas = canvas;
    TRect paintRect = rect;
    if (!direct) {
        const std::shared_ptr<QImage>& bitmap = NewImageBitmap(image);
        {
            // The animation starts on what the canvas showed.
            QPainter p(bitmap.get());
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(bitmap->rect(), *canvasRef, ToQRect(rect));
        }
        paintCanvas = bitmap;
        paintRect = {0, 0, bitmap->width(), bitmap->height()};
    }
    std::shared_ptr<TGIFPainter> painter = NewPainter(image, paintCanvas, flags, paintRect);
    state.ActivePainter = painter;
    if (painter && painter->Threaded()) {
        painter->StartPlayback();
        // Without dfDirect the first frame is painted now, so that the picture drawn below shows it.
        if (!direct)
            painter->Step();
    } else {
        PlayOrReturn(std::move(painter)); // a synchronous painter plays to its end here
    }
    if (direct || imageAlive.expired())
        return;
    // A synchronous painter has played to its end: the canvas then shows where it ended.
    const std::shared_ptr<QImage> target = canvas.lock();
    if (QImage* bitmap = CurrentBitmap(image); bitmap && target)
        DrawTiled(image, *target, rect, *bitmap);
}

} // namespace clipmint
