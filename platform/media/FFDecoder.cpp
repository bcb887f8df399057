#include "platform/media/FFDecoder.h"

#include "platform/core/Numeric.h"
#include "platform/media/BgraScaler.h"
#include "platform/media/FFmpegHandles.h"
#include "platform/media/PictureOrientation.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>

namespace clipmint {

namespace {

constexpr AVRational kMicroseconds{1, 1000000};
// Pictures per second assumed for stepping when the stream does not tell.
constexpr TMediaTime kDefaultFrameDuration = 40000;
// How often a backward seek that landed after its target steps further back (one second, then
// doubling) before it settles for what it found.
constexpr int kMaxBackwardRetries = 12;

struct PendingFrame {
    ffmpeg::Frame frame;
    TMediaTime time;
};

} // namespace

struct TFFDecoder::State {
    const ffmpeg::Api* api = nullptr;
    ffmpeg::FormatContext fmt;
    ffmpeg::CodecContext codec;
    ffmpeg::Packet packet;
    ffmpeg::Frame held; // the picture shown to callers
    ffmpeg::Frame work; // the decoder's output before it is taken
    std::unique_ptr<ffmpeg::TBgraScaler> scaler;
    TFrameBitmap turned; // a picture before it is turned upright; kept for the next one

    int videoIndex = -1;
    int videoCount = 0;
    int audioCount = 0;
    AVRational timeBase{1, 1};
    int64_t startPts = 0; // in timeBase: the time 0 of the callers
    TMediaTime frameDuration = kDefaultFrameDuration;
    TPictureOrientation orientation; // how the stream's pictures show upright

    bool hasPicture = false;
    TMediaTime currentTime = kNoMediaTime;
    TMediaTime lastTime = kNoMediaTime;   // of the last picture taken, for pictures without a stamp
    TMediaTime seekTarget = kNoMediaTime; // of the last seek, for a first picture without a stamp
    bool draining = false;
    bool demuxEnded = false; // the last read found the end of the file (or a read error)
    bool endReached = false;
    int packetsWithoutPicture = 0;
    std::deque<ffmpeg::Packet> pendingPackets; // read ahead while looking for a key frame
    std::deque<PendingFrame> pendingFrames;    // decoded ahead while stepping back

    bool EnsureApi() {
        if (api)
            return true;
        const ffmpeg::Api* a = ffmpeg::Loaded();
        if (!a)
            return false;
        ffmpeg::Packet p = ffmpeg::NewPacket(*a);
        ffmpeg::Frame h = ffmpeg::NewFrame(*a);
        ffmpeg::Frame w = ffmpeg::NewFrame(*a);
        if (!p || !h || !w)
            return false;
        scaler = std::make_unique<ffmpeg::TBgraScaler>(*a);
        packet = std::move(p);
        held = std::move(h);
        work = std::move(w);
        api = a;
        return true;
    }

    void ClearPending() {
        pendingPackets.clear();
        pendingFrames.clear();
    }

    void Close() {
        if (!api)
            return;
        ClearPending();
        codec.reset();
        fmt.reset();
        api->av_frame_unref(held.get());
        api->av_frame_unref(work.get());
        api->av_packet_unref(packet.get());
        videoIndex = -1;
        videoCount = audioCount = 0;
        timeBase = {1, 1};
        startPts = 0;
        frameDuration = kDefaultFrameDuration;
        orientation = {};
        turned = TFrameBitmap();
        scaler->ReleasePicture();
        hasPicture = false;
        currentTime = lastTime = seekTarget = kNoMediaTime;
        draining = endReached = false;
        packetsWithoutPicture = 0;
    }

    AVStream* Video() const { return videoIndex >= 0 ? fmt->streams[videoIndex] : nullptr; }

    static AVRational FrameRate(const AVStream* st) {
        AVRational r = st->avg_frame_rate;
        if (r.num == 0 || r.den == 0)
            r = st->r_frame_rate;
        return r;
    }

    void OpenVideoStream() {
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            const AVStream* st = fmt->streams[i];
            if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                ++audioCount;
            if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
                (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
                continue;
            if (videoCount++ == 0)
                videoIndex = static_cast<int>(i);
        }
        AVStream* st = Video();
        if (!st)
            return;
        timeBase =
            st->time_base.num > 0 && st->time_base.den > 0 ? st->time_base : AVRational{1, AV_TIME_BASE};
        if (st->start_time != AV_NOPTS_VALUE)
            startPts = st->start_time;
        else if (fmt->start_time != AV_NOPTS_VALUE)
            startPts = api->av_rescale_q(fmt->start_time, AVRational{1, AV_TIME_BASE}, timeBase);
        const AVRational rate = FrameRate(st);
        if (rate.num > 0 && rate.den > 0)
            frameDuration = std::max<TMediaTime>(1, Round(1e6 * rate.den / rate.num));
        size_t matrixSize = 0;
        if (const uint8_t* m = api->av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
            m && matrixSize >= 9 * sizeof(int32_t)) {
            int32_t matrix[9];
            std::memcpy(matrix, m, sizeof matrix);
            orientation = OrientationOfDisplayMatrix(matrix);
        }

        const AVCodec* decoder = api->avcodec_find_decoder(st->codecpar->codec_id);
        if (!decoder)
            return;
        ffmpeg::CodecContext c = ffmpeg::Own(*api, api->avcodec_alloc_context3(decoder));
        if (!c)
            return;
        c->thread_count = 0; // as many as the machine has
        c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        c->pkt_timebase = st->time_base;
        if (api->avcodec_parameters_to_context(c.get(), st->codecpar) >= 0 &&
            api->avcodec_open2(c.get(), decoder, nullptr) >= 0)
            codec = std::move(c);
    }

    // The callers' time 0 is the first picture's own time: the stream's start can lie before it
    // (a decoder delay counted into the stamps, pictures that cannot be decoded). The picture is
    // decoded now and kept for the first Decode.
    void FindOrigin() {
        if (!codec || !DecodeNext())
            return;
        const int64_t ts =
            held->best_effort_timestamp != AV_NOPTS_VALUE ? held->best_effort_timestamp : held->pts;
        if (ts != AV_NOPTS_VALUE)
            startPts = ts;
        ffmpeg::Frame first = ffmpeg::NewFrame(*api);
        if (!first)
            return;
        api->av_frame_move_ref(first.get(), held.get());
        pendingFrames.push_back({std::move(first), ts != AV_NOPTS_VALUE ? 0 : currentTime});
        hasPicture = false;
        currentTime = lastTime = kNoMediaTime;
    }

    // Stream time of a caller's time; AV_NOPTS_VALUE when it does not fit.
    int64_t ToStreamTime(TMediaTime t) const {
        if (t == kNoMediaTime)
            return AV_NOPTS_VALUE;
        const int64_t ts = api->av_rescale_q(t, kMicroseconds, timeBase);
        int64_t r;
        if (ts == AV_NOPTS_VALUE || __builtin_add_overflow(ts, startPts, &r) || r == AV_NOPTS_VALUE)
            return AV_NOPTS_VALUE;
        return r;
    }

    // The callers' time of a stream time; kNoMediaTime when there is none or it does not fit.
    TMediaTime StreamTime(int64_t ts) const {
        int64_t d;
        if (ts == AV_NOPTS_VALUE || __builtin_sub_overflow(ts, startPts, &d))
            return kNoMediaTime;
        return api->av_rescale_q(d, timeBase, kMicroseconds);
    }

    TMediaTime TimeOf(const AVFrame* f) const {
        const TMediaTime t =
            StreamTime(f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts);
        if (t != kNoMediaTime)
            return t;
        // No usable stamp: one frame after the previous picture.
        if (lastTime != kNoMediaTime)
            return TimeAdd(lastTime, frameDuration);
        return seekTarget != kNoMediaTime ? seekTarget : 0;
    }

    void Hold(AVFrame* f, TMediaTime t) {
        api->av_frame_unref(held.get());
        api->av_frame_move_ref(held.get(), f);
        hasPicture = true;
        currentTime = lastTime = t;
    }

    bool ReadPacket() {
        if (!pendingPackets.empty()) {
            api->av_packet_move_ref(packet.get(), pendingPackets.front().get());
            pendingPackets.pop_front();
            return true;
        }
        demuxEnded = api->av_read_frame(fmt.get(), packet.get()) < 0;
        return !demuxEnded;
    }

    // ReadPacket for the video stream: the packets of other streams are let go.
    bool ReadVideoPacket() {
        while (ReadPacket()) {
            if (packet->stream_index == videoIndex)
                return true;
            api->av_packet_unref(packet.get());
        }
        return false;
    }

    void StartDraining() {
        draining = true;
        api->avcodec_send_packet(codec.get(), nullptr);
    }

    bool End() {
        endReached = true;
        return false;
    }

    bool DecodeNext() {
        if (!fmt || !codec)
            return End();
        if (endReached)
            return false;
        if (!pendingFrames.empty()) {
            Hold(pendingFrames.front().frame.get(), pendingFrames.front().time);
            pendingFrames.pop_front();
            return true;
        }
        for (;;) {
            const int r = api->avcodec_receive_frame(codec.get(), work.get());
            if (r == 0) {
                packetsWithoutPicture = 0;
                Hold(work.get(), TimeOf(work.get()));
                return true;
            }
            if (r == AVERROR_EOF || draining)
                return End();
            if (r != AVERROR(EAGAIN)) {
                // Damaged data reported late (frame threads): go on, but not for ever.
                if (++packetsWithoutPicture > kMaxPacketsWithoutPicture)
                    StartDraining();
                continue;
            }
            if (!ReadPacket()) { // end of file or read error: take what is still buffered
                StartDraining();
                continue;
            }
            if (packet->stream_index == videoIndex) {
                api->avcodec_send_packet(codec.get(), packet.get()); // a damaged packet is skipped
                if (++packetsWithoutPicture > kMaxPacketsWithoutPicture)
                    StartDraining();
            }
            api->av_packet_unref(packet.get());
        }
    }

    // unstampedTime: the time of a first picture that comes without a stamp.
    void ResetAfterSeek(TMediaTime unstampedTime) {
        ClearPending();
        if (codec)
            api->avcodec_flush_buffers(codec.get());
        draining = endReached = demuxEnded = false;
        packetsWithoutPicture = 0;
        currentTime = lastTime = kNoMediaTime;
        seekTarget = unstampedTime;
    }

    // Reads on to the first key-frame packet of the video stream and keeps it for decoding.
    void SkipToKeyFrame() {
        int scanned = 0;
        while (ReadVideoPacket()) {
            if ((packet->flags & AV_PKT_FLAG_KEY) || ++scanned > kMaxKeyFrameScanPackets) {
                KeepPacket(pendingPackets);
                break;
            }
            api->av_packet_unref(packet.get());
        }
        api->av_packet_unref(packet.get());
    }

    int64_t Seconds(int64_t n) const {
        return std::max<int64_t>(1, api->av_rescale_q(n, AVRational{1, 1}, timeBase));
    }

    // Back to the start of the file: far before the first picture, else to it, else to the first
    // byte (streams without an index to seek by). Pictures without a stamp then count from 0.
    bool Rewind() {
        int64_t farBack;
        if (__builtin_sub_overflow(startPts, Seconds(3600), &farBack))
            farBack = startPts;
        const bool ok = api->av_seek_frame(fmt.get(), videoIndex, farBack, AVSEEK_FLAG_BACKWARD) >= 0 ||
                        api->av_seek_frame(fmt.get(), videoIndex, startPts, AVSEEK_FLAG_BACKWARD) >= 0 ||
                        api->av_seek_frame(fmt.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0;
        if (ok)
            ResetAfterSeek(0);
        return ok;
    }

    // A backward seek of the demuxer to ts, or back to the start when it cannot seek there.
    bool SeekBackTo(int64_t ts, TMediaTime time) {
        if (ts <= startPts || api->av_seek_frame(fmt.get(), videoIndex, ts, AVSEEK_FLAG_BACKWARD) < 0)
            return Rewind();
        ResetAfterSeek(time);
        return true;
    }

    // Picture time of a key-frame packet: its presentation time; kNoMediaTime without one (decoding
    // times alone do not tell where a picture shows once pictures are reordered).
    TMediaTime KeyPacketTime(const AVPacket* p) const { return StreamTime(p->pts); }

    void KeepPacket(std::deque<ffmpeg::Packet>& into) {
        ffmpeg::Packet keep = ffmpeg::NewPacket(*api);
        if (keep) {
            api->av_packet_move_ref(keep.get(), packet.get());
            into.push_back(std::move(keep));
        }
        api->av_packet_unref(packet.get());
    }

    // Reads on from a seek landing and keeps, for decoding, the packets from the last key frame whose
    // picture is at or before the time (the first key frame when none is). False when key frames
    // tell no time, or none comes within the scan limit: the landing is then unknown.
    bool KeepFromKeyAtOrBefore(TMediaTime time) {
        std::deque<ffmpeg::Packet> kept;
        bool haveKey = false;
        for (int scanned = 0; ReadVideoPacket();) {
            if (packet->flags & AV_PKT_FLAG_KEY) {
                const TMediaTime t = KeyPacketTime(packet.get());
                if (t == kNoMediaTime)
                    break;
                if (t > time && haveKey) {
                    KeepPacket(kept);
                    break;
                }
                kept.clear();
                haveKey = true;
                if (t > time) {
                    KeepPacket(kept);
                    break;
                }
            }
            if (!haveKey && ++scanned > kMaxKeyFrameScanPackets)
                break;
            if (haveKey)
                KeepPacket(kept);
            else
                api->av_packet_unref(packet.get());
        }
        api->av_packet_unref(packet.get());
        const bool known = haveKey && (kept.empty() || KeyPacketTime(kept.front().get()) != kNoMediaTime);
        if (!known)
            kept.clear();
        for (ffmpeg::Packet& p : kept)
            pendingPackets.push_back(std::move(p));
        return known;
    }

    // A key frame at or before the time. Demuxers seek by decoding time or by file position, so a
    // landing can be after it: the seek starts a little earlier, the landing picture is decoded, and
    // while it lies after the time (or none comes) the seek goes further back. The picture found is
    // kept for the next Decode; the one held before stays held.
    bool SeekBackward(TMediaTime time, int64_t target) {
        ffmpeg::Frame saved = ffmpeg::NewFrame(*api);
        if (!saved)
            return false;
        api->av_frame_move_ref(saved.get(), held.get());
        const bool had = hasPicture;
        int64_t step = Seconds(1);
        int64_t from = target;
        bool ok = false;
        bool found = false;
        for (int retry = 0; retry <= kMaxBackwardRetries; ++retry) {
            if (__builtin_sub_overflow(from, step, &from))
                from = startPts;
            step = step > std::numeric_limits<int64_t>::max() / 2 ? step : step * 2;
            const bool atStart = from <= startPts;
            if (!SeekBackTo(from, time))
                break;
            ok = true;
            if (!KeepFromKeyAtOrBefore(time)) {
                if (!SeekBackTo(from, time))
                    break;
                SkipToKeyFrame();
            }
            found = DecodeNext();
            if ((found && currentTime <= time) || atStart)
                break;
        }
        if (found) {
            ffmpeg::Frame landed = ffmpeg::NewFrame(*api);
            if (landed) {
                api->av_frame_move_ref(landed.get(), held.get());
                pendingFrames.push_front({std::move(landed), currentTime});
            }
        }
        api->av_frame_unref(held.get());
        api->av_frame_move_ref(held.get(), saved.get());
        hasPicture = had;
        currentTime = lastTime = kNoMediaTime;
        endReached = false;
        return ok;
    }

    // A key frame at or after the time: from a little before it, the first key-frame packet whose
    // picture time is not earlier. Key frames that tell no time leave it to the demuxer.
    bool SeekForward(TMediaTime time, int64_t target) {
        int64_t from;
        if (__builtin_sub_overflow(target, Seconds(1), &from))
            from = target;
        if (SeekBackTo(from, time)) {
            bool known = true;
            for (int scanned = 0; ReadVideoPacket();) {
                if (packet->flags & AV_PKT_FLAG_KEY) {
                    const TMediaTime t = KeyPacketTime(packet.get());
                    known = t != kNoMediaTime;
                    if (known && t >= time) {
                        KeepPacket(pendingPackets);
                        return true;
                    }
                }
                api->av_packet_unref(packet.get());
                if (!known || ++scanned > kMaxKeyFrameScanPackets) {
                    known = false;
                    break;
                }
            }
            if (known)
                return false; // no key frame ahead
        }
        if (api->av_seek_frame(fmt.get(), videoIndex, target, 0) < 0)
            return false;
        ResetAfterSeek(time);
        SkipToKeyFrame();
        return true;
    }

    bool SeekTo(int flags, TMediaTime time) {
        if (!fmt || videoIndex < 0)
            return false;
        const int64_t target = ToStreamTime(time);
        if (target == AV_NOPTS_VALUE)
            return false;
        if (flags & AVSEEK_FLAG_ANY) {
            if (api->av_seek_frame(fmt.get(), videoIndex, target,
                                   AVSEEK_FLAG_ANY | (flags & AVSEEK_FLAG_BACKWARD)) < 0)
                return false;
            ResetAfterSeek(time);
            return true;
        }
        return flags & AVSEEK_FLAG_BACKWARD ? SeekBackward(time, target) : SeekForward(time, target);
    }

    // Back on the picture at time t (or the first after it), the way the callers seek accurately.
    void ReturnTo(TMediaTime t) {
        if (!SeekTo(AVSEEK_FLAG_BACKWARD, t) && !SeekTo(AVSEEK_FLAG_ANY, t))
            return;
        while (DecodeNext() && currentTime < t) {
        }
    }

    bool StepBack() {
        if (!hasPicture || currentTime == kNoMediaTime)
            return false;
        const TMediaTime t = currentTime;
        if (!SeekTo(AVSEEK_FLAG_BACKWARD, TimeSub(t, 1)) && !SeekTo(AVSEEK_FLAG_BACKWARD, t))
            return false;
        ffmpeg::Frame before = ffmpeg::NewFrame(*api);
        if (!before)
            return false;
        TMediaTime beforeTime = kNoMediaTime;
        bool reached = false;
        while (DecodeNext()) {
            if (currentTime >= t) {
                reached = true;
                break;
            }
            api->av_frame_unref(before.get());
            api->av_frame_move_ref(before.get(), held.get());
            beforeTime = currentTime;
        }
        if (beforeTime != kNoMediaTime) {
            ffmpeg::Frame next = reached ? ffmpeg::NewFrame(*api) : nullptr;
            if (next) { // the picture reached is the one the next Decode yields
                api->av_frame_move_ref(next.get(), held.get());
                pendingFrames.push_front({std::move(next), currentTime});
            }
            Hold(before.get(), beforeTime);
        }
        return currentTime != kNoMediaTime;
    }

    // The held picture, upright, into bitmap; false when it cannot be converted (bitmap then black
    // at the upright size). An upright stream converts straight into the bitmap.
    bool Render(TFrameBitmap& bitmap) {
        const int w = held->width, h = held->height;
        bitmap.SetSize(orientation.UprightWidth(w, h), orientation.UprightHeight(w, h));
        bool ok;
        if (orientation.IsUpright()) {
            ok = scaler->Convert(*held, bitmap);
        } else {
            turned.SetSize(w, h);
            ok = scaler->Convert(*held, turned);
            if (ok)
                Reorient(turned, orientation, bitmap);
        }
        if (!ok)
            bitmap.FillBlack();
        return ok;
    }
};

TFFDecoder::TFFDecoder() : s_(std::make_unique<State>()) {}
TFFDecoder::~TFFDecoder() = default;

bool TFFDecoder::OpenMediaFile(const std::string& fileName) {
    CloseMediaFile();
    if (fileName.empty() || !s_->EnsureApi())
        return false;
    const ffmpeg::Api& api = *s_->api;
    // The name is a local file and nothing else: FFmpeg would take a prefix such as "http:" or
    // "concat:" as a protocol, and a file that names other files may only name local ones.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(fileName, ec);
    if (ec)
        return false;
    const std::string url = "file:" + path.string();
    AVDictionary* options = nullptr;
    api.av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr; // freed by FFmpeg when the open fails
    const int r = api.avformat_open_input(&opened, url.c_str(), nullptr, &options);
    api.av_dict_free(&options);
    if (r < 0)
        return false;
    s_->fmt = ffmpeg::Own(api, opened);
    if (api.avformat_find_stream_info(s_->fmt.get(), nullptr) < 0) {
        s_->Close();
        return false;
    }
    s_->OpenVideoStream();
    s_->FindOrigin();
    return true;
}

void TFFDecoder::CloseMediaFile() {
    s_->Close();
}

bool TFFDecoder::DescribeFile(TFileInfo& info) {
    info = TFileInfo{};
    if (!s_->fmt)
        return false;
    if (s_->fmt->duration != AV_NOPTS_VALUE && s_->fmt->duration >= 0)
        info.Duration = s_->api->av_rescale_q(s_->fmt->duration, AVRational{1, AV_TIME_BASE}, kMicroseconds);
    return true;
}

bool TFFDecoder::DescribeVideoStream(TVideoStreamInfo& info) {
    info = TVideoStreamInfo{};
    const AVStream* st = s_->fmt ? s_->Video() : nullptr;
    if (!st)
        return false;
    info.Width = s_->orientation.UprightWidth(st->codecpar->width, st->codecpar->height);
    info.Height = s_->orientation.UprightHeight(st->codecpar->width, st->codecpar->height);
    const AVRational rate = State::FrameRate(st);
    info.FrameRateNum = rate.num;
    info.FrameRateDen = rate.den != 0 ? rate.den : 1;
    if (st->duration != AV_NOPTS_VALUE && st->duration >= 0)
        info.Duration = s_->api->av_rescale_q(st->duration, st->time_base, kMicroseconds);
    return true;
}

std::string TFFDecoder::DemuxerName() const {
    return s_->fmt && s_->fmt->iformat && s_->fmt->iformat->name ? s_->fmt->iformat->name : "";
}

int TFFDecoder::CountOfVideoStreams() const {
    return s_->videoCount;
}
int TFFDecoder::CountOfAudioStreams() const {
    return s_->audioCount;
}

bool TFFDecoder::Seek(int flags, TMediaTime time) {
    return s_->SeekTo(flags, time);
}

bool TFFDecoder::Decode(int streamIndex) {
    if (streamIndex != kFirstVideoStream && streamIndex != s_->videoIndex)
        return false;
    return s_->DecodeNext();
}

bool TFFDecoder::JumpToNextKeyFrame(int streamIndex) {
    if (streamIndex != kFirstVideoStream && streamIndex != s_->videoIndex)
        return false;
    const TMediaTime from = s_->currentTime;
    const TMediaTime base = from == kNoMediaTime ? 0 : from;
    if (s_->SeekTo(0, TimeAdd(base, s_->frameDuration)) && s_->DecodeNext())
        return true;
    // No key frame after this one: stay on the picture shown rather than at the end of the file.
    if (from != kNoMediaTime && s_->hasPicture)
        s_->ReturnTo(from);
    return false;
}

bool TFFDecoder::JumpToPreviousKeyFrame(int streamIndex) {
    if (streamIndex != kFirstVideoStream && streamIndex != s_->videoIndex)
        return false;
    const TMediaTime t = s_->currentTime;
    const TMediaTime target = t == kNoMediaTime || t <= 0 ? 0 : t - 1;
    if (!s_->SeekTo(AVSEEK_FLAG_BACKWARD, target))
        return false;
    return s_->DecodeNext();
}

bool TFFDecoder::BackOneFrame(int streamIndex) {
    if (streamIndex != kFirstVideoStream && streamIndex != s_->videoIndex)
        return false;
    return s_->StepBack();
}

bool TFFDecoder::RenderFrameToBitmap(TFrameBitmap& bitmap) {
    if (!s_->hasPicture || !s_->api)
        return false;
    const int w = s_->held->width, h = s_->held->height;
    if (w <= 0 || h <= 0 || !TFrameBitmap::SizeFits(w, h))
        return false;
    return s_->Render(bitmap);
}

TMediaTime TFFDecoder::CurrentFrameTime() const {
    return s_->currentTime;
}
bool TFFDecoder::EndReached() const {
    return s_->endReached;
}

} // namespace clipmint
