#include "gifcodec/qt/GifDrawing.h"

#include <QPainter>
#include <chrono>
#include <thread>

#include "gifcodec/qt/GifCanvas.h"
#include "gifcodec/qt/GifPainter.h"
#include "gifcodec/qt/MainThreadCalls.h"

namespace clipmint {

namespace {

// What a thread that waits for painters does between two looks: run the calls the painters wait
// for when it is the main thread, then give the processor away.
void ServeAndYield() {
    if (mainthread::IsMainThread())
        while (mainthread::ServePendingCalls()) {
        }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TGIFDrawingState::~TGIFDrawingState() = default;

TGIFDrawingState& DrawingStateOf(TGIFImage& image) {
    if (!image.Drawing())
        image.InstallDrawing(std::make_unique<TGIFDrawingState>(image));
    return static_cast<TGIFDrawingState&>(*image.Drawing());
}

void TGIFDrawingState::DropImageBitmap() {
    {
        std::lock_guard lock(PainterLock);
        if (ActivePainter)
            ActivePainter->StopPlayback();
    }
    ImageBitmap.reset();
}

void TGIFDrawingState::StopPainters() {
    try {
        for (;;) {
            std::unique_lock lock(PainterLock);
            if (Painters.empty())
                break;
            size_t threaded = Painters.size();
            for (auto it = Painters.rbegin(); it != Painters.rend(); ++it) {
                if (!(*it)->Threaded())
                    --threaded;
                (*it)->StopPlayback();
            }
            lock.unlock();
            // Synchronous painters end on their own, inside the call that runs them.
            if (threaded == 0)
                break;
            ServeAndYield();
        }
    } catch (...) {
        DropImageBitmap();
        throw;
    }
    DropImageBitmap();
}

void TGIFDrawingState::StopActivePainter() {
    for (;;) {
        std::unique_lock lock(PainterLock);
        if (!ActivePainter)
            break;
        ActivePainter->StopPlayback();
        if (!ActivePainter->Threaded())
            break;
        lock.unlock();
        ServeAndYield();
    }
    DropImageBitmap();
}

void TGIFDrawingState::DetachPainters() {
    std::lock_guard lock(PainterLock);
    for (auto it = Painters.rbegin(); it != Painters.rend(); ++it)
        (*it)->Detach();
    Painters.clear();
    ActivePainter = nullptr;
}

void TGIFDrawingState::RaiseKeptError() {
    std::exception_ptr error;
    {
        std::lock_guard lock(PainterLock);
        error = std::exchange(KeptError, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

QImage& NewImageBitmap(TGIFImage& image) {
    TGIFDrawingState& state = DrawingStateOf(image);
    if (!state.ImageBitmap) {
        state.ImageBitmap = std::make_unique<QImage>(image.Width(), image.Height(), QImage::Format_ARGB32);
        state.ImageBitmap->fill(Qt::black);
    }
    return *state.ImageBitmap;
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
        state.ImageBitmap = std::make_unique<QImage>(rendered ? BitmapToQImage(*rendered) : QImage());
        return state.ImageBitmap.get();
    }
    QImage& bitmap = NewImageBitmap(image);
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

TGIFPainter* StartPainter(TGIFImage& image, TGIFPainter** reference, QImage* canvas, uint16_t flags,
                          const TRect& rect) {
    if (image.Empty() || rect.IsEmpty()) {
        if (reference)
            *reference = nullptr;
        return nullptr;
    }
    if (image.FrameCount() == 1)
        flags &= static_cast<uint16_t>(~(dfThreaded | dfAnimate));
    auto painter = std::make_unique<TGIFPainter>(image, canvas, rect, flags, reference);
    if (flags & dfThreaded)
        return painter.release(); // frees itself when its thread ends
    painter->Execute();
    const std::exception_ptr error = painter->KeptError();
    painter.reset();
    if (reference)
        *reference = nullptr;
    if (error)
        std::rethrow_exception(error);
    return nullptr;
}

void Draw(TGIFImage& image, QImage& canvas, const TRect& rect) {
    TGIFDrawingState& state = DrawingStateOf(image);
    if (state.DrawBusy || image.Empty())
        return;
    state.DrawBusy = true;
    struct ClearBusy {
        bool& flag;
        ~ClearBusy() { flag = false; }
    } clearAtEnd{state.DrawBusy};
    state.RaiseKeptError();

    const uint16_t flags = image.DrawFlags;
    if (image.FrameCount() == 1 || !(flags & dfAnimate)) {
        const int pinned = image.PinnedFrame;
        TGIFSubImage& frame = image.FrameAt(pinned >= 0 && pinned < image.FrameCount() ? pinned : 0);
        PaintFrame(frame, canvas, rect, (flags & dfTransparent) != 0, (flags & dfTile) != 0);
        return;
    }
    const bool direct = (flags & dfDirect) != 0;
    if (state.ImageBitmap && !direct) {
        // A running painter keeps the image bitmap up to date.
        DrawTiled(image, canvas, rect, *CurrentBitmap(image));
        return;
    }
    std::lock_guard lock(state.PainterLock);
    if (state.ActivePainter && state.ActivePainter->Canvas() == &canvas &&
        state.ActivePainter->Rect() == rect)
        return;
    state.StopActivePainter();
    QImage* paintCanvas = &canvas;
    TRect paintRect = rect;
    if (!direct) {
        QImage& bitmap = NewImageBitmap(image);
        {
            // The animation starts on what the canvas showed.
            QPainter p(&bitmap);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(bitmap.rect(), canvas, ToQRect(rect));
        }
        paintCanvas = &bitmap;
        paintRect = {0, 0, bitmap.width(), bitmap.height()};
    }
    TGIFPainter* painter = StartPainter(image, &state.ActivePainter, paintCanvas, flags, paintRect);
    if (painter)
        painter->StartPlayback();
    if (direct)
        return;
    // The painter's first frame, or its end, before the bitmap is drawn. A synchronous painter has
    // already played to its end: the canvas then shows where it ended.
    while (painter && state.ActivePainter && !state.ActivePainter->Terminated() &&
           !state.ActivePainter->Started())
        ServeAndYield();
    if (QImage* bitmap = CurrentBitmap(image))
        DrawTiled(image, canvas, rect, *bitmap);
}

} // namespace clipmint
