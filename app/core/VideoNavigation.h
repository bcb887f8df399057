#pragma once
// Moving the decoder to another picture: the accurate and the fast seek, the step back to the previous
// key frame, and the track-bar arithmetic between positions and media times. No window involved.
#include <cstdint>
#include <functional>

#include "platform/media/VideoDecoder.h"

namespace clipmint {

// Progress of an accurate seek that decodes forward to its target: Start once with the estimated
// number of pictures to decode (0 when less than a second is left), then Step once per picture.
struct TSeekProgress {
    std::function<void(int64_t total)> Start;
    std::function<void()> Step;
};

// Lands on the first picture at or after target: a seek without flags, else BACKWARD, else ANY, each
// followed by one decoded picture that must have a time at or before target; then decodes forward.
// False when no try succeeds or the stream ends before target. progress may be null.
bool AccurateSeek(TVideoDecoder& decoder, TMediaTime target, double frameDurationMs,
                  const TSeekProgress* progress);

// A key frame near target and one decoded picture: to time 0 BACKWARD then ANY, to any other time a
// seek without flags, then BACKWARD, then ANY.
bool FastSeek(TVideoDecoder& decoder, TMediaTime target);

// Moves to a key frame before the picture held. True when a picture before it is held and should be
// shown; false when nothing is to be shown (on the first picture, without a time, or on failure).
bool SeekPreviousKeyFrame(TVideoDecoder& decoder);

// The pictures an accurate seek from `from` to `target` is expected to decode: whole seconds of the
// distance times the frame rate, rounded halves to even.
int64_t SeekProgressTotal(TMediaTime target, TMediaTime from, double frameDurationMs);

// How long the track bar's thumb must stand still before the picture at its place is decoded exactly,
// in milliseconds: longer than the interval between two repeats of a held key (keyRepeatsPerSecond, 0
// when unknown), so that a held key shows key frames while it repeats and leaves one exact seek where
// it stops (and one after its first step, as the repeats start only after the keyboard's longer
// delay); short enough that a click shows its exact picture without a noticeable wait.
int TrackSettleMs(int keyRepeatsPerSecond);

// The track-bar position of a time: max * time div duration, kept within 0..max; 0 when duration or
// max is not positive. Exact for every duration (no overflow).
int32_t TrackPositionOfTime(TMediaTime time, TMediaTime duration, int32_t max);
// The media time of a track-bar position: position * duration div max; 0 when max is not positive.
TMediaTime TimeOfTrackPosition(int32_t position, int32_t max, TMediaTime duration);

} // namespace clipmint
