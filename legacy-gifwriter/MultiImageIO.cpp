/*
 * Saves a frame list as one animated GIF in a single pass. SaveFrames writes the first frame
 * through WriteFirstFrame as a GIF header with its global table, each later frame as an inserted
 * frame with its own table, and at the end the comment and trailer tail taken from the first saved
 * frame's parameters. The file path wraps the output in TSafeFileWriter and TStrictStream and
 * commits only after SaveFrames returns; both paths then call Finish, which reports 100 and then
 * OnFinishWork.
 */
#include "legacy-gifwriter/MultiImageIO.h"

#include <cmath>

#include "legacy-gifwriter/FrameEncoding.h"
#include "legacy-gifwriter/MultiImageView.h"
#include "legacy-gifwriter/SingleFrameWriter.h"
#include "legacy-gifwriter/StrictStream.h"

namespace clipmint::legacy {

void TMultiImageIO::SaveFramesToGIFFile(const std::string& fileName, bool selectedOnly) {
    AbortRequested = false;
    TSafeFileWriter writer(fileName);
    TStrictStream stream(writer.Stream());
    SaveFrames(stream, selectedOnly, true);
    // Reached only when SaveFrames returns normally; an exception skips the commit.
    writer.Commit();
    Finish();
}

void TMultiImageIO::SaveFramesToGIFStream(TStream& stream, bool selectedOnly) {
    SaveFrames(stream, selectedOnly, false);
    Finish();
}

void TMultiImageIO::Finish() {
    if (OnProgress)
        OnProgress(this, 100);
    if (OnFinishWork)
        OnFinishWork(this);
}

void TMultiImageIO::SaveFrames(TStream& stream, bool selectedOnly, bool loopBlock) {
    AbortRequested = false;
    if (AttachedMView == nullptr)
        return;
    TMultiImageView& view = *AttachedMView;
    const int count = selectedOnly ? view.SelectedImageCount() : view.ImageTotal();
    if (count == 0)
        return;
    const TWriteProgress writer{nullptr, this, &AbortRequested};
    // Progress reports i times step, truncated; e.g. 3 frames report 0, 33 and 66 before Finish
    // reports 100.
    const double step = 100.0 / count;
    TImageBitmap work;
    // Later frames can follow only a first frame that begins "GIF" and was written whole.
    bool extendable = false;
    int inserted = 0;
    for (int i = 0; !AbortRequested && i < count; ++i) {
        const int index = selectedOnly ? view.SelectedImage(i) : i;
        TIOParams& params = view.ImageParams(index);
        params.GifPosition = i;
        // The list's own bitmap is read in place; only one that loses its alpha plane is copied first.
        const TImageBitmap* frame = &work;
        // Later frames are read only when the first made the output extendable; otherwise the loop
        // only reports progress.
        if (i == 0 || extendable) {
            frame = &view.ImageToRead(index, work);
            // An all-opaque alpha plane is dropped; a list bitmap is copied into work first so the
            // list's own copy stays unchanged.
            if (frame->HasAlphaChannel() && frame->AlphaAllOpaque()) {
                if (frame != &work)
                    work = *frame;
                work.RemoveAlphaChannel();
                frame = &work;
            }
        }
        if (i == 0) {
            const bool isGif = params.GifHeaderText.compare(0, 3, "GIF") == 0;
            TFirstFrameLayout layout;
            // For a GIF of more than one frame the first frame's tail is held back, since later
            // frames must come before it; it is written once, after the loop.
            layout.stampVersion = isGif && (loopBlock || count > 1);
            layout.loopBlock = isGif && loopBlock;
            layout.tail = !isGif || count == 1;
            extendable = WriteFirstFrame(stream, *frame, params, writer, layout) && isGif && count > 1;
        } else if (extendable) {
            TBlockSink sink(stream, nullptr);
            TPreparedFrame prepared(*frame, params, true);
            EncodeInsertedFrame(sink, prepared);
            ++inserted;
        }
        if (OnProgress)
            OnProgress(this, static_cast<int>(std::trunc(i * step)));
    }
    if (extendable) {
        TBlockSink sink(stream, nullptr);
        PutGifTail(sink, view.ImageParams(selectedOnly ? view.SelectedImage(0) : 0));
        // The stream is cut at the tail's end, so no bytes it held before remain behind the new
        // file.
        if (inserted > 0)
            stream.SetSize(stream.Position());
    }
}

} // namespace clipmint::legacy
