#include "app/core/VideoNavigation.h"

#include <algorithm>
#include <limits>

#include "platform/core/Numeric.h"

namespace clipmint {

namespace {

// Products of a track position and a media time need more than 64 bits.
__extension__ typedef __int128 TWide;

bool HasTime(TMediaTime t) {
    return t != kNoMediaTime;
}

// A picture is held whose time is known and lies before t.
bool HeldBefore(const TVideoDecoder& d, TMediaTime t) {
    const TMediaTime now = d.CurrentFrameTime();
    return HasTime(now) && now < t;
}

// One try of the accurate seek: the seek, one picture, and that picture at or before the target.
bool SeekTry(TVideoDecoder& d, int flags, TMediaTime target) {
    if (!d.Seek(flags, target) || !d.Decode())
        return false;
    const TMediaTime now = d.CurrentFrameTime();
    return HasTime(now) && now <= target;
}

} // namespace

int TrackSettleMs(int keyRepeatsPerSecond) {
    // 150 ms is more than three repeats at the usual 25 to 30 a second and hardly seen after a click; a
    // slower repeat waits one and a half of its intervals, at most 600 ms.
    constexpr int kShortest = 150;
    constexpr int kLongest = 600;
    if (keyRepeatsPerSecond <= 0)
        return kShortest;
    return std::clamp(1500 / keyRepeatsPerSecond, kShortest, kLongest);
}

int64_t SeekProgressTotal(TMediaTime target, TMediaTime from, double frameDurationMs) {
    const TMediaTime seconds = TimeSub(target, from) / kMicrosecondsPerSecond;
    return Round(static_cast<double>(seconds) / frameDurationMs * 1000.0);
}

bool AccurateSeek(TVideoDecoder& d, TMediaTime target, double frameDurationMs,
                  const TSeekProgress* progress) {
    if (!SeekTry(d, kSeekNone, target) && !SeekTry(d, kSeekBackward, target) && !SeekTry(d, kSeekAny, target))
        return false;
    if (d.CurrentFrameTime() == target)
        return true;
    if (progress && progress->Start)
        progress->Start(SeekProgressTotal(target, d.CurrentFrameTime(), frameDurationMs));
    while (!HasTime(d.CurrentFrameTime()) || d.CurrentFrameTime() < target) {
        if (!d.Decode())
            return false;
        if (progress && progress->Step)
            progress->Step();
    }
    return true;
}

bool FastSeek(TVideoDecoder& d, TMediaTime target) {
    const bool sought =
        target == 0 ? d.Seek(kSeekBackward, target) || d.Seek(kSeekAny, target)
                    : d.Seek(kSeekNone, target) || d.Seek(kSeekBackward, target) || d.Seek(kSeekAny, target);
    return sought && d.Decode();
}

bool SeekPreviousKeyFrame(TVideoDecoder& d) {
    const TMediaTime t = d.CurrentFrameTime();
    if (!HasTime(t) || t <= 0)
        return false;
    if (!d.Seek(kSeekBackward, t))
        return d.JumpToPreviousKeyFrame();
    if (!d.Decode())
        return false;
    if (HeldBefore(d, t))
        return true;
    // The seek landed on the same picture or later: one second before the picture now held.
    const TMediaTime now = d.CurrentFrameTime();
    if (!d.Seek(kSeekBackward, TimeSub(HasTime(now) ? now : t, kMicrosecondsPerSecond)) || !d.Decode())
        return false;
    if (HeldBefore(d, t))
        return true;
    return d.JumpToPreviousKeyFrame();
}

int32_t TrackPositionOfTime(TMediaTime time, TMediaTime duration, int32_t max) {
    if (duration <= 0 || max <= 0)
        return 0;
    const TWide p = static_cast<TWide>(max) * time / duration;
    return static_cast<int32_t>(std::clamp<TWide>(p, 0, max));
}

TMediaTime TimeOfTrackPosition(int32_t position, int32_t max, TMediaTime duration) {
    if (max <= 0)
        return 0;
    const TWide t = static_cast<TWide>(position) * duration / max;
    return static_cast<TMediaTime>(std::clamp<TWide>(t, std::numeric_limits<TMediaTime>::min() + 1,
                                                     std::numeric_limits<TMediaTime>::max()));
}

} // namespace clipmint
