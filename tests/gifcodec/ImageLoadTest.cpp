#include <gtest/gtest.h>

#include "tests/gifcodec/ConverterClip.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibFile.h"
#include "tests/gifcodec/LoadsLikeGiflib.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;
using giftest::Bytes;

TEST(GifImageLoad, ReadsBackWhatItWrote) {
    giftest::Clip clip{12, 9, {}, {3, 4, 5}, true};
    for (int i = 0; i < 3; ++i) {
        Bytes p(12 * 9);
        for (size_t k = 0; k < p.size(); ++k)
            p[k] = static_cast<uint8_t>((k * (i + 3)) % 40);
        clip.frames.push_back(p);
    }
    auto image = giftest::BuildLikeConverter(clip);
    image->OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables, 0);
    const Bytes file = giftest::Saved(*image);
    TGIFImage back;
    std::vector<std::string> progress;
    back.OnProgress = [&](const void*, TProgressStage, uint8_t p, bool, const std::string& text) {
        progress.push_back(text + std::to_string(p));
    };
    auto ms = giftest::StreamOf(file);
    back.LoadFromStream(*ms);
    EXPECT_EQ(ms->Position(), static_cast<int64_t>(file.size()));
    EXPECT_EQ(progress.front(), "Loading...0");
    EXPECT_EQ(progress.back(), "Loading...100");
    back.OnProgress = nullptr;
    // Written again it plays the same (the sort bit of a table read back is not kept, as in the
    // original, so the bytes may differ there).
    const giflibtest::SlurpedFile first = giflibtest::SlurpWithGiflib(file),
                                  again = giflibtest::SlurpWithGiflib(giftest::Saved(back));
    ASSERT_EQ(again.frames.size(), first.frames.size());
    for (size_t i = 0; i < first.frames.size(); ++i) {
        EXPECT_EQ(again.frames[i].rgb, first.frames[i].rgb);
        EXPECT_EQ(again.frames[i].delay, first.frames[i].delay);
        EXPECT_EQ(again.frames[i].left, first.frames[i].left);
    }
    EXPECT_EQ(again.loopCount, 0);
    giftest::ExpectSameAsGiflib(file, "ours");
}

TEST(GifImageLoad, ReadsFilesOfOtherEncoders) {
    testsupport::TempDir dir;
    const std::string a = dir.file("a.gif"), b = dir.file("b.gif");
    ASSERT_EQ(testsupport::Run(
                  "convert -size 61x37 gradient:yellow-navy -swirl 120 -colors 50 -interlace GIF '" + a + "'")
                  .exitCode,
              0);
    ASSERT_EQ(testsupport::Run("convert -delay 7 -size 30x20 gradient:red-blue -size 30x20 xc:none -fill "
                               "green -draw 'circle 15,10 15,3' "
                               "-loop 2 '" +
                               b + "'")
                  .exitCode,
              0);
    for (const std::string& path : {a, b}) {
        const std::string data = testsupport::ReadFile(path);
        giftest::ExpectSameAsGiflib(Bytes(data.begin(), data.end()), path);
    }
}

TEST(GifImageLoad, SignatureOffsetsMissingTrailerAndFailures) {
    auto image = giftest::BuildLikeConverter({4, 3, {Bytes(12, 1)}, {5}, true});
    Bytes file = giftest::Saved(*image);
    {
        Bytes prefixed = {1, 2, 3, 4};
        prefixed.insert(prefixed.end(), file.begin(), file.end());
        prefixed.pop_back(); // no trailer: accepted silently
        TGIFImage back;
        giftest::WarningLog log;
        log.Attach(back);
        auto ms = giftest::StreamOf(prefixed);
        back.LoadFromStream(*ms);
        EXPECT_EQ(back.FrameCount(), 1);
        EXPECT_TRUE(log.texts.empty());
    }
    {
        // Cut inside the image descriptor. (Data cut inside the image data only warns.)
        Bytes cut(file.begin(), file.begin() + 13 + 19 + 8 + 5);
        cut.insert(cut.begin(), {9, 9}); // the reader starts at position 2
        TGIFImage back;
        auto ms = giftest::StreamOf(cut);
        ms->SetPosition(2);
        EXPECT_EQ(giftest::GifErrorOf([&] { back.LoadFromStream(*ms); }), "Premature end of data");
        EXPECT_EQ(ms->Position(), 2);
        auto bad =
            giftest::StreamOf({'G', 'I', 'X', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(giftest::GifErrorOf([&] { back.LoadFromStream(*bad); }), "Invalid GIF signature");
        EXPECT_EQ(bad->Position(), 0);
    }
    {
        // A frame with a zero side holds no pixels, with a warning; its data are passed over, and
        // what follows them is read as usual.
        for (const size_t side : {5, 7}) {
            Bytes zero = file;
            const size_t desc = 13 + 19 + 8; // header, loop block, graphic control
            ASSERT_EQ(zero[desc], 0x2C);
            zero[desc + side] = zero[desc + side + 1] = 0;
            zero.pop_back();
            zero.insert(zero.end(), {0x21, 0xFE, 1, 'x', 0, 0x3B}); // a comment, then the trailer
            TGIFImage back;
            giftest::WarningLog log;
            log.Attach(back);
            auto ms = giftest::StreamOf(zero);
            back.LoadFromStream(*ms);
            ASSERT_EQ(back.FrameCount(), 2);
            EXPECT_TRUE(back.FrameAt(0).IsEmpty());
            EXPECT_EQ(back.FrameAt(0).PixelBytes(), 0);
            EXPECT_EQ(back.FrameAt(0).FrameBounds().Width(), 0);
            EXPECT_EQ(back.FrameAt(1).Extensions().ItemCount(), 1);
            EXPECT_EQ(log.texts, (std::vector<std::string>{"Image exceeds Logical Screen size"}));
            EXPECT_EQ(ms->Position(), static_cast<int64_t>(zero.size()));
        }
    }
}

TEST(GifImageLoad, OnlyAnImageSeparatorStartsAnImage) {
    // A graphic control block claiming 5 bytes swallows the introducer of the comment behind it; the
    // comment's label is then no image descriptor, and nothing is read as one.
    const Bytes file = {'G', 'I', 'F', '8',  '9',  'a', 1, 0, 1, 0, 0x80, 0,    0, 0,   0, 0,
                        255, 255, 255, 0x21, 0xF9, 5,   0, 3, 0, 0, 0x21, 0xFE, 1, 'a', 0, 0x3B};
    TGIFImage image;
    giftest::WarningLog log;
    log.Attach(image);
    auto ms = giftest::StreamOf(file);
    image.LoadFromStream(*ms);
    ASSERT_EQ(image.FrameCount(), 1);
    EXPECT_TRUE(image.FrameAt(0).IsEmpty());
    EXPECT_EQ(image.FrameAt(0).Extensions().ItemCount(), 1);
    EXPECT_EQ(log.texts, (std::vector<std::string>{"Invalid extension introducer", "Unknown GIF block type",
                                                   "Invalid Image trailer"}));
}

TEST(GifImageLoad, FramesWithoutAnImageAreWrittenWithoutOneOrTheirTiming) {
    // A frame without an image shows nothing and takes no time. Written, it leaves no frame behind and
    // its graphic control block does not pass to the next frame: giflib and ImageMagick read only the
    // other frames, each with its own delay, disposal and transparency, as loaded or optimised. The
    // empty frame is one with a zero side in the middle (as it loads), or the blocks after the last
    // image of a file: `21 F9 04 04 64 00 00 00` before the trailer.
    struct Control {
        int delay, disposal, transparent;
    };
    const Control controls[] = {{7, 1, -1}, {40, 2, -1}, {9, 3, 1}, {5, 1, -1}};
    auto build = [&](TGIFImage& image, bool emptyInTheMiddle) {
        for (int i = 0; i < 4; ++i) {
            const bool empty = emptyInTheMiddle && i == 1;
            TGIFSubImage& frame =
                empty ? giftest::AddRawFrame(image, 0, 0, {}, 2)
                      : giftest::AddRawFrame(image, 4, 3, Bytes(12, static_cast<uint8_t>(i)), 4);
            auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
            gce->SetFrameDelay(static_cast<uint16_t>(controls[i].delay));
            gce->SetDisposalMethod(static_cast<uint8_t>(controls[i].disposal));
            frame.Extensions().AppendItem(std::move(gce));
            if (controls[i].transparent >= 0) {
                frame.GraphicControl()->SetTransparentIndex(static_cast<uint8_t>(controls[i].transparent));
                frame.GraphicControl()->SetTransparentFlag(true);
            }
        }
    };
    TGIFImage middle, last;
    build(middle, true);
    build(last, false);
    Bytes trailing = giftest::Saved(last);
    trailing.insert(trailing.end() - 1, {0x21, 0xF9, 4, 4, 0x64, 0, 0, 0});
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> shown; // the controls of the frames that show
    };
    const Case cases[] = {{"zero side in the middle", giftest::Saved(middle), {0, 2, 3}},
                          {"blocks after the last image", trailing, {0, 1, 2, 3}}};
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        for (const bool optimised : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (optimised ? ", optimised" : ", as loaded"));
            TGIFImage image;
            auto in = giftest::StreamOf(c.file);
            image.LoadFromStream(*in);
            if (optimised)
                image.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables, 0);
            const Bytes file = giftest::Saved(image);
            const giflibtest::SlurpedFile g = giflibtest::SlurpWithGiflib(file);
            ASSERT_EQ(g.error, "");
            ASSERT_EQ(g.frames.size(), c.shown.size());
            std::string delays;
            for (size_t k = 0; k < c.shown.size(); ++k) {
                const Control& want = controls[c.shown[k]];
                EXPECT_EQ(g.frames[k].delay, want.delay) << k;
                if (!optimised) { // the optimisation may drop a disposal or transparency no pixel needs
                    EXPECT_EQ(g.frames[k].disposal, want.disposal) << k;
                    EXPECT_EQ(g.frames[k].transparent, want.transparent) << k;
                }
                delays += std::to_string(want.delay) + ";";
            }
            const std::string path = dir.file("written.gif");
            image.SaveToFile(path);
            EXPECT_EQ(testsupport::Run("identify -format '%T;' '" + path + "' 2>&1").output, delays);

            // Read back and written again, it stays so.
            TGIFImage back;
            auto ms = giftest::StreamOf(file);
            back.LoadFromStream(*ms);
            const giflibtest::SlurpedFile again = giflibtest::SlurpWithGiflib(giftest::Saved(back));
            ASSERT_EQ(again.frames.size(), g.frames.size());
            for (size_t k = 0; k < g.frames.size(); ++k) {
                EXPECT_EQ(again.frames[k].delay, g.frames[k].delay) << k;
                EXPECT_EQ(again.frames[k].rgb, g.frames[k].rgb) << k;
            }
        }
    }
}
