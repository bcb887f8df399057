#pragma once
// Sorting out a file the user opens: whether it is a video the converter can work with.
#include <cstdint>
#include <string>

#include "platform/media/VideoDecoder.h"

namespace clipmint {

// What an opened file is. Only kFileVideo is loaded; every other kind is refused with one message.
inline constexpr int32_t kFileVideo = 1;            // a usable video stream and a known duration
inline constexpr int32_t kFileStillPicture = 0;     // a still picture or picture sequence ("image2")
inline constexpr int32_t kFileSoundOnly = 2;        // an mp3 file, or sound without a video stream
inline constexpr int32_t kFileUnreadable = -1;      // cannot be opened, or neither video nor sound
inline constexpr int32_t kFileUnknownDuration = -2; // a video stream but no known duration
inline constexpr int32_t kFileUnusableVideo = -3;   // a video whose picture size or frame rate is unusable

// Frame rates the converter takes from a stream, in pictures per second; outside them the frame
// duration would be meaningless (a rate of 0 would make it infinite).
inline constexpr double kMinFrameRate = 0.01;
inline constexpr double kMaxFrameRate = 1000.0;

// Classifies the file the decoder has just opened: the demuxer name first ("image2", then "mp3"),
// then the stream counts and the duration, then the video stream's size and frame rate.
int32_t ClassifyOpenedFile(TVideoDecoder& decoder);

// Milliseconds per picture of a stream's frame rate; 0 when the rate is not usable.
double FrameDurationOfRate(int32_t num, int32_t den);

// The open dialog's filter ("Video files|*.3GP;*.3gp;...|All Files|*.*"): every extension in upper
// and lower case, because some desktops' dialogs match patterns with regard to case.
std::string VideoFileFilterText();

// A picture size the converter can hold as a frame and describe in a GIF.
bool UsableVideoSize(int32_t width, int32_t height);

} // namespace clipmint
