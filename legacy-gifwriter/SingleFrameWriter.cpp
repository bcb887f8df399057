/*
 * Writes a frame as the start of a GIF, or as a whole one-frame GIF, and the tail that closes it.
 * WriteFirstFrame prepares the frame's indexes, then writes the header, global colour table,
 * optional loop block, graphic control, descriptor and pixels through a TBlockSink that reports
 * progress, adding the tail only when the layout asks. PutGifTail writes a comment extension
 * holding the params' comments, then the trailer.
 */
#include "legacy-gifwriter/SingleFrameWriter.h"

#include <algorithm>

#include "legacy-gifwriter/LoopCount.h"

namespace clipmint::legacy {

bool WriteFirstFrame(TStream& stream, const TImageBitmap& bitmap, TIOParams& params,
                     const TWriteProgress& progress, const TFirstFrameLayout& layout) {
    if (progress.Aborted())
        return false;
    TPreparedFrame frame(bitmap, params, false);
    progress.Report(0);
    frame.BuildIndexes();
    progress.Report(30);
    // An abort here returns false before any byte is written; one at the 70 check leaves the
    // header and tables already written.
    if (progress.Aborted())
        return false;

    TBlockSink out(stream, &progress);
    uint8_t header[13] = {};
    // Up to 6 characters of the header text are copied; a shorter text leaves zeros.
    std::copy_n(params.GifHeaderText.begin(), std::min<size_t>(6, params.GifHeaderText.size()), header);
    if (layout.stampVersion)
        std::copy_n("89a", 3, header + 3);
    header[6] = static_cast<uint8_t>(frame.Width() & 0xFF);
    header[7] = static_cast<uint8_t>((frame.Width() >> 8) & 0xFF);
    header[8] = static_cast<uint8_t>(frame.Height() & 0xFF);
    header[9] = static_cast<uint8_t>((frame.Height() >> 8) & 0xFF);
    // Sets the global table flag, with colour resolution and table size both Bits minus 1; e.g. 8
    // bits gives 0xF7, a 256-entry table.
    header[10] = static_cast<uint8_t>(0x80 | ((frame.Bits() - 1) << 4) | (frame.Bits() - 1));
    header[11] = frame.BackgroundIndex();
    header[12] = 0;
    out.Put(header, 13);
    frame.PutColorTable(out);
    if (layout.loopBlock)
        PutLoopBlock(out, 0);
    frame.PutGraphicControl(out, frame.TransparentIndex());
    frame.PutDescriptor(out, false);
    progress.Report(70);
    if (progress.Aborted())
        return false;
    frame.EncodePixels(out);
    if (layout.tail)
        PutGifTail(out, params);
    progress.Report(100);
    return true;
}

void WriteSingleFrameGIF(TStream& stream, const TImageBitmap& bitmap, TIOParams& params,
                         const TWriteProgress& progress) {
    WriteFirstFrame(stream, bitmap, params, progress, TFirstFrameLayout{});
}

void PutGifTail(TBlockSink& out, const TIOParams& params) {
    const uint8_t head[2] = {0x21, 0xFE};
    out.Put(head, 2);
    for (const std::string& comment : params.GifComments) {
        // Each comment is split into sub-blocks of up to 255 bytes; all comments share one
        // extension, and with no comments an empty extension is still written.
        for (size_t at = 0; at < comment.size(); at += 255) {
            const size_t n = std::min<size_t>(255, comment.size() - at);
            out.PutByte(static_cast<uint8_t>(n));
            out.Put(comment.data() + at, static_cast<int64_t>(n));
        }
    }
    const uint8_t end[2] = {0x00, 0x3B};
    out.Put(end, 2);
}

} // namespace clipmint::legacy
