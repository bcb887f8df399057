// An image plays the same before and after it is saved and read back: the painter shows the same
// pictures for the same times. Frames without an image are the case: one with a zero side in the
// middle of a file, blocks after the last image.
#include <QImage>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gifcodec/GifImage.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/qt/GifQtTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;
using giftest::Bytes;

namespace {

struct Played {
    std::vector<int> delays; // in the painter's units, of each painted frame
    std::vector<QImage> pictures;
};

// Plays the image once, synchronously and without real waits, keeping each painted frame's delay
// and the picture after it.
Played Play(TGIFImage& image) {
    auto canvas = std::make_shared<QImage>(image.Width(), image.Height(), QImage::Format_ARGB32);
    canvas->fill(Qt::transparent);
    Played out;
    image.PlaybackSpeed = 1000000;
    image.AfterFrameHandler = [&](TGIFPainter& p) {
        out.delays.push_back(FrameDelayUnits(image.FrameAt(p.ActiveFrame()), false));
        out.pictures.push_back(canvas->copy());
    };
    if (const auto painter =
            StartPainter(image, canvas, dfAnimate, {0, 0, image.Width(), image.Height()}).lock()) {
        painter->StartPlayback();
        EXPECT_TRUE(gifqttest::ServeUntil([&] { return DrawingStateOf(image).Painters.empty(); }));
    }
    image.AfterFrameHandler = nullptr;
    return out;
}

void Load(TGIFImage& image, const Bytes& file) {
    auto stream = giftest::StreamOf(file);
    image.LoadFromStream(*stream);
}

// The graphic control block of a frame with the delay, then a 4 x 3 image in colour `shade`.
Bytes Frame(int delay, uint8_t shade) {
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 4, 3, Bytes(12, 0), 0);
    f.LocalColorMap().AppendColor(RGBColor(shade, 0, 0));
    f.LocalColorMap().AppendColor(RGBColor(0, shade, 0));
    auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
    gce->SetFrameDelay(static_cast<uint16_t>(delay));
    f.Extensions().AppendItem(std::move(gce));
    return giftest::Saved(f);
}

// A graphic control block with the delay and an image of 0 x 0 pixels (its data hold only a clear
// and the end code).
Bytes ZeroSideFrame(int delay) {
    return {0x21, 0xF9, 4,    0, static_cast<uint8_t>(delay), 0, 0, 0, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            2,    1,    0x2C, 0};
}

// Times at which ffmpeg shows each frame of the file, in hundredths of a second.
std::string FfprobeTimes(const Bytes& file) {
    testsupport::TempDir dir;
    const std::string path = dir.file("played.gif");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return testsupport::Run("ffprobe -v error -show_entries frame=pts -of csv=p=0 '" + path + "' 2>&1")
        .output;
}

} // namespace

TEST(SavedPlayback, FramesWithoutAnImagePlayTheSameAfterASave) {
    // Delays 20, 50 on a frame with a zero side, 30; and a 4-frame animation whose file ends with a
    // graphic control block of delay 100 and no image after it. A frame without an image shows
    // nothing and takes no time, before a save and after it; ffmpeg plays the saved file so as well.
    const Bytes header = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, 0, 0, 0};
    auto join = [&](std::initializer_list<Bytes> parts) {
        Bytes b = header;
        for (const Bytes& p : parts)
            b.insert(b.end(), p.begin(), p.end());
        b.push_back(0x3B);
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        std::vector<int> delays;  // of the painted frames
        const char* ffprobeTimes; // of the saved file
    };
    const Case cases[] = {
        {"zero side", join({Frame(20, 100), ZeroSideFrame(50), Frame(30, 200)}), {20, 30}, "0\n20\n"},
        {"blocks at the end",
         join({Frame(4, 50), Frame(4, 100), Frame(4, 150), Frame(4, 200), {0x21, 0xF9, 4, 4, 100, 0, 0, 0}}),
         {4, 4, 4, 4},
         "0\n4\n8\n12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage image;
        Load(image, c.file);
        const Played before = Play(image);
        EXPECT_EQ(before.delays, c.delays);
        for (const bool optimised : {false, true}) {
            SCOPED_TRACE(optimised ? "optimised" : "as loaded");
            TGIFImage copy;
            Load(copy, c.file);
            if (optimised)
                copy.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables, 0);
            const Bytes saved = giftest::Saved(copy);
            TGIFImage back;
            Load(back, saved);
            const Played after = Play(back);
            EXPECT_EQ(after.delays, before.delays);
            ASSERT_EQ(after.pictures.size(), before.pictures.size());
            for (size_t i = 0; i < before.pictures.size(); ++i)
                EXPECT_TRUE(after.pictures[i] == before.pictures[i]) << "picture " << i;
            EXPECT_EQ(FfprobeTimes(saved), c.ffprobeTimes);
        }
    }
}
