/*
 * Reads, writes, copies and resizes an animated GIF held as a header plus an owned list of frames.
 * A load resets the image, reads the header, reads frames until the trailer, gives frames that
 * lack any colour table a grey ramp, grows the screen to fit the frames and then reads the
 * trailer. A save checks that some frame has pixels and that the frames' extent fits the GIF limit
 * before the header, the frames and a trailer are written. Each long operation sends a starting
 * progress report and an ending one, and the ending one is also sent when an exception passes
 * through.
 */
#include "gifcodec/GifImage.h"

#include <algorithm>

#include "gifcodec/GifError.h"
#include "gifcodec/StreamPrimitives.h"
#include "platform/core/Exceptions.h"

namespace clipmint {

namespace {
// done * 100 / total rounded half away from zero, as MulDiv does, in 64 bits for stream positions.
uint8_t Percent(int64_t done, int64_t total) {
    if (total <= 0)
        return 0;
    // Integer halves round up: for 2 of 3, (200 + 1) / 3 = 67, and for 1 of 3, (100 + 1) / 3 = 33.
    // The clamp keeps a position past the total at 100.
    return static_cast<uint8_t>(std::clamp<int64_t>((done * 100 + total / 2) / total, 0, 100));
}
// A GIF may carry no colour table at all, and readers then show the pixels through a palette of
// their own. We read such frames as a grey ramp of as many entries as their bit depth allows and
// keep that ramp as the global table, so the image can be saved as it was shown.
void GiveGreyRampWhereNoTable(TGIFImage& image) {
    if (image.GlobalColorMap().Count() > 0)
        return;
    // Stays -1 when every frame has its own table or is empty, and then no ramp is added.
    int highest = -1;
    for (int i = 0; i < image.FrameCount(); ++i) {
        TGIFSubImage& f = image.FrameAt(i);
        if (f.LocalColorMap().Count() > 0 || f.IsEmpty())
            continue;
        const uint8_t* p = f.FramePixels();
        highest = std::max<int>(highest, *std::max_element(p, p + f.PixelBytes()));
    }
    if (highest < 0)
        return;
    // The max with 1 keeps n at least 2, so the divisor n - 1 below is never zero. If
    // BitsForColors gave 3, n would be 8 and the ramp would run 0, 36, 72, 109, 145, 182, 218,
    // 255.
    const int n = 1 << std::max(1, BitsForColors(highest + 1));
    for (int i = 0; i < n; ++i) {
        const auto v = static_cast<uint8_t>(i * 255 / (n - 1));
        image.GlobalColorMap().AppendColor(RGBColor(v, v, v));
    }
}

} // namespace

// ---- the frame list ----

void TGIFImageList::SaveToStream(TStream& stream) {
    const int count = ItemCount();
    // Frames without a table of their own are all encoded at the image's largest bit depth.
    const int imageBits = OwnerImage() ? OwnerImage()->MaxBitsPerPixel() : -1;
    for (int i = 0; i < count; ++i) {
        FrameAt(i).SaveToStream(stream, imageBits);
        if (TGIFImage* image = OwnerImage())
            image->Progress(this, TProgressStage::psRunning, Percent(i + 1, count), false,
                            gifmsg::sProgressSaving);
    }
}

void TGIFImageList::LoadFromStream(TStream& stream, TGIFImage& parent) {
    uint8_t b = 0;
    // Skips zero bytes between blocks and returns false at the end of the stream, leaving the
    // first non-zero byte in b.
    auto next = [&]() {
        while (TryGetByte(stream, b))
            if (b != 0)
                return true;
        return false;
    };
    if (!next())
        return;
    uint64_t pixels = 0;
    // 0x3B is the GIF trailer, 0x21 introduces an extension and 0x2C an image descriptor.
    while (b != 0x3B) {
        // Steps back so that the frame, or the trailer reader after the loop, reads the introducer
        // byte itself.
        stream.Seek(-1, TSeekOrigin::soCurrent);
        if (b == 0x21 || b == 0x2C) {
            auto frame = std::make_unique<TGIFSubImage>(&parent);
            const uint64_t budget = parent.PixelBudget();
            // Passes what is left of the budget across all frames, and 0 once it is used up rather
            // than letting the unsigned value wrap: with a budget of 1000 and 1200 pixels loaded,
            // the next frame gets 0.
            frame->LoadFromStream(stream, pixels < budget ? budget - pixels : 0);
            pixels += static_cast<uint64_t>(frame->PixelBytes());
            AppendItem(std::move(frame));
            parent.Progress(this, TProgressStage::psRunning, Percent(stream.Position(), stream.Size()), false,
                            gifmsg::sProgressLoading);
        } else {
            // An unknown block ends the frame list with the stream left on that byte, and the
            // caller then goes on to the trailer check.
            ReportWarning(1, gifmsg::sUnknownBlockType);
            return;
        }
        if (!next())
            return;
    }
    stream.Seek(-1, TSeekOrigin::soCurrent);
}

// ---- the image ----

TGIFImage::TGIFImage()
    : frameList_(std::make_unique<TGIFImageList>(this)), header_(std::make_unique<TGIFHeader>(this)) {
    ResetImage();
}

TGIFImage::~TGIFImage() {
    // Painters are stopped and detached before any frame is freed, so none of them runs on a freed
    // frame or reaches the image after it is gone.
    StopPainters();
    if (drawing_)
        drawing_->DetachPainters();
    // Frames first: their tables and extensions may look at the header while they go.
    frameList_->ClearItems();
}

void TGIFImage::ResetImage() {
    StopPainters();
    DropImageBitmap();
    frameList_->ClearItems();
    header_->GlobalColorMap().EmptyTable();
    header_->LogicalScreenHeight = 0;
    header_->LogicalScreenWidth = 0;
    // Recomputes ScreenFlags now that the table is empty and there are no frames.
    header_->PrepareDescriptor();
    SetPalette({});
}

int TGIFImage::AddFrame(const TBitmap& source) {
    auto frame = std::make_unique<TGIFSubImage>(this);
    // If the import throws, the unique_ptr frees the frame before it is listed.
    frame->ImportGraphic(source);
    return AddFrame(std::move(frame));
}

int TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame) {
    if (!frame)
        RaiseGifError(gifmsg::sUnsupportedClass);
    const int index = frameList_->AppendItem(std::move(frame));
    DropImageBitmap();
    Changed(this);
    return index;
}

bool TGIFImage::HasPixels() const {
    for (int i = 0; i < FrameCount(); ++i)
        if (!FrameAt(i).IsEmpty())
            return true;
    return false;
}

uint8_t TGIFImage::RequiredVersion() const {
    uint8_t version = 0;
    // The loop stops once version 2 is reached, because no higher version exists; with no frames
    // the result is 0.
    for (int i = 0; i < FrameCount() && version < 2; ++i)
        version = std::max(version, FrameAt(i).RequiredVersion());
    return version;
}

int TGIFImage::MaxColorResolution() const {
    int r = header_->ScreenColorResolution();
    for (int i = 0; i < FrameCount(); ++i)
        r = std::max(r, FrameAt(i).ColorResolutionBits());
    return r;
}

int TGIFImage::MaxBitsPerPixel() const {
    int b = header_->ScreenBitsPerPixel();
    for (int i = 0; i < FrameCount(); ++i)
        b = std::max(b, FrameAt(i).FrameBitsPerPixel());
    return b;
}

void TGIFImage::CheckScreenValue(int value) const {
    if (value < 0 || value > kMaxGifDimension)
        RaiseGifError(gifmsg::sDimensionTooLarge);
}

void TGIFImage::SetWidth(int value) {
    SetScreenExtent(value, true);
}

void TGIFImage::SetHeight(int value) {
    SetScreenExtent(value, false);
}

void TGIFImage::SetScreenExtent(int value, bool horizontal) {
    CheckScreenValue(value);
    const TRect extent = FramesExtent();
    // For example, with a frame whose right edge is at 120, SetWidth(100) raises the bad-width
    // error and the header keeps its old width.
    if ((horizontal ? extent.Right : extent.Bottom) > value)
        RaiseGifError(horizontal ? gifmsg::sScreenBadWidth : gifmsg::sScreenBadHeight);
    uint16_t& field = horizontal ? header_->LogicalScreenWidth : header_->LogicalScreenHeight;
    // Only a real change drops the picture and notifies OnChange.
    if (value != field) {
        field = static_cast<uint16_t>(value);
        DropImageBitmap();
        Changed(this);
    }
}

TRect TGIFImage::FramesExtent() const {
    // Only the right and bottom edges are tracked, since the screen starts at 0, 0.
    TRect extent{0, 0, 0, 0};
    for (int i = 0; i < FrameCount(); ++i) {
        const TRect r = FrameAt(i).FrameBounds();
        extent.Right = std::max(extent.Right, r.Right);
        extent.Bottom = std::max(extent.Bottom, r.Bottom);
    }
    return extent;
}

void TGIFImage::FitScreenToFrames() {
    const TRect extent = FramesExtent();
    const int w = std::max(Width(), extent.Right), h = std::max(Height(), extent.Bottom);
    // Both values are checked before either field is written, so a failure leaves the header as it
    // was.
    CheckScreenValue(w);
    CheckScreenValue(h);
    header_->LogicalScreenWidth = static_cast<uint16_t>(w);
    header_->LogicalScreenHeight = static_cast<uint16_t>(h);
}

void TGIFImage::Assign(const TGIFImage* source) {
    if (source == this)
        return;
    // Resetting first means a null source leaves an empty image.
    ResetImage();
    if (!source)
        return;
    // For the time of the copy, progress and warnings go to the source's handlers.
    OnProgress = source->OnProgress;
    WarningHandler = source->WarningHandler;
    // On every exit, exceptions included, both handlers are set to null: the source's handlers are
    // not kept, and whatever handlers this image had before the copy are lost as well.
    struct ClearHandlers {
        TGIFImage& image;
        ~ClearHandlers() {
            image.OnProgress = nullptr;
            image.WarningHandler = nullptr;
        }
    } clearAtEnd{*this};
    Progress(this, TProgressStage::psStarting, 0, false, gifmsg::sProgressCopying);
    try {
        header_->Assign(source->Header());
        DrawFlags = source->DrawFlags;
        PaletteMethod = source->PaletteMethod;
        DitherKind = source->DitherKind;
        PinnedFrame = source->PinnedFrame;
        BackdropColor = source->BackdropColor;
        PaintStartHandler = source->PaintStartHandler;
        FramePaintHandler = source->FramePaintHandler;
        AfterFrameHandler = source->AfterFrameHandler;
        LoopHandler = source->LoopHandler;
        PaintEndHandler = source->PaintEndHandler;
        const int count = source->FrameCount();
        for (int i = 0; i < count; ++i) {
            auto frame = std::make_unique<TGIFSubImage>(this);
            frame->Assign(source->FrameAt(i));
            // AddFrame notifies OnChange once for each frame copied.
            AddFrame(std::move(frame));
            Progress(this, TProgressStage::psRunning, Percent(i + 1, count), false, gifmsg::sProgressCopying);
        }
        // The screen size copied with the header is only grown, never shrunk, to hold the frames.
        FitScreenToFrames();
    } catch (...) {
        Progress(this, TProgressStage::psEnding, 0, false, gifmsg::sProgressCopying);
        throw;
    }
    Progress(this, TProgressStage::psEnding, 100, false, gifmsg::sProgressCopying);
}

void TGIFImage::Assign(const TBitmap& source) {
    ResetImage();
    AddFrame(source);
}

void TGIFImage::SaveToStream(TStream& stream) {
    Progress(this, TProgressStage::psStarting, 0, false, gifmsg::sProgressSaving);
    try {
        if (!HasPixels())
            RaiseGifError(gifmsg::sUnsupportedVersion);
        // A frame that a failed read left reaching past the GIF limit would make a file that no reader
        // takes, this one included: nothing is written.
        const TRect extent = FramesExtent();
        // Checked before any byte is written, so a frame reaching past the limit leaves the stream
        // untouched.
        CheckScreenValue(extent.Right);
        CheckScreenValue(extent.Bottom);
        header_->SaveToStream(stream);
        frameList_->SaveToStream(stream);
        TGIFTrailer trailer(this);
        trailer.SaveToStream(stream);
    } catch (...) {
        Progress(this, TProgressStage::psEnding, 0, true, gifmsg::sProgressSaving);
        throw;
    }
    Progress(this, TProgressStage::psEnding, 100, true, gifmsg::sProgressSaving);
}

void TGIFImage::SaveToFile(const std::string& fileName) {
    // Checked here as well, so that the writer is never created when there is nothing to write.
    if (!HasPixels())
        RaiseGifError(gifmsg::sUnsupportedVersion);
    TSafeFileWriter writer(fileName);
    SaveToStream(writer.Stream());
    // Reached only when SaveToStream returned without an exception.
    writer.Commit();
}

void TGIFImage::LoadFromStream(TStream& stream) {
    Progress(this, TProgressStage::psStarting, 0, false, gifmsg::sProgressLoading);
    try {
        ResetImage();
        // The position is restored to this point when the load fails.
        const int64_t start = stream.Position();
        try {
            header_->LoadFromStream(stream);
            frameList_->LoadFromStream(stream, *this);
            GiveGreyRampWhereNoTable(*this);
            FitScreenToFrames();
            TGIFTrailer trailer(this);
            trailer.LoadFromStream(stream);
        } catch (...) {
            // Frames read before the failure still get their ramp, so they can be shown and saved.
            GiveGreyRampWhereNoTable(*this);
            stream.SetPosition(start);
            throw;
        }
    } catch (...) {
        Progress(this, TProgressStage::psEnding, 0, true, gifmsg::sProgressLoading);
        throw;
    }
    Progress(this, TProgressStage::psEnding, 100, true, gifmsg::sProgressLoading);
}

void TGIFImage::LoadFromFile(const std::string& fileName) {
    TFileStream stream(fileName, TFileMode::fmOpenRead);
    LoadFromStream(stream);
}

void TGIFImage::ReportWarning(const void* sender, uint8_t severity, const std::string& text) {
    if (WarningHandler)
        WarningHandler(sender, severity, text);
}

void TGIFImage::Progress(const void* sender, TProgressStage stage, uint8_t percent, bool redrawNow,
                         const std::string& text) {
    if (OnProgress)
        OnProgress(sender, stage, percent, redrawNow, text);
}

} // namespace clipmint
