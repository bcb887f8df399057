#pragma once
// TMainWindowState: what the main window knows besides its controls (the open video's facts, the
// clip marks, the watermark position, the frame-count limit of the save question and the busy and
// suppress flags) with the rules on them. The shared window holds one of its own and lets its program
// read and change it only through named operations; tests drive it without widgets.
#include <cstdint>

#include "app/core/ClipMarks.h"
#include "app/core/Conversion.h"
#include "platform/media/MediaTime.h"

namespace clipmint {

struct TMainWindowState {
    TMediaTime Duration = 0;
    TMediaTime CurrentPts = 0;
    TMediaTime ClipStart = kClipStartUnset;
    TMediaTime ClipEnd = kClipEndUnset;
    int32_t LastTrackPosition = 0;
    int32_t VideoWidth = 0;
    int32_t VideoHeight = 0;
    double FrameDurationMs = 0;
    int32_t MaxFrameCountAsk = 0;
    int32_t WMPosX = 0;
    int32_t WMPosY = 0;
    bool TrackBarSync = false;
    bool SuppressChange = false;
    bool Busy = false;
    bool CancelRequested = false;

    // The state at start-up: no video (size and frame duration -1), no marks, no watermark offset.
    void Reset();
    // What closing the video forgets: its duration, the time shown, the marks, the track position.
    void ForgetVideo();
    // Both marks are set (the first mark set sets both).
    bool IsClipMarked() const { return ClipMarked(ClipStart, ClipEnd); }
    // Sets the start (end) mark at the time shown; returns whether the other mark moved with it.
    bool MarkStart() { return SetClipStart(ClipStart, ClipEnd, CurrentPts); }
    bool MarkEnd() { return SetClipEnd(ClipStart, ClipEnd, CurrentPts); }
    // The marked clip as the conversion takes it.
    TClipInfo Clip() const { return {ClipStart, ClipEnd, FrameDurationMs}; }
};

} // namespace clipmint
