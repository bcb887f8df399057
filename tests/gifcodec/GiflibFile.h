#pragma once
// Whole GIF files read by giflib (DGifSlurp), a decoder nobody here wrote: frames with their
// descriptors, colours, delays, transparency and the loop count.
#include "tests/gifcodec/GiflibMemory.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace giflibtest {

struct SlurpedFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    int delay = -1;       // hundredths; -1 without a graphic control block
    int transparent = -1; // transparent index, -1 for none
    int disposal = 0;
    std::vector<uint32_t> rgb; // 0xRRGGBB of every pixel through the frame's colour map
    std::vector<uint8_t> indexes;
    int localColors = 0; // entries of the local map as written (0 for none)
};

struct SlurpedFile {
    std::string error;
    std::string version; // "87a" or "89a"
    int screenWidth = 0, screenHeight = 0;
    int loopCount = -1; // -1 without a NETSCAPE2.0 block
    bool hasGlobalMap = false;
    std::vector<SlurpedFrame> frames;
};

// 0xRRGGBB of an index through a colour map; 0xFF000000 for an index outside the map.
inline uint32_t ColorThroughMap(const ColorMapObject* map, int idx) {
    if (!map || idx >= map->ColorCount)
        return 0xFF000000u;
    const GifColorType& g = map->Colors[idx];
    return (uint32_t{g.Red} << 16) | (uint32_t{g.Green} << 8) | g.Blue;
}

inline SlurpedFile SlurpWithGiflib(const std::vector<uint8_t>& file) {
    GiflibMemorySource src{&file};
    SlurpedFile out;
    if (file.size() >= 6)
        out.version.assign(file.begin() + 3, file.begin() + 6);
    int err = 0;
    GifFileType* gif = OpenGifOrError(src, out.error);
    if (!gif)
        return out;
    if (DGifSlurp(gif) != GIF_OK) {
        out.error = GiflibErrorText("slurp", gif);
        DGifCloseFile(gif, &err);
        return out;
    }
    out.screenWidth = gif->SWidth;
    out.screenHeight = gif->SHeight;
    out.hasGlobalMap = gif->SColorMap != nullptr;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& s = gif->SavedImages[i];
        SlurpedFrame f;
        f.left = s.ImageDesc.Left;
        f.top = s.ImageDesc.Top;
        f.width = s.ImageDesc.Width;
        f.height = s.ImageDesc.Height;
        f.interlaced = s.ImageDesc.Interlace;
        GraphicsControlBlock gcb;
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            bool found = false;
            for (int e = 0; e < s.ExtensionBlockCount; ++e)
                found |= s.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE;
            if (found) {
                f.delay = gcb.DelayTime;
                f.transparent = gcb.TransparentColor;
                f.disposal = gcb.DisposalMode;
            }
        }
        for (int e = 0; e + 1 < s.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = s.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock& d = s.ExtensionBlocks[e + 1];
                if (d.ByteCount >= 3 && d.Bytes[0] == 1)
                    out.loopCount = d.Bytes[1] | (d.Bytes[2] << 8);
            }
        }
        const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
        f.localColors = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap->ColorCount : 0;
        const size_t n = static_cast<size_t>(f.width) * f.height;
        f.indexes.assign(s.RasterBits, s.RasterBits + n);
        for (size_t p = 0; p < n; ++p)
            f.rgb.push_back(ColorThroughMap(map, s.RasterBits[p]));
        out.frames.push_back(std::move(f));
    }
    DGifCloseFile(gif, &err);
    return out;
}

} // namespace giflibtest
