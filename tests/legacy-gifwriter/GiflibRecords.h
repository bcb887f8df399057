/*
 * Walks a GIF through giflib one record at a time and gathers what a test compares: the version
 * text, screen size, whether there is a global map, the NETSCAPE2.0 loop count, and for each image
 * its control-block values, geometry, indexes and colours. Control-block values wait in a pending
 * frame until the next image descriptor takes them. The first failure stops the walk with a
 * message in error, and whatever was gathered before it is still returned.
 */
#pragma once
// Reads a whole GIF record by record with giflib (a decoder nobody here wrote). DGifSlurp is not used:
// it fails on an extension without data sub-blocks (21 FE 00), which the legacy writer puts before
// every trailer.
#include "tests/gifcodec/GiflibFile.h"
#include "tests/gifcodec/GiflibOracle.h"

namespace legacytest {

inline giflibtest::SlurpedFile ReadGifRecords(const std::vector<uint8_t>& file) {
    using giflibtest::SlurpedFile;
    using giflibtest::SlurpedFrame;
    GiflibMemorySource src{&file};
    SlurpedFile out;
    // The version comes from the raw bytes rather than from giflib, so it is set even when opening
    // fails.
    if (file.size() >= 6)
        out.version.assign(file.begin() + 3, file.begin() + 6);
    int err = 0;
    GifFileType* gif = OpenGifOrError(src, out.error);
    if (!gif)
        return out;
    auto fail = [&](const char* where) { out.error = GiflibErrorText(where, gif); };
    out.screenWidth = gif->SWidth;
    out.screenHeight = gif->SHeight;
    out.hasGlobalMap = gif->SColorMap != nullptr;
    SlurpedFrame pending;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            fail("record");
            break;
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* data = nullptr;
            if (DGifGetExtension(gif, &code, &data) != GIF_OK) {
                fail("extension");
                break;
            }
            bool netscape = false;
            // data[0] is the sub-block length and the block bytes follow it, which is the form
            // DGifExtensionToGCB takes.
            if (data && code == GRAPHICS_EXT_FUNC_CODE) {
                GraphicsControlBlock gcb;
                DGifExtensionToGCB(data[0], data + 1, &gcb);
                pending.delay = gcb.DelayTime;
                pending.transparent = gcb.TransparentColor;
                pending.disposal = gcb.DisposalMode;
            }
            if (data && code == APPLICATION_EXT_FUNC_CODE && data[0] == 11 &&
                std::memcmp(data + 1, "NETSCAPE2.0", 11) == 0)
                netscape = true;
            bool ok = true;
            while (data != nullptr) {
                if (DGifGetExtensionNext(gif, &data) != GIF_OK) {
                    ok = false;
                    break;
                }
                // Only the first sub-block with id 1 and at least 3 bytes sets the loop count,
                // read low byte first from data[2] and data[3].
                if (data && netscape && data[0] >= 3 && data[1] == 1) {
                    out.loopCount = data[2] | (data[3] << 8);
                    netscape = false;
                }
            }
            if (!ok) {
                fail("extension data");
                break;
            }
            continue;
        }
        // Any record other than an extension, an image or the end stops the walk as an error.
        if (type != IMAGE_DESC_RECORD_TYPE) {
            out.error = "unexpected record";
            break;
        }
        if (DGifGetImageDesc(gif) != GIF_OK) {
            fail("descriptor");
            break;
        }
        SlurpedFrame f = pending;
        // Clearing pending means an image without its own control block gets default values, not
        // the previous image's.
        pending = SlurpedFrame{};
        f.left = gif->Image.Left;
        f.top = gif->Image.Top;
        f.width = gif->Image.Width;
        f.height = gif->Image.Height;
        f.interlaced = gif->Image.Interlace;
        // A local map, when there is one, takes the place of the global map for colouring this
        // image.
        const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        f.localColors = gif->Image.ColorMap ? gif->Image.ColorMap->ColorCount : 0;
        f.indexes.assign(static_cast<size_t>(f.width) * f.height, 0);
        std::vector<int> rows;
        // Interlaced data arrives in pass order, so each line read is written into the row it
        // belongs to.
        if (f.interlaced)
            rows = giflibtest::InterlacedRowOrder(f.height);
        else
            for (int r = 0; r < f.height; ++r)
                rows.push_back(r);
        bool ok = true;
        for (int r : rows)
            if (DGifGetLine(gif, f.indexes.data() + static_cast<size_t>(r) * f.width, f.width) != GIF_OK) {
                ok = false;
                break;
            }
        if (!ok) {
            fail("line");
            break;
        }
        for (uint8_t idx : f.indexes)
            f.rgb.push_back(giflibtest::ColorThroughMap(map, idx));
        out.frames.push_back(std::move(f));
    }
    DGifCloseFile(gif, &err);
    return out;
}

} // namespace legacytest
