#pragma once
// TFFDecoder: the video decoder on the FFmpeg libraries loaded at run time. Synchronous; one file at a
// time; pictures come out as 32-bit B,G,R,A.
#include "platform/media/VideoDecoder.h"

#include <memory>

namespace clipmint {

// Bounds that keep a damaged or hostile file from stalling the caller.
// Video packets in a row that may go into the decoder without a picture coming out; beyond it the
// stream counts as ended.
inline constexpr int kMaxPacketsWithoutPicture = 1000;
// Video packets read after a seek while looking for a key frame; beyond it decoding starts where
// the seek landed.
inline constexpr int kMaxKeyFrameScanPackets = 3000;

class TFFDecoder final : public TVideoDecoder {
  public:
    TFFDecoder();
    ~TFFDecoder() override;

    bool OpenMediaFile(const std::string& fileName) override;
    void CloseMediaFile() override;
    bool DescribeFile(TFileInfo& info) override;
    bool DescribeVideoStream(TVideoStreamInfo& info) override;
    std::string DemuxerName() const override;
    int CountOfVideoStreams() const override;
    int CountOfAudioStreams() const override;

    bool Seek(int flags, TMediaTime time) override;
    bool Decode(int streamIndex = kFirstVideoStream) override;
    bool JumpToNextKeyFrame(int streamIndex = kFirstVideoStream) override;
    bool JumpToPreviousKeyFrame(int streamIndex = kFirstVideoStream) override;
    bool BackOneFrame(int streamIndex = kFirstVideoStream) override;
    bool RenderFrameToBitmap(TFrameBitmap& bitmap) override;

    TMediaTime CurrentFrameTime() const override;
    bool EndReached() const override;

  private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace clipmint
