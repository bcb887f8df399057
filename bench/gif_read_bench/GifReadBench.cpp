// Reads the same GIF files with our reader (TGIFImage::LoadFromStream / LoadFromFile) and with giflib's
// DGifSlurp, from memory and from a file: a large single frame, a long animation, and a file whose
// image data and comment come in 1-byte sub-blocks. Prints the median times; the last line is
// "gif_read_vs_giflib: R", our total time divided by giflib's (target R <= 1.0).
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "gifcodec/GifExtensions.h"
#include "gifcodec/GifImage.h"
#include "tests/gifcodec/OneByteSubBlocks.h"
#include "tests/support/BenchTiming.h"

using namespace clipmint;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds 256 entries whose three colour components all follow from the index, with the seed
// shifting the first and third; sums wrap to a byte, so with seed 7 entry 10 is 57, 245, 209, and
// the fourth component is always 0.
TPalette Palette(int seed) {
    TPalette pal;
    for (int i = 0; i < 256; ++i)
        pal.push_back({static_cast<uint8_t>(i * 5 + seed), static_cast<uint8_t>(255 - i),
                       static_cast<uint8_t>((i * 97 + seed) & 0xFF), 0});
    return pal;
}

// A photo-like picture: smooth bands with some texture, in 256 colours.
TBitmap Picture(int w, int h, int shift) {
    TBitmap b(w, h, TPixelFormat::pf8bit);
    b.SetPalette(Palette(shift));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const unsigned n = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
            // Each index steps by one every 5 columns and every 4 rows, plus 0 to 3 from bits 13
            // and 14 of a per-pixel hash, wrapping at 256; the same shift also seeds the palette.
            row[x] = static_cast<uint8_t>((x + shift) / 5 + y / 4 + ((n >> 13) % 4));
        }
    }
    return b;
}

// Serialises the whole image to a memory stream and returns its bytes, the form every case is
// timed from.
Bytes Save(TGIFImage& image) {
    TMemoryStream ms;
    image.SaveToStream(ms);
    return ms.Bytes();
}

Bytes LargeFrame() {
    TGIFImage image;
    image.AddFrame(Picture(1920, 1080, 0));
    return Save(image);
}

// 300 frames of 320 x 240, optimised as the converter does.
Bytes LongAnimation() {
    TGIFImage image;
    for (int i = 0; i < 300; ++i) {
        // The picture's shift grows by 7 every 30 frames, so frames 0 to 29 share one background,
        // 30 to 59 the next, and so on.
        TGIFSubImage& f = image.FrameAt(image.AddFrame(Picture(320, 240, (i / 30) * 7)));
        // A moving block on the still picture.
        const int ox = (i * 3) % 280, oy = (i * 2) % 200;
        // The 40 x 40 block stays inside the frame: the largest ox is 279 and the largest oy 198,
        // so it ends by column 318 and row 237.
        for (int y = oy; y < oy + 40; ++y)
            for (int x = ox; x < ox + 40; ++x)
                f.FrameRow(y)[x] = static_cast<uint8_t>(x * y);
        // Only the first frame carries the loop extension; every frame gets a graphic control
        // extension with a delay of 4.
        if (i == 0)
            f.Extensions().AppendItem(std::make_unique<TGIFAppExtNSLoop>(f));
        auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
        gce->SetFrameDelay(4);
        f.Extensions().AppendItem(std::move(gce));
    }
    image.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables, 0);
    return Save(image);
}

// A 640 x 360 frame and a 64 KB comment, all in 1-byte sub-blocks.
Bytes OneByteBlocks() {
    TGIFImage image;
    TGIFSubImage& f = image.FrameAt(image.AddFrame(Picture(640, 360, 3)));
    auto comment = std::make_unique<TGIFCommentExtension>(f);
    comment->CommentLines.push_back(std::string(64 * 1024, 'c'));
    // Inserted at position 0 so the comment precedes the frame's other extensions; the saved bytes
    // are then rewritten so every sub-block holds one byte.
    f.Extensions().InsertItem(0, std::move(comment));
    return giftest::WithOneByteSubBlocks(Save(image));
}

// Read cursor over bytes it does not own; the vector must outlive the giflib handle that reads
// through it.
struct MemorySource {
    const Bytes* data;
    size_t pos = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* buf, int n) {
    auto* s = static_cast<MemorySource*>(gif->UserData);
    // Copies at most what remains, so near the end it returns fewer than n bytes; pos never passes
    // the size, so the subtraction cannot wrap.
    const size_t take = std::min<size_t>(static_cast<size_t>(n), s->data->size() - s->pos);
    std::memcpy(buf, s->data->data() + s->pos, take);
    s->pos += take;
    return static_cast<int>(take);
}

// Returns giflib's frame count, or -1 when opening or DGifSlurp failed; an opened handle is closed
// either way and its close error is ignored.
int Slurp(GifFileType* gif) {
    if (!gif)
        return -1;
    const int frames = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
    int err = 0;
    DGifCloseFile(gif, &err);
    return frames;
}

int GiflibFromMemory(const Bytes& file) {
    MemorySource src{&file};
    int err = 0;
    return Slurp(DGifOpen(&src, ReadMemory, &err));
}

int GiflibFromFile(const std::string& path) {
    int err = 0;
    return Slurp(DGifOpenFileName(path.c_str(), &err));
}

int OursFromMemory(const Bytes& file) {
    TMemoryStream ms;
    ms.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
    ms.SetPosition(0);
    TGIFImage image;
    image.LoadFromStream(ms);
    return image.FrameCount();
}

int OursFromFile(const std::string& path) {
    TGIFImage image;
    image.LoadFromFile(path);
    return image.FrameCount();
}

} // namespace

int main() {
    // The process id keeps concurrent runs from sharing a directory.
    const fs::path dir = fs::temp_directory_path() / ("gif_read_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases;
    cases.push_back({"large frame 1920x1080", LargeFrame()});
    cases.push_back({"long animation 300x320x240", LongAnimation()});
    cases.push_back({"1-byte sub-blocks 640x360", OneByteBlocks()});

    double ours = 0, theirs = 0;
    int failures = 0;
    for (const Case& c : cases) {
        const std::string path = (dir / "case.gif").string();
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(c.file.data(), 1, c.file.size(), f);
            std::fclose(f);
        }
        // Slots: 0 ours from memory, 1 ours from file, 2 giflib from memory, 3 giflib from file;
        // each keeps the count from the last timed call.
        int frames[4] = {};
        const double om = testsupport::MedianMs([&] { frames[0] = OursFromMemory(c.file); }, 7);
        const double of = testsupport::MedianMs([&] { frames[1] = OursFromFile(path); }, 7);
        const double gm = testsupport::MedianMs([&] { frames[2] = GiflibFromMemory(c.file); }, 7);
        const double gf = testsupport::MedianMs([&] { frames[3] = GiflibFromFile(path); }, 7);
        // A case fails when our memory or file count differs from giflib's for the same source, or
        // when giflib found no frame.
        if (frames[0] != frames[2] || frames[1] != frames[3] || frames[2] <= 0)
            ++failures;
        std::printf("%-28s %8zu bytes %4d frames | ours: memory %8.2f ms, file %8.2f ms | giflib: memory "
                    "%8.2f ms, file %8.2f ms\n",
                    c.name, c.file.size(), frames[0], om, of, gm, gf);
        // Totals add memory and file medians over all cases, so slow cases weigh most: ours 10 +
        // 12 ms against giflib 11 + 11 ms gives 1.00.
        ours += om + of;
        theirs += gm + gf;
    }
    fs::remove_all(dir);
    if (failures)
        std::printf("frame counts differ from giflib's in %d case(s)\n", failures);
    std::printf("gif_read_vs_giflib: %.2f\n", ours / theirs);
    // Any mismatch makes the exit status 1, after the ratio has still been printed.
    return failures ? 1 : 0;
}
