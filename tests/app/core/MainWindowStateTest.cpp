// The main window's state without any widget: start-up, the marks at the time shown, closing a video.
#include <gtest/gtest.h>

#include "app/core/MainWindowState.h"

using namespace clipmint;

TEST(MainWindowState, StartsWithoutVideoOrClip) {
    TMainWindowState s;
    // Both flags are set first, so the test shows that Reset clears values left over from a run,
    // not only those from construction.
    s.Busy = s.SuppressChange = true;
    s.WMPosX = 7;
    s.Reset();
    EXPECT_FALSE(s.Busy);
    EXPECT_FALSE(s.SuppressChange);
    EXPECT_EQ(s.VideoWidth, -1);
    EXPECT_EQ(s.FrameDurationMs, -1.0);
    EXPECT_EQ(s.WMPosX, 0);
    EXPECT_FALSE(s.IsClipMarked());
}

TEST(MainWindowState, MarksFollowTheTimeShownAndCloseForgetsThem) {
    TMainWindowState s;
    s.Reset();
    s.FrameDurationMs = 40;
    s.CurrentPts = 2000000;
    EXPECT_TRUE(s.MarkEnd()) << "the first mark sets both";
    EXPECT_TRUE(s.IsClipMarked());
    s.CurrentPts = 1000000;
    // The clip below starts at 1000000, so this start mark took effect even though MarkStart
    // returns false here.
    EXPECT_FALSE(s.MarkStart());
    const TClipInfo clip = s.Clip();
    EXPECT_EQ(clip.ClipStart, 1000000);
    EXPECT_EQ(clip.ClipEnd, 2000000);
    EXPECT_EQ(clip.FrameDurationMs, 40);
    s.Duration = 5000000;
    s.LastTrackPosition = 12;
    // Duration, CurrentPts and LastTrackPosition are made nonzero first, so each reset done by
    // ForgetVideo can be seen.
    s.ForgetVideo();
    EXPECT_FALSE(s.IsClipMarked());
    EXPECT_EQ(s.Duration, 0);
    EXPECT_EQ(s.CurrentPts, 0);
    EXPECT_EQ(s.LastTrackPosition, 0);
}
