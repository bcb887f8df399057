#pragma once
// Owning handles for the FFmpeg objects the decoder keeps: each frees its object through the entry
// points of the libraries it was made with, since the libraries are loaded at run time.
#include "platform/media/FFmpegApi.h"

#include <memory>

namespace clipmint::ffmpeg {

template <typename T> struct Deleter {
    const Api* api = nullptr;
    void operator()(T* p) const;
};

template <> inline void Deleter<AVFrame>::operator()(AVFrame* p) const {
    api->av_frame_free(&p);
}
template <> inline void Deleter<AVPacket>::operator()(AVPacket* p) const {
    api->av_packet_free(&p);
}
template <> inline void Deleter<AVCodecContext>::operator()(AVCodecContext* p) const {
    api->avcodec_free_context(&p);
}
template <> inline void Deleter<AVFormatContext>::operator()(AVFormatContext* p) const {
    api->avformat_close_input(&p);
}
template <> inline void Deleter<SwsContext>::operator()(SwsContext* p) const {
    api->sws_freeContext(p);
}

template <typename T> using Handle = std::unique_ptr<T, Deleter<T>>;

using Frame = Handle<AVFrame>;
using Packet = Handle<AVPacket>;
using CodecContext = Handle<AVCodecContext>;
using FormatContext = Handle<AVFormatContext>;
using ScaleContext = Handle<SwsContext>;

// Takes ownership of p (which may be null) for the libraries of api.
template <typename T> Handle<T> Own(const Api& api, T* p) {
    return Handle<T>(p, Deleter<T>{&api});
}

// A new empty frame or packet; null when out of memory.
inline Frame NewFrame(const Api& api) {
    return Own(api, api.av_frame_alloc());
}
inline Packet NewPacket(const Api& api) {
    return Own(api, api.av_packet_alloc());
}

} // namespace clipmint::ffmpeg
