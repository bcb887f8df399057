#include "platform/media/BgraScaler.h"

#include <algorithm>
#include <cstring>

namespace clipmint::ffmpeg {

namespace {

// The full-range ("J") formats are plain formats with a range flag to swscale.
AVPixelFormat PlainFormat(AVPixelFormat f, bool& fullRange) {
    switch (f) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return f;
    }
}

} // namespace

TBgraLayout BgraLayout(const Api& api, int width, int height) {
    // FFmpeg's vector code asks for its buffers' start and rows to be aligned to av_cpu_max_align (a
    // power of two), and its converters fill a row in blocks of 8 pixels, leaving the last block out
    // when the rows are too close to hold it: rows are a whole number of 32 bytes too, as FFmpeg makes
    // the rows of its own pictures.
    const size_t alignment = std::max<size_t>(api.av_cpu_max_align(), 32);
    const size_t row = size_t(width) * TFrameBitmap::kBytesPerPixel;
    const size_t stride = (row + alignment - 1) / alignment * alignment;
    // After the last row FFmpeg leaves four paddings of that alignment in the pictures it allocates
    // itself: its converters write whole blocks of pixels from a row's start (up to 60 bytes past the
    // end of the last row), whatever the alignment.
    const size_t tail = 4 * alignment;
    return {alignment, static_cast<int>(stride), tail, stride * size_t(height) + tail};
}

uint8_t* TAlignedBytes::Reserve(size_t size, size_t alignment) {
    if (bytes_.size() < size + alignment - 1)
        bytes_.resize(size + alignment - 1);
    const size_t misalignment = reinterpret_cast<uintptr_t>(bytes_.data()) & (alignment - 1);
    return bytes_.data() + (misalignment ? alignment - misalignment : 0);
}

bool TBgraScaler::ConvertInto(const AVFrame& picture, uint8_t* dst, int stride) {
    bool fullRange = picture.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat format = PlainFormat(static_cast<AVPixelFormat>(picture.format), fullRange);
    const int colorspace =
        picture.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709
        : picture.colorspace == AVCOL_SPC_BT2020_NCL || picture.colorspace == AVCOL_SPC_BT2020_CL
            ? SWS_CS_BT2020
            : SWS_CS_DEFAULT;
    if (!sws_ || width_ != picture.width || height_ != picture.height || format_ != format) {
        sws_.reset();
        format_ = colorspace_ = range_ = -1;
        ScaleContext c = Own(*api_, api_->sws_alloc_context());
        if (!c)
            return false;
        api_->av_opt_set_int(c.get(), "srcw", picture.width, 0);
        api_->av_opt_set_int(c.get(), "srch", picture.height, 0);
        api_->av_opt_set_int(c.get(), "src_format", format, 0);
        api_->av_opt_set_int(c.get(), "dstw", picture.width, 0);
        api_->av_opt_set_int(c.get(), "dsth", picture.height, 0);
        api_->av_opt_set_int(c.get(), "dst_format", AV_PIX_FMT_BGRA, 0);
        api_->av_opt_set_int(c.get(), "sws_flags", SWS_BICUBIC, 0);
        if (api_->sws_init_context(c.get(), nullptr, nullptr) < 0)
            return false;
        sws_ = std::move(c);
        width_ = picture.width;
        height_ = picture.height;
        format_ = format;
    }
    if (colorspace_ != colorspace || range_ != int(fullRange)) {
        const int* coefficients = api_->sws_getCoefficients(colorspace);
        api_->sws_setColorspaceDetails(sws_.get(), coefficients, fullRange,
                                       api_->sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        colorspace_ = colorspace;
        range_ = fullRange;
    }
    uint8_t* planes[4] = {dst, nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    return api_->sws_scale(sws_.get(), picture.data, picture.linesize, 0, picture.height, planes, strides) ==
           picture.height;
}

bool TBgraScaler::Convert(const AVFrame& picture, uint8_t* block, size_t blockBytes) {
    const TBgraLayout layout = BgraLayout(*api_, picture.width, picture.height);
    const size_t row = size_t(picture.width) * TFrameBitmap::kBytesPerPixel;
    if (blockBytes < row * size_t(picture.height))
        return false;
    // A block whose start, rows and room after them already lie as the layout asks takes the picture
    // directly.
    if (size_t(layout.Stride) == row && blockBytes >= layout.Bytes &&
        reinterpret_cast<uintptr_t>(block) % layout.Alignment == 0)
        return ConvertInto(picture, block, layout.Stride);
    uint8_t* const start = converted_.Reserve(layout.Bytes, layout.Alignment);
    if (!ConvertInto(picture, start, layout.Stride))
        return false;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(block + size_t(y) * row, start + size_t(y) * size_t(layout.Stride), row);
    return true;
}

} // namespace clipmint::ffmpeg
