/*
 * Gathers every FFmpeg function the media code calls into one table of pointers, driven by a
 * single list so that each name, its library group and its pointer type are written only once.
 * CLIPMINT_FFMPEG_FUNCTIONS takes a macro X and applies it to each (library index, name) pair; Api
 * is one such expansion, turning each pair into a member. Loaded() hands out the filled table, or
 * nullptr, and the owning handles in FFmpegHandles.h call through that table to free what they
 * own. Code must check Loaded() for null before calling through it, since there is no table until
 * the libraries are loaded.
 */
#pragma once
// The FFmpeg entry points the decoder uses, resolved from the libraries loaded at run time. Only the
// media library includes this header: nothing outside it sees FFmpeg's types.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace clipmint::ffmpeg {

// X(library index, function) for every entry point, grouped by library in loading order.
#define CLIPMINT_FFMPEG_FUNCTIONS(X)                                                                         \
    X(0, avutil_version)                                                                                     \
    X(0, av_log_set_level)                                                                                   \
    X(0, av_frame_alloc)                                                                                     \
    X(0, av_frame_free)                                                                                      \
    X(0, av_frame_unref)                                                                                     \
    X(0, av_frame_move_ref)                                                                                  \
    X(0, av_rescale_q)                                                                                       \
    X(0, av_dict_set)                                                                                        \
    X(0, av_dict_free)                                                                                       \
    X(0, av_opt_set_int)                                                                                     \
    X(0, av_cpu_max_align)                                                                                   \
    X(1, swresample_version)                                                                                 \
    X(2, avcodec_version)                                                                                    \
    X(2, avcodec_find_decoder)                                                                               \
    X(2, avcodec_alloc_context3)                                                                             \
    X(2, avcodec_free_context)                                                                               \
    X(2, avcodec_parameters_to_context)                                                                      \
    X(2, avcodec_open2)                                                                                      \
    X(2, avcodec_send_packet)                                                                                \
    X(2, avcodec_receive_frame)                                                                              \
    X(2, avcodec_flush_buffers)                                                                              \
    X(2, av_packet_alloc)                                                                                    \
    X(2, av_packet_free)                                                                                     \
    X(2, av_packet_unref)                                                                                    \
    X(2, av_packet_move_ref)                                                                                 \
    X(3, avformat_version)                                                                                   \
    X(3, avformat_open_input)                                                                                \
    X(3, avformat_find_stream_info)                                                                          \
    X(3, avformat_close_input)                                                                               \
    X(3, av_read_frame)                                                                                      \
    X(3, av_seek_frame)                                                                                      \
    X(3, av_stream_get_side_data)                                                                            \
    X(4, swscale_version)                                                                                    \
    X(4, sws_alloc_context)                                                                                  \
    X(4, sws_init_context)                                                                                   \
    X(4, sws_freeContext)                                                                                    \
    X(4, sws_scale)                                                                                          \
    X(4, sws_setColorspaceDetails)                                                                           \
    X(4, sws_getCoefficients)

// One pointer member per entry of the list, in list order. Each starts as nullptr, so a table that
// was never filled holds only null pointers. A function added to CLIPMINT_FFMPEG_FUNCTIONS gets
// its member here with no further edit.
struct Api {
// decltype(&::name) takes each member's type from the declaration in the FFmpeg headers included
// above. A listed name those headers do not declare stops the build, and a changed signature
// changes the member's type with it. This expansion ignores the library index. Example: X(2,
// avcodec_open2) becomes a member avcodec_open2 whose type is a pointer to avcodec_open2's
// declared signature, set to nullptr.
#define CLIPMINT_FFMPEG_MEMBER(lib, name) decltype(&::name) name = nullptr;
    // The member macro is undefined right after this expansion, so its name does not reach any
    // file that includes the header.
    CLIPMINT_FFMPEG_FUNCTIONS(CLIPMINT_FFMPEG_MEMBER)
#undef CLIPMINT_FFMPEG_MEMBER
};

// The entry points of the loaded libraries; nullptr when none are loaded.
const Api* Loaded();

} // namespace clipmint::ffmpeg
