#pragma once
// TGIFImage: an animated GIF in memory. It owns the header (logical screen and global colour table)
// and the frames, holds the settings that import and writing read, and writes and reads whole GIF
// files. OptimizeFrames (FrameOptimizer.cpp) shrinks the animation before it is written.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gifcodec/GifFrame.h"
#include "gifcodec/GifHeader.h"
#include "gifcodec/GifItem.h"
#include "platform/core/Bitmap.h"

namespace clipmint {

class TGIFPainter;

// What the drawing layer keeps for an image: its painters and the picture of the whole image. The
// image reaches that state only through this interface, so the codec core needs no drawing toolkit;
// the drawing layer installs it on the first drawing.
class TGIFImageDrawing {
  public:
    virtual ~TGIFImageDrawing() = default;
    // Stops every painter, then drops the picture.
    virtual void StopPainters() = 0;
    // Stops the active painter and frees the picture.
    virtual void DropImageBitmap() = 0;
    virtual bool HasImageBitmap() const = 0;
    // The image is going away: painters still listed lose their link to it.
    virtual void DetachPainters() = 0;
};

// A painter's events: painting starts, a frame is about to be painted, a frame has been painted,
// the animation starts over, painting ends.
using TGIFPainterEvent = std::function<void(TGIFPainter& sender)>;

// True when the display shows at most 8 bits per pixel; set when the format is registered.
inline bool AutoDitherDisplay = false;

// The frames in display and file order.
class TGIFImageList final : public TGIFList {
  public:
    using TGIFList::TGIFList;
    TGIFSubImage& FrameAt(int index) const { return static_cast<TGIFSubImage&>(ItemAt(index)); }
    // Each frame, followed by a "Saving..." progress report.
    void SaveToStream(TStream& stream) override;
    // Frames with their extensions until the trailer, the end of the stream or an unknown block.
    void LoadFromStream(TStream& stream, TGIFImage& parent);
};

// Palette used when a frame of more than 8 bits per pixel is imported.
enum TGIFPaletteMethod : uint8_t {
    plTrueColor = 0,
    plSystem20 = 1,
    plHalftone = 2,
    plGray4 = 3,
    plBlackWhite = 4,
    plGray256 = 5,
    plWeb216 = 6,
    plOctree = 7,
    plOctreeSystem = 8,
    plGiven = 9
};
enum TGIFDitherKind : uint8_t {
    dtClosest = 0,
    dtFloydSteinberg = 1,
    dtStucki = 2,
    dtSierra = 3,
    dtJarvisJudiceNinke = 4,
    dtStevensonArce = 5,
    dtBurkes = 6
};
enum TGIFEncoderKind : uint8_t { ekLZW = 0, ekRunLength = 1 };

// Drawing and animation options.
enum TGIFDrawFlag : uint16_t {
    dfThreaded = 0x0001,
    dfTransparent = 0x0002,
    dfAnimate = 0x0004,
    dfRepeat = 0x0008,
    dfRepeatForever = 0x0010,
    dfDirect = 0x0040,
    dfClearOnRepeat = 0x0080,
    dfTile = 0x0100,
    dfDither = 0x0200,
    dfAutoDither = 0x0400
};
inline constexpr uint16_t kDefaultDrawFlags =
    dfThreaded | dfTransparent | dfAnimate | dfRepeat | dfClearOnRepeat | dfDither | dfAutoDither;
// The class library's "no colour".
inline constexpr TColor clNone = 0x1FFFFFFF;

// Options of OptimizeFrames.
enum TGIFOptimizeOption : uint8_t {
    foCropTransparent = 1,
    foMaskUnchanged = 2,
    foDropRedundant = 4,
    foSortTables = 8,
    foReducePalette = 16
};

class TGIFImage {
  public:
    TGIFImage();
    ~TGIFImage();
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    // Settings.
    uint16_t DrawFlags = kDefaultDrawFlags;
    uint8_t PaletteMethod = plWeb216;
    int32_t QuantizeDepth = 8;
    uint8_t DitherKind = dtClosest;
    uint8_t EncoderKind = ekLZW;
    int32_t PlaybackSpeed = 100;
    int32_t PinnedFrame = -1;
    TColor BackdropColor = clNone;
    TGIFWarningEvent WarningHandler;
    TGIFProgressEvent OnProgress;
    TGIFPainterEvent PaintStartHandler;
    TGIFPainterEvent FramePaintHandler;
    TGIFPainterEvent AfterFrameHandler;
    TGIFPainterEvent LoopHandler;
    TGIFPainterEvent PaintEndHandler;
    // The image changed in a way that its pictures must be drawn again: a frame was added, the
    // screen size or the palette changed, a frame's rendering changed its palette, or a painter
    // painted a frame into the image's own picture. Once per change.
    std::function<void(const void* sender)> OnChange;
    // Set when a palette change dropped a rendered picture.
    bool PaletteModified = false;

    TGIFHeader& Header() { return *header_; }
    const TGIFHeader& Header() const { return *header_; }
    TGIFImageList& Frames() { return *frameList_; }
    TGIFGlobalColorMap& GlobalColorMap() { return header_->GlobalColorMap(); }

    // Frees every frame, empties the global table and zeroes the screen size.
    void ResetImage();
    // Imports a bitmap as a new frame; returns its index. A failed import leaves the image unchanged.
    int AddFrame(const TBitmap& source);
    // Appends the frame as it is; the image owns it from then on. Drops the image's picture and
    // notifies OnChange.
    int AddFrame(std::unique_ptr<TGIFSubImage> frame);
    TGIFSubImage& FrameAt(int index) const { return frameList_->FrameAt(index); }
    int FrameCount() const { return frameList_->ItemCount(); }
    bool Empty() const { return FrameCount() == 0; }
    // Some frame has pixels. Without one there is no picture to write: a file of only extension
    // blocks is one that no reader opens.
    bool HasPixels() const;

    // 0 without frames, else 1 (GIF87a) or 2 (GIF89a) as the frames need.
    uint8_t RequiredVersion() const;
    int MaxColorResolution() const;
    // The most bits per pixel of the screen and the frames' tables: the code size of every frame
    // without a table of its own. A save finds it once for all its frames.
    int MaxBitsPerPixel() const;
    TColor BackgroundColor() { return header_->ScreenBackgroundColor(); }

    int Width() const { return header_->LogicalScreenWidth; }
    int Height() const { return header_->LogicalScreenHeight; }
    // Refuse a value below a frame's edge ("Image width too small for contained frames") or beyond
    // 65535; nothing changes then. A new value drops the image's picture and notifies OnChange.
    void SetWidth(int value);
    void SetHeight(int value);
    // Grows the screen to hold every frame; never shrinks it.
    void FitScreenToFrames();

    bool Equals(const TGIFImage& other) const { return &other == this; }
    void Assign(const TGIFImage* source);
    void Assign(const TBitmap& source);

    // Writes the whole file; "Unsupported GIF version" before any byte when no frame has pixels
    // (there are no frames, or all of them are empty).
    void SaveToStream(TStream& stream);
    // Writes to a temporary file beside the target, which replaces the target only when the whole
    // save succeeded. An image without pixels raises before any file is touched.
    void SaveToFile(const std::string& fileName);
    // Reads a whole file; on error the stream position is restored and the frames read so far stay.
    void LoadFromStream(TStream& stream);
    // The most pixels a load may give all frames together: a frame that would pass it raises "Image
    // frames exceed the memory limit" before its data are read. kMaxImagePixels unless a caller
    // lowers it for data it has less use for; it is never raised beyond that.
    uint64_t PixelBudget() const { return pixelBudget_; }
    void SetPixelBudget(uint64_t pixels) { pixelBudget_ = std::min(pixels, kMaxImagePixels); }
    void LoadFromFile(const std::string& fileName);

    void ReportWarning(const void* sender, uint8_t severity, const std::string& text);
    void Progress(const void* sender, TProgressStage stage, uint8_t percent, bool redrawNow,
                  const std::string& text);

    // Shrinks the animation before writing it; see FrameOptimizer.h.
    void OptimizeFrames(uint8_t options, uint8_t paletteMethod);

    // The drawing layer's state (nullptr until something drew the image); see TGIFImageDrawing.
    TGIFImageDrawing* Drawing() const { return drawing_.get(); }
    void InstallDrawing(std::unique_ptr<TGIFImageDrawing> drawing) { drawing_ = std::move(drawing); }
    void StopPainters() {
        if (drawing_)
            drawing_->StopPainters();
    }
    void DropImageBitmap() {
        if (drawing_)
            drawing_->DropImageBitmap();
    }
    void Changed(const void* sender) {
        if (OnChange)
            OnChange(sender);
    }

    // The image's palette (ImagePalette.cpp): the one made for it, the web palette when it dithers,
    // its global table's, else frame 0's; empty for none. "No global or local color table defined"
    // when asked again while it is being worked out.
    TPalette Palette();
    void SetPalette(const TPalette& value);
    // dfDither is set, and dfAutoDither is clear or the display is a palette display.
    bool WantsDither() const;

  private:
    void CheckScreenValue(int value) const;
    // From the screen's corner to the furthest right and bottom edges of the frames; empty for none.
    TRect FramesExtent() const;
    void SetScreenExtent(int value, bool horizontal);

    std::unique_ptr<TGIFImageDrawing> drawing_;
    std::unique_ptr<TGIFImageList> frameList_;
    std::unique_ptr<TGIFHeader> header_;
    TPalette imagePalette_;
    bool paletteBusy_ = false;
    uint64_t pixelBudget_ = kMaxImagePixels;
};

} // namespace clipmint
