// Fuzz target for the PNG reader: whatever the bytes, reading returns true or false and never crashes,
// hangs or allocates beyond the limits; a picture it accepts writes and reads back the same. Built as a
// plain program that replays the files (or folders of files) named on its command line; with libFuzzer,
// define CLIPMINT_LIBFUZZER and link -fsanitize=fuzzer.
#include "ImageBitmap.h"
#include "PngFile.h"
#include "Stream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace clipmint;

namespace {
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "png_fuzzer: %s\n", what);
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TMemoryStream in;
    in.WriteBuffer(data, static_cast<int64_t>(size));
    in.SetPosition(0);
    TImageBitmap img;
    if (!LoadPngFromStream(in, img)) {
        Check(img.IsEmpty(), "a refused file changed the image");
        return 0;
    }
    Check(!img.IsEmpty() && img.Width() <= kMaxImageSide && img.Height() <= kMaxImageSide, "size beyond the limits");
    Check(static_cast<int64_t>(img.Width()) * img.Height() <= kMaxPngPixels, "more pixels than the limit");
    TMemoryStream out;
    SavePngToStream(img, out);
    out.SetPosition(0);
    TImageBitmap back;
    Check(LoadPngFromStream(out, back), "a written picture does not read back");
    Check(back.Width() == img.Width() && back.Height() == img.Height(), "size changed on the way back");
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            Check(back.Pixel(x, y) == img.Pixel(x, y), "a pixel changed on the way back");
            Check(back.Alpha(x, y) == img.Alpha(x, y), "an alpha value changed on the way back");
        }
    return 0;
}

#ifndef CLIPMINT_LIBFUZZER
namespace {
void Replay(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), {}};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& entry : std::filesystem::directory_iterator(p))
                if (entry.is_regular_file()) Replay(entry.path());
        } else {
            Replay(p);
        }
    }
    return 0;
}
#endif
