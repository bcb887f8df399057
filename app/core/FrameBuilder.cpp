/*
 * Turns a decoded 32-bit picture into the 8-bit paletted image of a GIF frame. The picture is
 * copied to 24-bit RGB, stretched or scaled and cropped, has the watermark blended on, is reduced
 * in colours and becomes paletted. BuildGifImage chains these steps in that order. A caller-held
 * scratch image lets the 24-bit copy keep its storage from frame to frame.
 */
#include "app/core/FrameBuilder.h"

#include "imageproc/ImageProc.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace clipmint {

bool LoadWatermarkFile(const std::string& path, TImageBitmap& picture) {
    try {
        // Any std::exception from reading the file becomes false.
        return picture.LoadImageFile(path, kMaxWatermarkSide);
    } catch (const std::exception&) {
        return false;
    }
}

void CopyFrameToImage(const TFrameBitmap& source, TImageBitmap& target) {
    const int w = source.Width();
    const int h = source.Height();
    // The target is reallocated only when its size, format or alpha plane differ, so a target
    // reused for frames of one size keeps its storage.
    if (target.Width() != w || target.Height() != h || target.PixelFormat() != TIEPixelFormat::ie24RGB ||
        target.HasAlphaChannel())
        target.AllocateForOverwrite(w, h, TIEPixelFormat::ie24RGB); // every byte is written below
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = source.ScanLine(y);
        uint8_t* d = target.ScanLine(y);
        // The source has 4 bytes a pixel and the target 3: the first three bytes are copied in
        // their order and the fourth is dropped.
        for (int x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

void ScaleCropFrame(const TFrameBitmap& source, TImageBitmap& target, const TFrameGeometry& g,
                    TImageBitmap& scratch) {
    // Sides below 1 are raised to 1, so a blank size still yields a 1 x 1 frame.
    const int width = std::max(1, g.Width);
    const int height = std::max(1, g.Height);
    if (source.IsEmpty()) { // no picture could be copied yet: a black frame of the GIF's size
        target.Allocate(width, height, TIEPixelFormat::ie24RGB);
        return;
    }
    // Stretching copies straight into the target and resamples it in place, so the scratch image
    // is not used.
    if (g.Stretch) {
        CopyFrameToImage(source, target);
        target.ScaleTo(width, height);
        return;
    }
    CopyFrameToImage(source, scratch);
    // The percent becomes a factor, for example 50 gives 0.5; a scale below 1 is treated as 1
    // percent.
    target.ScaleWindowFrom(scratch, std::max(1, g.Scale) / 100.0, g.X, g.Y, width, height);
}

void ScaleCropFrame(const TFrameBitmap& source, TImageBitmap& target, const TFrameGeometry& geometry) {
    // A fresh scratch on each call: nothing is reused between calls.
    TImageBitmap scratch;
    ScaleCropFrame(source, target, geometry, scratch);
}

void ReduceColorCount(TImageBitmap& bitmap, int colors) {
    TImageProc proc;
    proc.BindBitmap(&bitmap);
    proc.QuantizeColors(colors, kDitherFloydSteinberg);
}

void BuildGifImage(const TFrameBitmap& picture, TImageBitmap& working, const TFrameGeometry& geometry,
                   int colors, const TImageBitmap* watermark, int wx, int wy, TImageBitmap& scratch) {
    ScaleCropFrame(picture, working, geometry, scratch);
    if (IsWatermarkPicture(watermark))
        watermark->BlendOnto(working, wx, wy);
    // At 256 colours no error diffusion runs; SetPaletted8 alone makes the image paletted.
    if (colors < 256)
        ReduceColorCount(working, colors);
    SetPaletted8(working);
}

} // namespace clipmint
