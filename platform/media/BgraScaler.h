#pragma once
// The conversion of decoded pictures into 32-bit B,G,R,A through swscale. swscale's vector code writes
// whole blocks of pixels, past the end of a row whose width is not a multiple of the block and past the
// last row, so it only writes into a picture laid out as FFmpeg lays out its own (start and rows aligned
// for the machine's vector code, room after the last row): a bitmap whose packed rows happen to be so,
// else a picture of that layout whose rows are then copied into the bitmap.
#include "platform/core/FrameBitmap.h"
#include "platform/media/FFmpegHandles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace clipmint::ffmpeg {

// Where swscale may write a converted picture: the start aligned to Alignment bytes, rows Stride bytes
// apart (a multiple of Alignment), Tail bytes after the last row, Bytes in all.
struct TBgraLayout {
    size_t Alignment = 1;
    int Stride = 0;
    size_t Tail = 0;
    size_t Bytes = 0;
};

// The layout of a width x height picture on this machine; the size within TFrameBitmap's limits.
TBgraLayout BgraLayout(const Api& api, int width, int height);

// Bytes whose start is aligned as asked: the buffers handed to FFmpeg's vector code.
class TAlignedBytes {
  public:
    // At least size bytes from a start aligned to alignment (a power of two); what was there before is
    // not kept.
    uint8_t* Reserve(size_t size, size_t alignment);

  private:
    std::vector<uint8_t> bytes_;
};

// Converts pictures of any size and format, keeping the scaler between pictures of one size and format.
class TBgraScaler {
  public:
    explicit TBgraScaler(const Api& api) : api_(&api) {}

    // The picture into dst, laid out as BgraLayout tells for the picture's size; false when swscale
    // cannot convert it.
    bool ConvertInto(const AVFrame& picture, uint8_t* dst, int stride);
    // The picture into packed rows from block, which holds blockBytes bytes (the rows and any room after
    // them), converted straight into it when it lies as BgraLayout tells; false when swscale cannot
    // convert the picture or the rows do not fit.
    bool Convert(const AVFrame& picture, uint8_t* block, size_t blockBytes);
    // The picture into bitmap, already sized to it; false when swscale cannot convert it.
    bool Convert(const AVFrame& picture, TFrameBitmap& bitmap) {
        return Convert(picture, bitmap.Bits(), bitmap.BlockBytes());
    }
    // Lets go of the converted picture kept for the next one.
    void ReleasePicture() { converted_ = {}; }

  private:
    const Api* api_;
    ScaleContext sws_;
    int width_ = 0, height_ = 0, format_ = -1, colorspace_ = -1, range_ = -1;
    TAlignedBytes converted_; // kept for the next picture
};

} // namespace clipmint::ffmpeg
