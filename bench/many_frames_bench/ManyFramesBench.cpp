// Files of many 1 x 1 frames that share a global table of four colours and carry no other block, as
// a hostile or machine-made GIF may hold them (15 bytes a frame). Each file is loaded, optimised with
// the converter's options and saved; the processor times of the three stages are printed by frame
// count.
//   many_frames_bench [same|pairs] [frames...]   (default both, 10000 20000 40000 300000)
// Two pixel patterns: "same", every pixel of one colour (every frame after the first is masked and
// dropped), and "pairs", colours a a b b ... (every second frame goes, the others stay between).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "gifcodec/GifImage.h"
#include "tests/support/BenchTiming.h"

using namespace clipmint;
using testsupport::CpuSecondsSince;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ManyFrames(int frames, bool pairs) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x81, 0, 0};
    for (int i = 0; i < 4; ++i)
        b.insert(b.end(), {static_cast<uint8_t>(i * 80), static_cast<uint8_t>(255 - i * 80), 0});
    for (int i = 0; i < frames; ++i) {
        const uint8_t pixel = pairs ? static_cast<uint8_t>((i / 2) % 2) : 0;
        // Descriptor, then code size 2: clear (4), the pixel, end (5), three bits each.
        const int codes = 4 | (pixel << 3) | (5 << 6);
        b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, static_cast<uint8_t>(codes),
                           static_cast<uint8_t>(codes >> 8), 0});
    }
    b.push_back(0x3B);
    return b;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<bool> patterns = {false, true};
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "same" || arg == "pairs")
            patterns = {arg == "pairs"};
        else
            counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty())
        counts = {10000, 20000, 40000, 300000};
    std::printf("%-6s %8s %10s %8s %10s %8s %8s\n", "file", "frames", "bytes", "load s", "optimise s",
                "save s", "left");
    for (const bool pairs : patterns) {
        for (const int n : counts) {
            const Bytes file = ManyFrames(n, pairs);
            TMemoryStream in;
            in.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
            in.SetPosition(0);
            TGIFImage image;
            auto t = std::clock();
            image.LoadFromStream(in);
            const double load = CpuSecondsSince(t);
            t = std::clock();
            image.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables, 0);
            const double optimise = CpuSecondsSince(t);
            TMemoryStream out;
            t = std::clock();
            image.SaveToStream(out);
            const double save = CpuSecondsSince(t);
            std::printf("%-6s %8d %10zu %8.3f %10.3f %8.3f %8d\n", pairs ? "pairs" : "same", n, file.size(),
                        load, optimise, save, image.FrameCount());
            std::fflush(stdout);
        }
    }
    return 0;
}
