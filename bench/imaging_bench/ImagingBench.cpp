// Scaling a 1280x720 32-bit frame to 480x270 with the fast linear filter, reducing a photo-like
// 480x270 frame to 64 colours with Floyd-Steinberg diffusion (palette, mapping and diffusion), and
// writing a photo-like 1920x1080 watermark as PNG, as the programs keep it when their window closes.
#include "imageproc/ImageProc.h"
#include "platform/core/Stream.h"
#include "platform/imaging/PngFile.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/TestImages.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace clipmint;

namespace {

const TImageBitmap& Frame720() {
    static const TImageBitmap frame =
        testsupport::MakePicture(testsupport::Picture::PhotoLike, 1280, 720, 5, TIEPixelFormat::ie32RGB);
    return frame;
}

const TImageBitmap& Frame270() {
    static const TImageBitmap frame = testsupport::MakePicture(testsupport::Picture::PhotoLike, 480, 270, 6);
    return frame;
}

const TImageBitmap& Picture1080() {
    static const TImageBitmap picture =
        testsupport::MakePicture(testsupport::Picture::PhotoLike, 1920, 1080, 7);
    return picture;
}

void Scale() {
    TImageBitmap img = Frame720();
    img.ScaleTo(480, 270);
    benchmark::DoNotOptimize(img.Bits());
}

void Reduce64() {
    TImageBitmap img = Frame270();
    TImageProc proc;
    proc.BindBitmap(&img);
    proc.QuantizeColors(64, kDitherFloydSteinberg);
    benchmark::DoNotOptimize(img.Bits());
}

size_t WritePng1080() {
    TMemoryStream out;
    SavePngToStream(Picture1080(), out);
    return static_cast<size_t>(out.Size());
}

void BM_Scale1280x720To480x270(benchmark::State& state) {
    for (auto _ : state)
        Scale();
}
BENCHMARK(BM_Scale1280x720To480x270)->Unit(benchmark::kMillisecond);

void BM_Reduce480x270To64ColoursDiffused(benchmark::State& state) {
    for (auto _ : state)
        Reduce64();
}
BENCHMARK(BM_Reduce480x270To64ColoursDiffused)->Unit(benchmark::kMillisecond);

void BM_WritePng1920x1080(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(WritePng1080());
}
BENCHMARK(BM_WritePng1920x1080)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both figures include copying the source frame, as the conversion does.
    std::printf("scale_1280x720_to_480x270_ms: %.2f\n", testsupport::MedianMs(Scale));
    std::printf("reduce_480x270_64_fs_ms: %.2f\n", testsupport::MedianMs(Reduce64));
    std::printf("write_png_1920x1080_ms: %.2f\n", testsupport::MedianMs([] { WritePng1080(); }));
    std::printf("write_png_1920x1080_bytes: %zu\n", WritePng1080());
    return 0;
}
