// Time to build the palette and map every pixel of a 640x360 photo-like frame, with the PSNR of the
// mapped frame against the source: the network at 256 colours and the box split at 64 colours.
#include "gifcodec/PaletteQuantizer.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/TestImages.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>

using namespace clipmint;

namespace {

const TImageBitmap& Frame() {
    static const TImageBitmap frame = testsupport::MakePicture(testsupport::Picture::PhotoLike, 640, 360, 7);
    return frame;
}

// Builds the palette and maps every pixel; returns the mapped frame's PSNR against the source.
double QuantizeFrame(int n, int choice) {
    const TImageBitmap& src = Frame();
    std::array<TBGR, 256> pal{};
    TImagingGlobalSettings settings;
    settings.QuantizerChoice = choice;
    TPaletteQuantizer q(src, pal.data(), n - 1, n, settings);
    double sq = 0;
    for (int y = 0; y < src.Height(); ++y) {
        const uint8_t* p = src.ScanLine(y);
        for (int x = 0; x < src.Width(); ++x, p += 3) {
            const TBGR c{p[0], p[1], p[2]};
            const TBGR m = pal[static_cast<size_t>(q.IndexOfColor(c))];
            const double db = m.b - c.b, dg = m.g - c.g, dr = m.r - c.r;
            sq += db * db + dg * dg + dr * dr;
        }
    }
    const double mse = sq / (3.0 * src.Width() * src.Height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

void BM_NeuralNet256(benchmark::State& state) {
    double psnr = 0;
    for (auto _ : state)
        psnr = QuantizeFrame(256, 0);
    state.counters["psnr_db"] = psnr;
}
BENCHMARK(BM_NeuralNet256)->Unit(benchmark::kMillisecond);

void BM_BoxSplit64(benchmark::State& state) {
    double psnr = 0;
    for (auto _ : state)
        psnr = QuantizeFrame(64, 1);
    state.counters["psnr_db"] = psnr;
}
BENCHMARK(BM_BoxSplit64)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double psnrBox = 0, psnrNet = 0;
    const double box = testsupport::MedianMs([&] { psnrBox = QuantizeFrame(64, 1); }, 7);
    const double net = testsupport::MedianMs([&] { psnrNet = QuantizeFrame(256, 0); }, 7);
    std::printf("boxsplit_64_ms_per_frame: %.2f\n", box);
    std::printf("boxsplit_64_psnr_db: %.2f\n", psnrBox);
    std::printf("neuralnet_256_psnr_db: %.2f\n", psnrNet);
    std::printf("neuralnet_256_ms_per_frame: %.2f\n", net);
    return 0;
}
