#pragma once
// The steps that turn a decoded picture into a GIF frame: sizing (stretch, or scale and crop) and the
// colour reduction. The conversion, the preview and the watermark dialog share them, so that what the
// two windows show is what the GIF will hold.
#include "platform/core/FrameBitmap.h"
#include "platform/imaging/ImageBitmap.h"

#include <string>

namespace clipmint {

// How a picture is sized for the GIF.
struct TFrameGeometry {
    bool Stretch = false; // resample the whole picture to Width x Height
    int Scale = 100;      // else: scale by Scale percent, then cut out the Width x Height window at X, Y
    int Width = 0;
    int Height = 0;
    int X = 0;
    int Y = 0;
};

// A watermark picture is blended only when it is wider and taller than 2 pixels: smaller ones (the
// 1 x 1 picture that stands for "no watermark") mean none.
inline bool IsWatermarkPicture(const TImageBitmap* picture) {
    return picture != nullptr && picture->Width() > 2 && picture->Height() > 2;
}

// Largest side of a watermark picture read from a file. A watermark is drawn 1:1 onto the GIF frame and
// the dialogs show it at most 500 pixels a side; 4096 still holds a watermark over a whole 4K video
// frame, while a damaged or hostile file can cost no more than 64 MB (three bytes a pixel and the
// alpha plane) instead of the hundreds a general picture may.
inline constexpr int kMaxWatermarkSide = 4096;

// Loads a watermark picture file (PNG, alpha plane kept). False, with the picture untouched, for a
// file that cannot be read or has a side beyond kMaxWatermarkSide.
bool LoadWatermarkFile(const std::string& path, TImageBitmap& picture);

// Copies a decoded 32-bit picture into a 24-bit image (the spare byte dropped): the palette quantizer
// only works on 24-bit colours.
void CopyFrameToImage(const TFrameBitmap& source, TImageBitmap& target);

// The target becomes the GIF-sized 24-bit frame made from the picture. Stretch: the picture resampled
// to Width x Height. Crop: the Width x Height window at (X, Y) of the picture scaled by Scale / 100,
// black where the window lies outside the scaled picture; the scaled picture is never held whole.
// `scratch` holds the 24-bit copy of the picture between calls (a conversion reuses it per frame).
void ScaleCropFrame(const TFrameBitmap& source, TImageBitmap& target, const TFrameGeometry& geometry,
                    TImageBitmap& scratch);
void ScaleCropFrame(const TFrameBitmap& source, TImageBitmap& target, const TFrameGeometry& geometry);

// Reduces the bitmap in place to colors colours with Floyd-Steinberg error diffusion; it becomes
// 8-bit paletted.
void ReduceColorCount(TImageBitmap& bitmap, int colors);

// The whole way from a picture to the image of a GIF frame, as the conversion takes it: sized, the
// watermark blended at (wx, wy) when it is larger than 2 x 2 pixels, reduced to colors colours (error
// diffusion below 256, the quantizer's own indexes at 256); the result is 8-bit paletted.
void BuildGifImage(const TFrameBitmap& picture, TImageBitmap& working, const TFrameGeometry& geometry,
                   int colors, const TImageBitmap* watermark, int wx, int wy, TImageBitmap& scratch);

} // namespace clipmint
