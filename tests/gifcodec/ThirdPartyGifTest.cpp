// GIFs made by other tools at test time (ffmpeg, gifsicle -O3, ImageMagick's layer optimisations,
// interlacing, 1-byte sub-blocks): each loads with giflib's pixels, and loaded, optimised and saved it
// reads back in giflib and plays as the original does (ImageMagick -coalesce).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gifcodec/GifImage.h"
#include "tests/gifcodec/ConverterClip.h"
#include "tests/gifcodec/GiflibFile.h"
#include "tests/gifcodec/LoadsLikeGiflib.h"
#include "tests/gifcodec/OneByteSubBlocks.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;
using giftest::Bytes;

namespace {

Bytes FileBytes(const std::string& path) {
    const std::string s = testsupport::ReadFile(path);
    return Bytes(s.begin(), s.end());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The corpus, made in dir; an empty list when a tool failed.
std::vector<std::string> MakeCorpus(const testsupport::TempDir& dir) {
    const std::string src = dir.file("source.gif");
    // Four pictures over a gradient with a different palette each, a comment and a loop block.
    const std::string make =
        "convert -delay 10 -size 40x30 gradient:red-blue "
        "\\( +clone -fill green -draw 'circle 10,10 10,4' \\) "
        "\\( -clone 0 -fill yellow -draw 'rectangle 20,5 35,20' \\) "
        "\\( -clone 0 -fill green -draw 'circle 25,18 25,10' -fill white -draw 'point 3,3' \\) "
        "-set comment 'made for the test' -loop 0 '" +
        src + "'";
    const std::vector<std::pair<std::string, std::string>> tools = {
        {"ffmpeg.gif", "ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 0.6 "},
        {"gifsicle-O3.gif", "gifsicle -O3 '" + src + "' -o "},
        {"im-optimize.gif", "convert '" + src + "' -coalesce -layers Optimize "},
        {"im-optimizeplus.gif", "convert '" + src + "' -coalesce -layers OptimizePlus "},
        {"im-optimizetransparency.gif", "convert '" + src + "' -coalesce -layers OptimizeTransparency "},
        {"interlaced.gif", "convert '" + src + "' -interlace GIF "},
    };
    if (testsupport::Run(make).exitCode != 0)
        return {};
    std::vector<std::string> files;
    for (const auto& [name, command] : tools) {
        if (testsupport::Run(command + "'" + dir.file(name) + "' 2>/dev/null").exitCode != 0)
            return {};
        files.push_back(dir.file(name));
    }
    WriteBytes(dir.file("one-byte-blocks.gif"),
               giftest::WithOneByteSubBlocks(FileBytes(dir.file("im-optimizeplus.gif"))));
    files.push_back(dir.file("one-byte-blocks.gif"));
    return files;
}

} // namespace

TEST(ThirdPartyGifs, LoadLikeGiflibAndPlayTheSameWhenOptimised) {
    testsupport::TempDir dir;
    const std::vector<std::string> corpus = MakeCorpus(dir);
    ASSERT_FALSE(corpus.empty()) << "a tool failed to make the corpus";
    for (const std::string& path : corpus) {
        SCOPED_TRACE(path);
        const Bytes original = FileBytes(path);
        giftest::ExpectSameAsGiflib(original, path);

        TGIFImage image;
        auto in = giftest::StreamOf(original);
        image.LoadFromStream(*in);
        const int w = image.Width(), h = image.Height();
        image.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables,
                             plTrueColor);
        const std::string saved = dir.file("saved.gif");
        image.SaveToFile(saved);
        EXPECT_EQ(giflibtest::SlurpWithGiflib(FileBytes(saved)).error, "");

        giftest::ExpectSamePlay(giftest::CoalescedTimeline(path, w, h),
                                giftest::CoalescedTimeline(saved, w, h));
    }
}
