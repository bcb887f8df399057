// scale_frames W H OUT_W OUT_H < frames.bgra > frames.rgb
// Reads raw W x H pictures (bytes blue, green, red, alpha) from standard input, stretches each to
// OUT_W x OUT_H with the conversion's own sizing step, and writes them as raw rgb24, so that other
// tools can compare the scaled frames before any colour reduction.
#include "app/FrameBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

using namespace clipmint;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: scale_frames W H OUT_W OUT_H < frames.bgra > frames.rgb\n");
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    TFrameGeometry g;
    g.Stretch = true;
    g.Width = std::atoi(argv[3]);
    g.Height = std::atoi(argv[4]);
    if (!TFrameBitmap::SizeFits(w, h) || w < 1 || h < 1 || g.Width < 1 || g.Height < 1 ||
        g.Width > kMaxImageSide || g.Height > kMaxImageSide) {
        std::fprintf(stderr, "scale_frames: sizes out of range\n");
        return 2;
    }
    try {
        TFrameBitmap picture;
        picture.SetSize(w, h);
        TImageBitmap scaled, scratch;
        std::vector<uint8_t> row(static_cast<size_t>(g.Width) * 3);
        const size_t pictureBytes = static_cast<size_t>(picture.RowBytes()) * static_cast<size_t>(h);
        while (std::fread(picture.Bits(), 1, pictureBytes, stdin) == pictureBytes) {
            ScaleCropFrame(picture, scaled, g, scratch);
            for (int y = 0; y < scaled.Height(); ++y) {
                const uint8_t* s = scaled.ScanLine(y);
                for (int x = 0; x < scaled.Width(); ++x) {
                    row[static_cast<size_t>(x) * 3] = s[x * 3 + 2];
                    row[static_cast<size_t>(x) * 3 + 1] = s[x * 3 + 1];
                    row[static_cast<size_t>(x) * 3 + 2] = s[x * 3];
                }
                if (std::fwrite(row.data(), 1, row.size(), stdout) != row.size())
                    return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scale_frames: %s\n", e.what());
        return 1;
    }
    return 0;
}
