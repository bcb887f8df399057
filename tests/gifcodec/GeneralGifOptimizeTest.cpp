// Optimising GIFs made by other tools must not change the animation: disposal that clears, frames
// that show nothing for a while, transparent entries of a global table, a lone spacer frame, and blocks after
// the last picture. Each fixture is played by ImageMagick (-coalesce) before and after OptimizeFrames.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "gifcodec/GifExtensions.h"
#include "tests/gifcodec/ConverterClip.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibFile.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;
using giftest::Bytes;

namespace {

constexpr uint8_t kAllOptions = foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables;

Bytes Filled(int w, int h, uint8_t v) {
    return Bytes(static_cast<size_t>(w * h), v);
}

Bytes WithRect(Bytes p, int w, int x0, int y0, int x1, int y1, uint8_t v) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            p[static_cast<size_t>(y * w + x)] = v;
    return p;
}

// Gives the frame a graphic control block; transparent < 0 for none.
void Control(TGIFSubImage& f, int delay, uint8_t disposal, int transparent = -1) {
    auto g = std::make_unique<TGIFGraphicControlExtension>(f);
    g->SetFrameDelay(static_cast<uint16_t>(delay));
    g->SetDisposalMethod(disposal);
    if (transparent >= 0) {
        g->SetTransparentFlag(true);
        g->SetTransparentIndex(static_cast<uint8_t>(transparent));
    }
    f.Extensions().AppendItem(std::move(g));
}

void Loop(TGIFSubImage& f) {
    f.Extensions().AppendItem(std::make_unique<TGIFAppExtNSLoop>(f));
}

// The fixtures: 40 x 30 screens, local tables of 4 colours (ColorNo) unless said otherwise.
constexpr int W = 40, H = 30;

void ClearingFrameWithTransparentBorder(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 0), 4), 10, dpKeep);
    // Clears the whole screen after it, though only its middle is opaque.
    Control(giftest::AddRawFrame(im, W, H, WithRect(Filled(W, H, 3), W, 10, 10, 20, 20, 1), 4), 10,
            dpRestoreBackground, 3);
    Control(giftest::AddRawFrame(im, 4, 4, Filled(4, 4, 2), 4, 30, 2), 10, dpKeep);
}

void TransparentFrameThatClears(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, W, H, WithRect(Filled(W, H, 0), W, 5, 5, 15, 15, 1), 4), 10, dpKeep);
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 3), 4), 5, dpRestoreBackground, 3);
    Control(giftest::AddRawFrame(im, 1, 1, Filled(1, 1, 2), 4, 39, 29), 5, dpKeep);
}

void EmptyFrameAfterRestoringFrame(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 0), 4), 10, dpKeep);
    Control(giftest::AddRawFrame(im, 8, 6, Filled(8, 6, 1), 4, 3, 3), 5, dpRestorePrevious);
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 3), 4), 7, dpKeep, 3);
    Control(giftest::AddRawFrame(im, 2, 2, Filled(2, 2, 2), 4, 30, 20), 6, dpKeep);
}

void EmptyFrameAfterClearingFrame(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 0), 4), 10, dpKeep);
    Control(giftest::AddRawFrame(im, 8, 6, Filled(8, 6, 1), 4, 3, 3), 5, dpRestoreBackground);
    Control(giftest::AddRawFrame(im, 10, 10, Filled(10, 10, 3), 4), 9, dpKeep, 3);
    Control(giftest::AddRawFrame(im, 2, 2, Filled(2, 2, 2), 4, 30, 20), 6, dpKeep);
}

// Frame 2 covers frame 1 and restores, when it goes, the screen as frame 1's disposal left it: the
// area frame 1 cleared (or gave back), never frame 1's picture.
void CoveredClearingFrameThenRestoringFrame(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 0), 4), 10, dpKeep);
    Control(giftest::AddRawFrame(im, 10, 10, Filled(10, 10, 1), 4, 5, 5), 10, dpRestoreBackground);
    Control(giftest::AddRawFrame(im, 20, 20, Filled(20, 20, 2), 4), 10, dpRestorePrevious);
    Control(giftest::AddRawFrame(im, 2, 2, Filled(2, 2, 3), 4, 30, 20), 10, dpKeep);
}

void CoveredRestoringFrameThenRestoringFrame(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 0), 4), 10, dpKeep);
    Control(giftest::AddRawFrame(im, 10, 10, Filled(10, 10, 1), 4, 5, 5), 10, dpRestorePrevious);
    Control(giftest::AddRawFrame(im, 20, 20, Filled(20, 20, 2), 4), 10, dpRestorePrevious);
    Control(giftest::AddRawFrame(im, 2, 2, Filled(2, 2, 3), 4, 30, 20), 10, dpKeep);
}

void BlankLeadIn(TGIFImage& im) {
    TGIFSubImage& lead = giftest::AddRawFrame(im, W, H, Filled(W, H, 1), 2);
    Loop(lead);
    Control(lead, 20, dpKeep, 1);
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 0), 2), 10, dpKeep);
    Control(giftest::AddRawFrame(im, W, H, WithRect(Filled(W, H, 0), W, 0, 0, 5, 5, 1), 2), 10, dpKeep);
}

// Frames on the global table: frame 1 is transparent through entry 3, frame 2 shows entry 3 as a
// colour where it changed and repeats frame 1's visible pixels elsewhere.
void GlobalTransparentEntryShownAsColour(TGIFImage& im) {
    for (int i = 0; i < 4; ++i)
        im.GlobalColorMap().AppendColor(giftest::ColorNo(i));
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 0), 0), 10, dpKeep);
    const Bytes one = WithRect(Filled(W, H, 3), W, 0, 0, 4, H, 1);
    Control(giftest::AddRawFrame(im, W, H, one, 0), 10, dpKeep, 3);
    Control(giftest::AddRawFrame(
                im, W, H, WithRect(WithRect(Filled(W, H, 0), W, 0, 0, 4, H, 1), W, 10, 10, 30, 20, 3), 0),
            10, dpKeep);
}

void LoneTransparentSpacer(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, 1, 1, Filled(1, 1, 1), 2), 0, dpKeep, 1);
}

void LoneTransparentSpacerWithDelay(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, 3, 2, Filled(3, 2, 1), 2), 8, dpRestoreBackground, 1);
}

// A frame without a picture, as a reader keeps blocks after the last image.
TGIFSubImage& AddFrameWithoutPicture(TGIFImage& im) {
    return im.FrameAt(im.AddFrame(std::make_unique<TGIFSubImage>(&im)));
}

void LoneTransparentSpacerThenAComment(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, 1, 1, Filled(1, 1, 1), 2), 0, dpKeep, 1);
    TGIFSubImage& trailing = AddFrameWithoutPicture(im);
    auto comment = std::make_unique<TGIFCommentExtension>(trailing);
    comment->CommentLines = {"made here"};
    trailing.Extensions().AppendItem(std::move(comment));
}

void TransparentFramesThenAControlBlock(TGIFImage& im) {
    Control(giftest::AddRawFrame(im, W, H, Filled(W, H, 1), 2), 0, dpKeep, 1);
    Control(giftest::AddRawFrame(im, 5, 5, Filled(5, 5, 1), 2), 0, dpKeep, 1);
    Control(AddFrameWithoutPicture(im), 4, dpKeep, 0);
}

} // namespace

TEST(OptimizeGeneralGifs, ComposedTimelineStaysTheSame) {
    struct Case {
        const char* name;
        std::function<void(TGIFImage&)> build;
    };
    const Case cases[] = {
        {"clearing frame with a transparent border", ClearingFrameWithTransparentBorder},
        {"transparent frame that clears", TransparentFrameThatClears},
        {"empty frame after a restoring frame", EmptyFrameAfterRestoringFrame},
        {"empty frame after a clearing frame", EmptyFrameAfterClearingFrame},
        {"covered clearing frame, then a restoring frame", CoveredClearingFrameThenRestoringFrame},
        {"covered restoring frame, then a restoring frame", CoveredRestoringFrameThenRestoringFrame},
        {"blank lead-in with the loop block", BlankLeadIn},
        {"global transparent entry shown as a colour", GlobalTransparentEntryShownAsColour},
        {"lone transparent spacer", LoneTransparentSpacer},
        {"lone transparent spacer with a delay", LoneTransparentSpacerWithDelay},
        {"lone transparent spacer, then a comment", LoneTransparentSpacerThenAComment},
        {"transparent frames, then a control block", TransparentFramesThenAControlBlock},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage image;
        c.build(image);
        const int w = image.Width(), h = image.Height();
        const std::string before = dir.file("before.gif"), after = dir.file("after.gif");
        image.SaveToFile(before);
        image.OptimizeFrames(kAllOptions, plTrueColor);
        EXPECT_EQ(giftest::GifErrorOf([&] { image.SaveToFile(after); }), "");

        giftest::ExpectSamePlay(giftest::CoalescedTimeline(before, w, h),
                                giftest::CoalescedTimeline(after, w, h));
        const std::string bytes = testsupport::ReadFile(after);
        EXPECT_EQ(giflibtest::SlurpWithGiflib(Bytes(bytes.begin(), bytes.end())).error, "");
    }
}
