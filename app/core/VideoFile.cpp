/*
 * Decides whether a file just opened can be converted: ClassifyOpenedFile tests the demuxer name,
 * then the stream counts and duration, then the video size and frame rate through UsableVideoSize
 * and FrameDurationOfRate, returning the first kind that fails. VideoFileFilterText builds the
 * open dialog's filter.
 */
#include "app/core/VideoFile.h"

#include "platform/core/Text.h"

#include "app/core/GifOptionRules.h"
#include "platform/core/FrameBitmap.h"

namespace clipmint {

double FrameDurationOfRate(int32_t num, int32_t den) {
    if (num <= 0 || den <= 0)
        return 0;
    const double rate = static_cast<double>(num) / den;
    // A rate of 0.005 (num 1, den 200) is refused here, though both parts are positive.
    if (rate < kMinFrameRate || rate > kMaxFrameRate)
        return 0;
    // Computed as den/num rather than 1000/rate; for 30000/1001 this gives about 33.37 ms.
    return static_cast<double>(den) / num * 1000.0;
}

bool UsableVideoSize(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxGifSide && height <= kMaxGifSide &&
           TFrameBitmap::SizeFits(width, height);
}

int32_t ClassifyOpenedFile(TVideoDecoder& d) {
    const std::string demuxer = d.DemuxerName();
    if (demuxer == "image2")
        return kFileStillPicture;
    if (demuxer == "mp3")
        return kFileSoundOnly;
    if (d.CountOfVideoStreams() <= 0)
        return d.CountOfAudioStreams() > 0 ? kFileSoundOnly : kFileUnreadable;
    TFileInfo file;
    if (!d.DescribeFile(file) || file.Duration == kNoMediaTime)
        return kFileUnknownDuration;
    TVideoStreamInfo video;
    if (!d.DescribeVideoStream(video) || !UsableVideoSize(video.Width, video.Height) ||
        FrameDurationOfRate(video.FrameRateNum, video.FrameRateDen) <= 0)
        return kFileUnusableVideo;
    return kFileVideo;
}

std::string VideoFileFilterText() {
    static const char* const kExtensions[] = {"3GP",  "ASF", "AVI", "AVM",  "AVS",  "DAT", "FLV", "M4V",
                                              "MKV",  "MOV", "MP4", "MPEG", "MPG",  "NSV", "OGM", "RM",
                                              "RMVB", "TP",  "TS",  "VOB",  "WEBM", "WMV"};
    std::string patterns;
    for (const char* e : kExtensions) {
        // "MP4" adds "*.MP4;*.mp4;", so the pattern list ends in a semicolon before the next bar.
        patterns += std::string("*.") + e + ";*." + LowerCaseAscii(e) + ";";
    }
    return "Video files|" + patterns + "|All Files|*.*";
}

} // namespace clipmint
