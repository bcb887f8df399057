#pragma once
// TVideoDecoder: what the windows and the conversion ask of a video decoder. TFFDecoder is the
// FFmpeg implementation; tests of the callers put a scripted fake in its place.
#include "platform/core/FrameBitmap.h"
#include "platform/media/MediaTime.h"

#include <string>

namespace clipmint {

// Flags of TVideoDecoder::Seek (FFmpeg's values): without flags a key frame near the time,
// kSeekBackward a key frame at or before it, kSeekAny any picture.
inline constexpr int kSeekNone = 0;
inline constexpr int kSeekBackward = 1;
inline constexpr int kSeekAny = 4;

// The stream argument of Decode and the stepping operations: the first video stream.
inline constexpr int kFirstVideoStream = -1;

struct TFileInfo {
    TMediaTime Duration = kNoMediaTime; // kNoMediaTime when the file does not tell
};

struct TVideoStreamInfo {
    // The upright size: a stream whose display matrix asks for a quarter turn shows height x width.
    int Width = 0;
    int Height = 0;
    // Pictures per second as a fraction: the average rate when both parts are known, else the base
    // rate; 0/1 without a video stream.
    int FrameRateNum = 0;
    int FrameRateDen = 1;
    TMediaTime Duration = -1; // -1 when unknown
};

class TVideoDecoder {
  public:
    virtual ~TVideoDecoder() = default;
    TVideoDecoder() = default;
    TVideoDecoder(const TVideoDecoder&) = delete;
    TVideoDecoder& operator=(const TVideoDecoder&) = delete;

    // Opens the file and reads its stream information; an open file is closed first.
    virtual bool OpenMediaFile(const std::string& fileName) = 0;
    // Closes the file; the stream counts become 0 and no picture is held.
    virtual void CloseMediaFile() = 0;
    // False without a file.
    virtual bool DescribeFile(TFileInfo& info) = 0;
    // The first video stream; false (and the record's defaults) without one.
    virtual bool DescribeVideoStream(TVideoStreamInfo& info) = 0;
    // The input format's short name ("mp4" family, "image2", "mp3", ...); empty without a file.
    virtual std::string DemuxerName() const = 0;
    // Video streams (attached pictures such as cover art do not count) and audio streams.
    virtual int CountOfVideoStreams() const = 0;
    virtual int CountOfAudioStreams() const = 0;

    // Moves to a picture near time (microseconds from the stream start): the next Decode yields it.
    // True when accepted; clears EndReached and the current time.
    virtual bool Seek(int flags, TMediaTime time) = 0;
    // Decodes the next picture and holds it; CurrentFrameTime becomes its time. At the end of the
    // stream, and on any failure, the pictures still buffered are drained first; then false,
    // EndReached set and the last picture still held.
    virtual bool Decode(int streamIndex = kFirstVideoStream) = 0;
    // The key frame at or after the current time plus one frame duration.
    virtual bool JumpToNextKeyFrame(int streamIndex = kFirstVideoStream) = 0;
    // A key frame before the current picture (the first picture when there is none before it).
    virtual bool JumpToPreviousKeyFrame(int streamIndex = kFirstVideoStream) = 0;
    // The picture just before the current one; the next Decode yields the current one again.
    virtual bool BackOneFrame(int streamIndex = kFirstVideoStream) = 0;

    // The held picture upright (turned or mirrored as the stream's display matrix asks) as 32-bit
    // B,G,R,A of its own size: true. No picture held: false, the bitmap
    // untouched. The conversion fails: false, the bitmap black at the picture's size.
    virtual bool RenderFrameToBitmap(TFrameBitmap& bitmap) = 0;

    // Time of the held picture; kNoMediaTime before the first Decode and after a Seek.
    virtual TMediaTime CurrentFrameTime() const = 0;
    virtual bool EndReached() const = 0;
};

} // namespace clipmint
