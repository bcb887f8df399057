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
    // FFmpeg's vector code asks for its buffers' start and rows to be aligned to this (a power of two).
    const size_t alignment = std::max<size_t>(api.av_cpu_max_align(), 1);
    const size_t row = size_t(width) * TFrameBitmap::kBytesPerPixel;
    const size_t stride = (row + alignment - 1) / alignment * alignment;
    return {alignment, static_cast<int>(stride), stride * size_t(height)};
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

bool TBgraScaler::Convert(const AVFrame& picture, TFrameBitmap& bitmap) {
    const TBgraLayout layout = BgraLayout(*api_, picture.width, picture.height);
    // A bitmap whose start and rows already lie as the layout asks takes the picture directly.
    if (layout.Stride == bitmap.RowBytes() &&
        reinterpret_cast<uintptr_t>(bitmap.Bits()) % layout.Alignment == 0)
        return ConvertInto(picture, bitmap.Bits(), layout.Stride);
    uint8_t* const start = converted_.Reserve(layout.Bytes, layout.Alignment);
    if (!ConvertInto(picture, start, layout.Stride))
        return false;
    const size_t row = size_t(bitmap.RowBytes());
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(bitmap.Bits() + size_t(y) * row, start + size_t(y) * size_t(layout.Stride), row);
    return true;
}

} // namespace clipmint::ffmpeg
