/*
 * Tests TGIFImage::OptimizeFrames and the helper functions behind it. Most tests build an image
 * with giftest::BuildLikeConverter from small synthetic index pictures, run the optimiser with the
 * converter's options, and then check frame counts, delays, bounds, transparency, colour tables
 * and extension blocks. ProgressRecorder hooks the image's OnProgress so the tests can check the
 * reports the optimiser sends. The ClipmintFiles tests save the results and read them back,
 * through giflib or through a coalesced timeline. There they check the file layout, that the
 * optimised file plays shot for shot like the plain one, and that it is no larger.
 */
#include <gtest/gtest.h>

#include "gifcodec/FrameOptimizer.h"
#include "tests/gifcodec/ConverterClip.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibFile.h"

using namespace clipmint;
using giftest::Bytes;
using giftest::Clip;

namespace {

// The option set shared by every test that mimics the converter, so those tests all run the same
// optimisation path.
constexpr uint8_t kConverterOptions = foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables;

// A picture of w x h with a few colours: vertical bands.
Bytes Bands(int w, int h, int colors, int shift = 0) {
    Bytes p(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(((x + shift) / 3) % colors);
    return p;
}

// Every index 0..255 once at least.
Bytes AllColors(int w, int h) {
    Bytes p(static_cast<size_t>(w * h));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>(i * 7 % 256);
    return p;
}

// Copy of the picture with the pixel at (x, y) in a row-major layout of width w set to v.
Bytes With(Bytes p, int w, int x, int y, uint8_t v) {
    p[static_cast<size_t>(y * w + x)] = v;
    return p;
}

// The picture with two pixels exchanged: the same colours, still all of them.
Bytes Swapped(Bytes p, int w, int x1, int y1, int x2, int y2) {
    std::swap(p[static_cast<size_t>(y1 * w + x1)], p[static_cast<size_t>(y2 * w + x2)]);
    return p;
}

// Copy of the picture with the size x size square whose top-left corner is (x0, y0) filled with v.
Bytes WithBlock(Bytes p, int w, int x0, int y0, int size, uint8_t v) {
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x)
            p[static_cast<size_t>(y * w + x)] = v;
    return p;
}

// Returns -1 when the frame has no graphic control block, so a missing block is told apart from a
// zero delay.
int Delay(TGIFSubImage& f) {
    return f.GraphicControl() ? f.GraphicControl()->FrameDelay() : -1;
}

// Keeps every (stage, percent) pair in the order it arrives; the handler also expects each report
// to carry the text "Optimizing...". The lambda captures this, so the recorder must outlive the
// image's use of the handler.
struct ProgressRecorder {
    std::vector<std::pair<TProgressStage, int>> reports;
    void Attach(TGIFImage& image) {
        image.OnProgress = [this](const void* sender, TProgressStage s, uint8_t p, bool,
                                  const std::string& text) {
            EXPECT_EQ(text, "Optimizing...");
            (void)sender;
            reports.emplace_back(s, p);
        };
    }
};

} // namespace

// An image with no frames must produce no progress report at all, not even a start or an end.
TEST(OptimizeFrames, EmptyImageReportsNothing) {
    TGIFImage image;
    ProgressRecorder rec;
    rec.Attach(image);
    image.OptimizeFrames(kConverterOptions, 0);
    EXPECT_TRUE(rec.reports.empty());
}

TEST(OptimizeFrames, IdenticalFramesCollapseToOneFrameWithoutBlocks) {
    const Bytes a = Bands(8, 6, 4);
    auto image = giftest::BuildLikeConverter({8, 6, {a, a}, {10, 20}, true});
    ProgressRecorder rec;
    rec.Attach(*image);
    image->OptimizeFrames(kConverterOptions, 0);
    ASSERT_EQ(image->FrameCount(), 1);
    TGIFSubImage& f = image->FrameAt(0);
    EXPECT_EQ(f.Extensions().ItemCount(), 0); // no loop block, no graphic control for a single frame
    EXPECT_EQ(f.LocalColorMap().Count(), 3);  // the colours the bands use
    EXPECT_TRUE(f.LocalColorMap().Sorted());
    // Clearing OnProgress before saving keeps anything the save step reports out of the recorder
    // and out of its text check.
    image->OnProgress = nullptr;
    EXPECT_EQ(giftest::Saved(*image)[4], '9'); // the sorted table needs 89a
    for (const auto& [stage, percent] : rec.reports)
        EXPECT_LE(percent, 100);
    // The reports must open with psStarting at 0 and close with psEnding at 100.
    EXPECT_EQ(rec.reports.front(), std::make_pair(TProgressStage::psStarting, 0));
    EXPECT_EQ(rec.reports.back(), std::make_pair(TProgressStage::psEnding, 100));
}

// Frames a, a, a, b, b with delays 10, 20, 5, 1000 (set below), 65000: the two dropped copies of a
// add 20 + 5 to frame 0, giving 35. The dropped second b adds 65000 to 1000, giving 66000, which
// must be capped at 65535, the largest 16-bit delay.
TEST(OptimizeFrames, DeletedFramesPassTheirDelayOn) {
    const Bytes a = Bands(8, 6, 4), b = Bands(8, 6, 4, 1);
    auto image = giftest::BuildLikeConverter({8, 6, {a, a, a, b, b}, {10, 20, 5, 30, 65000}, true});
    image->FrameAt(3).GraphicControl()->SetFrameDelay(1000);
    image->OptimizeFrames(kConverterOptions, 0);
    ASSERT_EQ(image->FrameCount(), 2);
    EXPECT_EQ(Delay(image->FrameAt(0)), 35);
    EXPECT_EQ(Delay(image->FrameAt(1)), 65535); // 1000 + 65000, capped
}

// With frame 0's graphic control removed, the delay of the dropped duplicate frame 1 still has to
// reach frame 0, so the test expects 20 rather than -1.
TEST(OptimizeFrames, DelayGoesToAPreviousFrameWithoutGraphicControl) {
    const Bytes a = Bands(8, 6, 4);
    auto image = giftest::BuildLikeConverter({8, 6, {a, a, Bands(8, 6, 4, 2)}, {0, 20, 5}, true});
    image->FrameAt(0).Extensions().DeleteItem(image->FrameAt(0).GraphicControl());
    image->OptimizeFrames(kConverterOptions, 0);
    ASSERT_EQ(image->FrameCount(), 2);
    EXPECT_EQ(Delay(image->FrameAt(0)), 20);
}

// Only the pixel at (7, 5) changes to index 4, so frame 1 is expected to shrink to the 1 x 1
// rectangle with left 7, top 5, right 8, bottom 6.
TEST(OptimizeFrames, OnePixelChangeCropsToThatPixel) {
    const Bytes a = Bands(10, 8, 5);
    auto image = giftest::BuildLikeConverter({10, 8, {a, With(a, 10, 7, 5, 4)}, {10, 10}, true});
    image->OptimizeFrames(kConverterOptions, 0);
    ASSERT_EQ(image->FrameCount(), 2);
    TGIFSubImage& f = image->FrameAt(1);
    EXPECT_EQ(f.FrameBounds(), (TRect{7, 5, 8, 6}));
    EXPECT_TRUE(f.HasTransparency());
    EXPECT_FALSE(f.LocalColorMap().Sorted()); // the transparent entry was appended after sorting
    // The single pixel left must still show the colour that source index 4 had.
    EXPECT_EQ(f.LocalColorMap().ColorAt(f.PixelAt(0, 0)), RGBColor(4, 4 * 37, 251));
    // Frame 0 is never masked or cut.
    EXPECT_EQ(image->FrameAt(0).FrameBounds(), (TRect{0, 0, 10, 8}));
    EXPECT_FALSE(image->FrameAt(0).HasTransparency());
    EXPECT_EQ(image->FrameAt(0).Extensions().ItemCount(), 2); // loop and delay
}

// Swapping two pixels of an all-256-colour picture keeps every index in use, so there is no free
// table entry for a transparent colour: frame 1 must stay full size, opaque and with 256 entries.
TEST(OptimizeFrames, FullPaletteFrameStaysWhole) {
    const Bytes a = AllColors(16, 16);
    auto image = giftest::BuildLikeConverter({16, 16, {a, Swapped(a, 16, 3, 3, 4, 3)}, {10, 10}, true});
    image->OptimizeFrames(kConverterOptions, 0);
    ASSERT_EQ(image->FrameCount(), 2);
    EXPECT_EQ(image->FrameAt(1).FrameBounds(), (TRect{0, 0, 16, 16}));
    EXPECT_FALSE(image->FrameAt(1).HasTransparency());
    EXPECT_EQ(image->FrameAt(1).LocalColorMap().Count(), 256);
}

// foReducePalette with plGiven on its own is expected to fail, while the same call with
// foDropRedundant added must raise no error.
TEST(OptimizeFrames, ReducePaletteIsOnlyValidated) {
    auto image = giftest::BuildLikeConverter({4, 4, {Bands(4, 4, 2)}, {10}, true});
    EXPECT_EQ(giftest::GifErrorOf([&] { image->OptimizeFrames(foReducePalette, plGiven); }),
              "Invalid reduction method");
    EXPECT_EQ(giftest::GifErrorOf([&] { image->OptimizeFrames(foReducePalette | foDropRedundant, plGiven); }),
              "");
}

// The added frame has no pixels and is expected to be removed. The frame that survives must be the
// same object as before, and as the only frame left it must carry no extension block.
TEST(OptimizeFrames, EmptyLastFrameGoesFirstThenFrameZeroIsAlone) {
    auto image = giftest::BuildLikeConverter({4, 4, {Bands(4, 4, 2)}, {10}, true});
    image->AddFrame(std::make_unique<TGIFSubImage>(image.get()));
    TGIFSubImage& f0 = image->FrameAt(0);
    image->OptimizeFrames(foDropRedundant, 0);
    ASSERT_EQ(image->FrameCount(), 1);
    EXPECT_EQ(&image->FrameAt(0), &f0);
    EXPECT_EQ(f0.Extensions().ItemCount(), 0);
}

// a is 4 x 4 of index 0, b is 4 x 4 of index 1, c is 2 x 2 of index 1, and all three restore the
// background.
TEST(OptimizeFrames, UnusedTransparencyAndInvisibleDisposalAreDropped) {
    TGIFImage image;
    TGIFSubImage& a = giftest::AddRawFrame(image, 4, 4, Bytes(16, 0), 3);
    TGIFSubImage& b = giftest::AddRawFrame(image, 4, 4, Bytes(16, 1), 3);
    TGIFSubImage& c = giftest::AddRawFrame(image, 2, 2, Bytes(4, 1), 3);
    for (TGIFSubImage* f : {&a, &b, &c}) {
        auto g = std::make_unique<TGIFGraphicControlExtension>(*f);
        g->SetFrameDelay(5);
        g->SetDisposalMethod(dpRestoreBackground);
        f->Extensions().AppendItem(std::move(g));
    }
    a.GraphicControl()->SetTransparentFlag(true);
    // a's transparent index is expected to be dropped because no pixel of a uses index 2.
    a.GraphicControl()->SetTransparentIndex(2); // no pixel uses it
    image.OptimizeFrames(foDropRedundant, 0);
    EXPECT_FALSE(a.HasTransparency());
    EXPECT_EQ(a.GraphicControl()->DisposalMethod(), dpUnspecified);       // b covers all of a
    EXPECT_EQ(b.GraphicControl()->DisposalMethod(), dpRestoreBackground); // c covers only part of b
}

// Frame a is index 1 everywhere with index 1 transparent and no delay, so it shows nothing and is
// dropped. The two frames after it differ from each other and both stay.
TEST(OptimizeFrames, LoopBlockMovesWhenTheFirstFrameGoes) {
    TGIFImage image;
    TGIFSubImage& a = giftest::AddRawFrame(image, 3, 3, Bytes(9, 1), 2);
    a.Extensions().AppendItem(std::make_unique<TGIFAppExtNSLoop>(a));
    auto g = std::make_unique<TGIFGraphicControlExtension>(a);
    g->SetTransparentFlag(true);
    g->SetTransparentIndex(1); // transparent everywhere, shown for no time
    a.Extensions().AppendItem(std::move(g));
    giftest::AddRawFrame(image, 3, 3, Bytes(9, 0), 2);
    giftest::AddRawFrame(image, 3, 3, Bytes(9, 1), 2);
    image.OptimizeFrames(foCropTransparent | foDropRedundant, 0);
    ASSERT_EQ(image.FrameCount(), 2);
    TGIFSubImage& first = image.FrameAt(0);
    ASSERT_EQ(first.Extensions().ItemCount(), 1);
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(&first.Extensions().ExtensionAt(0));
    ASSERT_NE(loop, nullptr);
    // The loop block must have moved to the new first frame and now name that frame as its owner.
    EXPECT_EQ(&loop->OwnerFrame(), &first);
}

// The 5 x 4 frame sits at screen (10, 20) and is index 2 except for 0 at (1, 1) and 1 at (3, 1).
TEST(FrameOptimizerHelpers, CropMaskAndRoom) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(
        image, 5, 4, {2, 2, 2, 2, 2, 2, 0, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 3, 10, 20);
    EXPECT_TRUE(HasRoomForTransparent(f));
    auto g = std::make_unique<TGIFGraphicControlExtension>(f);
    g->SetTransparentFlag(true);
    g->SetTransparentIndex(2);
    f.Extensions().AppendItem(std::move(g));
    // With index 2 transparent, the opaque pixels span x 1..3 of row 1, so the frame is expected
    // to become 3 x 1 at screen (11, 21), with pixels 0, 2, 1.
    CropToOpaque(f);
    EXPECT_EQ(f.FrameBounds(), (TRect{11, 21, 14, 22}));
    EXPECT_EQ(Bytes(f.FramePixels(), f.FramePixels() + f.PixelBytes()), (Bytes{0, 2, 1}));
    EXPECT_TRUE(ContainsIndex(f.FramePixels(), 1, 3));
    // A length of 0 searches no pixels, so even an index that is present is not found.
    EXPECT_FALSE(ContainsIndex(f.FramePixels(), 1, 0));

    // A table that already holds 256 entries has no room. A frame with no local table has none
    // either until the global table gains an entry.
    TGIFSubImage& full = giftest::AddRawFrame(image, 1, 1, {0}, 256);
    EXPECT_FALSE(HasRoomForTransparent(full));
    TGIFSubImage& none = giftest::AddRawFrame(image, 1, 1, {0}, 0);
    EXPECT_FALSE(HasRoomForTransparent(none));
    image.GlobalColorMap().AppendColor(clWhite);
    EXPECT_TRUE(HasRoomForTransparent(none));
    // A black entry appended to the global table.
    EXPECT_EQ(ChooseTransparentIndex(none, TSharedTransparency(&image, &none)), 1);
}

// prev is 4 x 3 at screen (2, 1) and all index 1. f is 5 x 4 at the origin and all index 1, except
// screen (3, 2), which is 2.
TEST(FrameOptimizerHelpers, MaskComparesTheSameScreenPositions) {
    TGIFImage image;
    TGIFSubImage& prev = giftest::AddRawFrame(image, 4, 3, Bytes(12, 1), 3, 2, 1);
    Bytes pixels(20, 1);
    pixels[2 * 5 + 3] = 2; // screen (3, 2) changed
    TGIFSubImage& f = giftest::AddRawFrame(image, 5, 4, pixels, 3);
    // Each pixel of f is compared with the prev pixel at the same screen position, so f's (3, 2)
    // is matched against prev's (1, 1).
    MaskUnchangedFrom(f, &prev, TSharedTransparency(&image, &f));
    ASSERT_TRUE(f.HasTransparency());
    const int t = f.GraphicControl()->TransparentIndex();
    // The first index after the three colours 0..2 is expected to become the transparent one.
    EXPECT_EQ(t, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // Only pixels inside prev's rectangle can be masked; unchanged pixels outside it must
            // keep index 1.
            const bool shared = x >= 2 && y >= 1;
            const int expected = (x == 3 && y == 2) ? 2 : shared ? t : 1;
            EXPECT_EQ(f.PixelAt(x, y), expected) << x << "," << y;
        }
}

// ---- what Clipmint's files look like, and that they play like the unoptimised ones ----

namespace {

// Six frames of a six-colour band background, each with a 3 x 3 block of index 200 at row 5,
// starting at x = 2 and moving 3 pixels right every frame, each shown for 4.
Clip MovingObjectClip(bool loop) {
    const int w = 24, h = 16;
    Clip c{w, h, {}, {}, loop};
    const Bytes bg = Bands(w, h, 6);
    for (int i = 0; i < 6; ++i) {
        c.frames.push_back(WithBlock(bg, w, 2 + 3 * i, 5, 3, 200));
        c.delays.push_back(4);
    }
    return c;
}

} // namespace

TEST(ClipmintFiles, LayoutAfterOptimisation) {
    for (bool loop : {true, false}) {
        auto image = giftest::BuildLikeConverter(MovingObjectClip(loop));
        image->OptimizeFrames(kConverterOptions, 0);
        const giflibtest::SlurpedFile g = giflibtest::SlurpWithGiflib(giftest::Saved(*image));
        ASSERT_EQ(g.error, "");
        EXPECT_EQ(g.version, "89a");
        EXPECT_FALSE(g.hasGlobalMap);
        EXPECT_EQ(g.screenWidth, 24);
        EXPECT_EQ(g.screenHeight, 16);
        // A loop count of 0 is expected with a loop block and -1 without one.
        EXPECT_EQ(g.loopCount, loop ? 0 : -1);
        ASSERT_EQ(g.frames.size(), 6u);
        EXPECT_EQ(g.frames[0].width, 24);
        EXPECT_EQ(g.frames[0].height, 16);
        EXPECT_EQ(g.frames[0].transparent, -1);
        for (size_t i = 1; i < g.frames.size(); ++i) {
            EXPECT_EQ(g.frames[i].width, 6) << i; // the block moved by 3: old and new place
            EXPECT_EQ(g.frames[i].height, 3) << i;
            EXPECT_GE(g.frames[i].transparent, 0);
            EXPECT_EQ(g.frames[i].delay, 4);
        }
    }
    // No extension and no sorted table: GIF87a.
    auto plain = giftest::BuildLikeConverter({4, 4, {Bands(4, 4, 2)}, {0}, true});
    // Deleting from the last index down keeps the indices of the items not yet deleted from
    // shifting.
    for (int i = plain->FrameAt(0).Extensions().ItemCount() - 1; i >= 0; --i)
        plain->FrameAt(0).Extensions().DeleteItem(i);
    EXPECT_EQ(giflibtest::SlurpWithGiflib(giftest::Saved(*plain)).version, "87a");
}

// Each clip is built twice, once saved plain and once optimised. Both files are coalesced into
// timelines of full screens and their durations, and these must match in total time, shot count,
// each duration and each picture. The optimised file must also be no larger than the plain one.
TEST(ClipmintFiles, OptimisedPlaysLikeUnoptimised) {
    const int w = 24, h = 16;
    const Bytes a = Bands(w, h, 6), b = Bands(w, h, 5, 7), full = AllColors(w, h);
    std::vector<std::pair<std::string, Clip>> clips;
    clips.emplace_back("still stretches", Clip{w, h, {a, a, a, b, b, a}, {10, 10, 10, 20, 5, 7}, true});
    clips.emplace_back("moving object", MovingObjectClip(true));
    clips.emplace_back("scene cut",
                       Clip{w, h, {a, With(a, w, 1, 1, 5), b, With(b, w, 20, 10, 0)}, {6, 6, 6, 6}, true});
    clips.emplace_back("full palette",
                       Clip{w,
                            h,
                            {full, Swapped(full, w, 3, 3, 9, 9), WithBlock(full, w, 5, 5, 4, 17), full},
                            {5, 5, 5, 5},
                            false});
    clips.emplace_back(
        "one-pixel changes",
        Clip{w, h, {a, With(a, w, 0, 0, 5), With(a, w, 0, 0, 5), With(a, w, 23, 15, 4)}, {3, 9, 2, 8}, true});
    clips.emplace_back("identical first frames", Clip{w, h, {a, a, a, b}, {10, 10, 10, 10}, false});
    // Both file names are reused for every clip, so each save overwrites the files of the previous
    // clip.
    testsupport::TempDir dir;
    for (const auto& [name, clip] : clips) {
        auto plain = giftest::BuildLikeConverter(clip);
        plain->SaveToFile(dir.file("plain.gif"));
        auto optimised = giftest::BuildLikeConverter(clip);
        optimised->OptimizeFrames(kConverterOptions, 0);
        optimised->SaveToFile(dir.file("opt.gif"));
        const giftest::Timeline p = giftest::CoalescedTimeline(dir.file("plain.gif"), w, h);
        const giftest::Timeline o = giftest::CoalescedTimeline(dir.file("opt.gif"), w, h);
        ASSERT_EQ(p.error, "") << name;
        ASSERT_EQ(o.error, "") << name;
        EXPECT_EQ(o.Total(), p.Total()) << name;
        ASSERT_EQ(o.shots.size(), p.shots.size()) << name;
        for (size_t i = 0; i < p.shots.size(); ++i) {
            EXPECT_EQ(o.shots[i].second, p.shots[i].second) << name << " shot " << i;
            EXPECT_TRUE(o.shots[i].first == p.shots[i].first) << name << " shot " << i << " differs";
        }
        EXPECT_LE(std::filesystem::file_size(dir.file("opt.gif")),
                  std::filesystem::file_size(dir.file("plain.gif")))
            << name;
    }
}
