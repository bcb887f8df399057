/*
 * Replays a scripted list of pictures through the decoder interface. The public fields set what
 * the next open finds, and `pictures` is also read on every later call. The cursor state is shared
 * by all methods. `next_` is the index `Decode` takes next, `held_` is the index last decoded (-1
 * for none), `time_` is that picture's time, and `end_` is set once `Decode` runs past the end.
 * `Seek` only moves `next_` and clears `time_`, so a picture is held again only after `Decode`.
 * The key-frame jumps are a `Seek` followed by a `Decode`.
 */
#pragma once
// A scripted stand-in for the video decoder: a list of pictures (time, key flag, size, colour) that
// it steps through the way TFFDecoder does, without FFmpeg. For tests of the windows and the
// conversion loop; link clipmint_media for the interface.
#include "platform/media/VideoDecoder.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace testsupport {

class FakeVideoDecoder : public clipmint::TVideoDecoder {
  public:
    struct Picture {
        clipmint::TMediaTime time;
        bool key;
        int width;
        int height;
        uint32_t bgra; // every pixel: blue in the low byte
    };

    // Evenly spaced pictures: count of them, frameDuration apart, a key every keyInterval.
    static std::vector<Picture> Even(int count, clipmint::TMediaTime frameDuration, int keyInterval,
                                     int width, int height) {
        // Picture i sits at i * frameDuration and is a key when i % keyInterval == 0. Its colour
        // is opaque with i in the low byte, so indices above 255 carry into the next byte. For
        // example, Even(10, 40000, 5, …) gives keys at indices 0 and 5 (times 0 and 200000).
        std::vector<Picture> p;
        for (int i = 0; i < count; ++i)
            p.push_back({i * frameDuration, i % keyInterval == 0, width, height, 0xff000000u | uint32_t(i)});
        return p;
    }

    // What the next OpenMediaFile finds.
    std::vector<Picture> pictures;
    std::string demuxer = "mov,mp4,m4a,3gp,3g2,mj2";
    int videoStreams = 1;
    int audioStreams = 0;
    clipmint::TMediaTime duration = 0;
    int rateNum = 25, rateDen = 1;
    bool openFails = false;
    bool renderFails = false;
    bool renderThrows = false;       // copying the picture out runs out of memory, every time
    std::vector<std::string> opened; // file names asked for

    bool OpenMediaFile(const std::string& fileName) override {
        CloseMediaFile();
        opened.push_back(fileName);
        open_ = !openFails;
        return open_;
    }
    void CloseMediaFile() override {
        open_ = false;
        next_ = 0;
        held_ = -1;
        time_ = clipmint::kNoMediaTime;
        end_ = false;
    }
    bool DescribeFile(clipmint::TFileInfo& info) override {
        info = {};
        if (open_)
            info.Duration = duration;
        return open_;
    }
    bool DescribeVideoStream(clipmint::TVideoStreamInfo& info) override {
        info = {};
        if (!open_ || videoStreams == 0)
            return false;
        // The reported size comes from the first picture only, whatever sizes the later ones have.
        info.Width = pictures.empty() ? 0 : pictures[0].width;
        info.Height = pictures.empty() ? 0 : pictures[0].height;
        info.FrameRateNum = rateNum;
        info.FrameRateDen = rateDen;
        info.Duration = duration;
        return true;
    }
    std::string DemuxerName() const override { return open_ ? demuxer : ""; }
    int CountOfVideoStreams() const override { return open_ ? videoStreams : 0; }
    int CountOfAudioStreams() const override { return open_ ? audioStreams : 0; }

    // Three modes pick the index. kSeekAny picks the last picture at or before time, else the
    // first picture. kSeekBackward picks the last key at or before time, else the first key. Any
    // other flags pick the first key at or after time, and fail when there is none. With the Even
    // example and time 150000, these give index 3, index 0 and index 5.
    bool Seek(int flags, clipmint::TMediaTime time) override {
        if (!open_ || pictures.empty())
            return false;
        int at = -1;
        if (flags & clipmint::kSeekAny) {
            for (int i = 0; i < Count(); ++i)
                if (pictures[i].time <= time)
                    at = i;
            if (at < 0)
                at = 0;
        } else if (flags & clipmint::kSeekBackward) {
            for (int i = 0; i < Count(); ++i)
                if (pictures[i].key && pictures[i].time <= time)
                    at = i;
            if (at < 0)
                at = FirstKeyFrom(0);
        } else {
            // The loop walks downward, so the last assignment is the lowest qualifying index.
            for (int i = Count() - 1; i >= 0; --i)
                if (pictures[i].key && pictures[i].time >= time)
                    at = i;
        }
        if (at < 0)
            return false;
        next_ = at;
        time_ = clipmint::kNoMediaTime;
        end_ = false;
        return true;
    }
    bool Decode(int = clipmint::kFirstVideoStream) override {
        // Once `end_` is set it stays set, so only `Seek`, `BackOneFrame` or a reopen lets
        // decoding resume.
        if (!open_ || end_ || next_ >= Count()) {
            end_ = true;
            return false;
        }
        held_ = next_++;
        time_ = pictures[held_].time;
        return true;
    }
    bool JumpToNextKeyFrame(int = clipmint::kFirstVideoStream) override {
        // The search starts one frame past the current time, so a key at the current time is not
        // found again. At 25/1 from time 0, it searches from 40000 and lands on index 5 in the
        // Even example.
        const clipmint::TMediaTime from = time_ == clipmint::kNoMediaTime ? 0 : time_;
        return Seek(clipmint::kSeekNone, from + FrameDuration()) && Decode();
    }
    bool JumpToPreviousKeyFrame(int = clipmint::kFirstVideoStream) override {
        const clipmint::TMediaTime t = time_;
        // Searching from t - 1 leaves out a key at exactly t. With nothing decoded or t <= 0, it
        // goes to the first key.
        return Seek(clipmint::kSeekBackward, t == clipmint::kNoMediaTime || t <= 0 ? 0 : t - 1) && Decode();
    }
    bool BackOneFrame(int = clipmint::kFirstVideoStream) override {
        if (held_ < 0 || time_ == clipmint::kNoMediaTime)
            return false;
        // At index 0 the picture stays where it is, yet the call still succeeds.
        if (held_ > 0)
            --held_;
        next_ = held_ + 1;
        time_ = pictures[held_].time;
        end_ = false;
        return true;
    }
    bool RenderFrameToBitmap(clipmint::TFrameBitmap& bitmap) override {
        if (renderThrows)
            throw std::bad_alloc();
        if (held_ < 0)
            return false;
        const Picture& p = pictures[held_];
        bitmap.SetSize(p.width, p.height);
        auto* px = reinterpret_cast<uint8_t*>(bitmap.Bits());
        // Each pixel gets the four bytes of bgra, low byte first. When renderFails is set, the
        // size is still applied but the bytes are zeroed.
        for (int64_t i = 0; i < int64_t(p.width) * p.height; ++i)
            for (int b = 0; b < 4; ++b)
                px[i * 4 + b] = renderFails ? 0 : uint8_t(p.bgra >> (8 * b));
        return !renderFails;
    }
    clipmint::TMediaTime CurrentFrameTime() const override { return time_; }
    bool EndReached() const override { return end_; }

    int HeldIndex() const { return held_; }

  private:
    int Count() const { return int(pictures.size()); }
    int FirstKeyFrom(int i) const {
        for (; i < Count(); ++i)
            if (pictures[i].key)
                return i;
        return -1;
    }
    // 1000000 * rateDen / rateNum: 25/1 gives 40000, and a non-positive numerator also falls back
    // to 40000.
    clipmint::TMediaTime FrameDuration() const { return rateNum > 0 ? 1000000LL * rateDen / rateNum : 40000; }

    bool open_ = false;
    int next_ = 0;
    int held_ = -1;
    clipmint::TMediaTime time_ = clipmint::kNoMediaTime;
    bool end_ = false;
};

} // namespace testsupport
