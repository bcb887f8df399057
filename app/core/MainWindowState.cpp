/*
 * Puts the state back to its start-up values, or drops what belonged to the closed video while
 * keeping its size, flags and watermark position.
 */
#include "app/core/MainWindowState.h"

namespace clipmint {

void TMainWindowState::Reset() {
    TrackBarSync = SuppressChange = Busy = CancelRequested = false;
    VideoWidth = VideoHeight = -1;
    FrameDurationMs = -1.0;
    ClipStart = kClipStartUnset;
    ClipEnd = kClipEndUnset;
    WMPosX = WMPosY = 0;
}

void TMainWindowState::ForgetVideo() {
    Duration = 0;
    CurrentPts = 0;
    ClipStart = kClipStartUnset;
    ClipEnd = kClipEndUnset;
    LastTrackPosition = 0;
}

} // namespace clipmint
