// Pictures of a few pixels in the formats decoders give. swscale's vector code writes whole blocks of
// pixels, past the end of a narrow row: the conversion the decoder uses is run into its layout with
// guard bytes after it, which must come back untouched (also for full-HD widths that are not a whole
// number of blocks); and tiny videos decode to the pictures the ffmpeg tool shows.
#include "platform/media/BgraScaler.h"
#include "tests/platform/media/MediaTestSupport.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace clipmint;

namespace {

constexpr int kMaxWidth = 33, kMaxHeight = 5;

// A planar format: its planes (luma, two chroma planes, alpha), how far chroma is subsampled, and the
// bytes of a sample.
struct PlanarFormat {
    const char* name;
    AVPixelFormat format;
    int planes;
    int chromaShiftX, chromaShiftY;
    int sampleBytes;
};

const PlanarFormat kFormats[] = {
    {"yuv420p", AV_PIX_FMT_YUV420P, 3, 1, 1, 1},   {"yuv422p", AV_PIX_FMT_YUV422P, 3, 1, 0, 1},
    {"yuva420p", AV_PIX_FMT_YUVA420P, 4, 1, 1, 1}, {"yuv444p", AV_PIX_FMT_YUV444P, 3, 0, 0, 1},
    {"gray", AV_PIX_FMT_GRAY8, 1, 0, 0, 1},        {"yuv420p10le", AV_PIX_FMT_YUV420P10LE, 3, 1, 1, 2},
};

void PrintTo(const PlanarFormat& f, std::ostream* os) {
    *os << f.name;
}

// A w x h picture of a format whose planes are ours, laid out as decoders lay theirs: rows aligned,
// with a spare row and bytes after each plane (swscale reads a little past a plane). Samples vary
// across the picture within the format's video range.
struct SourcePicture {
    SourcePicture(const ffmpeg::Api& api, const PlanarFormat& f, int w, int h)
        : frame(ffmpeg::NewFrame(api)) {
        frame->format = f.format;
        frame->width = w;
        frame->height = h;
        for (int p = 0; p < f.planes; ++p) {
            const bool chroma = p == 1 || p == 2;
            const int pw = chroma ? (w + (1 << f.chromaShiftX) - 1) >> f.chromaShiftX : w;
            const int ph = chroma ? (h + (1 << f.chromaShiftY) - 1) >> f.chromaShiftY : h;
            const int linesize = (pw * f.sampleBytes + 63) / 64 * 64;
            uint8_t* plane = planes[p].Reserve(size_t(linesize) * (ph + 1) + 64, 64);
            std::memset(plane, 128, size_t(linesize) * (ph + 1) + 64);
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x) {
                    const int v = 16 + (x * 37 + y * 91 + p * 53) % 220;
                    uint8_t* s = plane + size_t(y) * linesize + size_t(x) * f.sampleBytes;
                    if (f.sampleBytes == 1) {
                        s[0] = uint8_t(v);
                    } else {
                        s[0] = uint8_t(v << 2);
                        s[1] = uint8_t(v >> 6);
                    }
                }
            frame->data[p] = plane;
            frame->linesize[p] = linesize;
        }
    }
    ffmpeg::Frame frame;
    ffmpeg::TAlignedBytes planes[4];
};

class TinyPictures : public mediatest::WithDecoder, public ::testing::WithParamInterface<PlanarFormat> {};

// The sizes the conversion is checked at: every size up to kMaxWidth x kMaxHeight, and full-HD pictures
// whose width is not a whole number of the vector code's blocks.
std::vector<std::pair<int, int>> CheckedSizes() {
    std::vector<std::pair<int, int>> sizes;
    for (int h = 1; h <= kMaxHeight; ++h)
        for (int w = 1; w <= kMaxWidth; ++w)
            sizes.emplace_back(w, h);
    sizes.emplace_back(1916, 1080);
    sizes.emplace_back(1918, 1080);
    return sizes;
}

// The decoder's conversion, given a picture of each size laid out as BgraLayout says and followed by
// guard bytes, writes no guard byte, and gives opaque pixels for a format without alpha.
TEST_P(TinyPictures, ConversionWritesOnlyInsideItsLayout) {
    const PlanarFormat& f = GetParam();
    const ffmpeg::Api& api = *ffmpeg::Loaded();
    constexpr size_t kGuardBytes = 256;
    constexpr uint8_t kGuard = 0xA5;
    ffmpeg::TBgraScaler scaler(api);
    ffmpeg::TAlignedBytes target;
    std::string overrun, notOpaque;
    for (const auto& [w, h] : CheckedSizes()) {
        const SourcePicture source(api, f, w, h);
        const ffmpeg::TBgraLayout layout = ffmpeg::BgraLayout(api, w, h);
        ASSERT_GE(layout.Stride, w * TFrameBitmap::kBytesPerPixel);
        ASSERT_GE(layout.Bytes, size_t(layout.Stride) * h);
        uint8_t* dst = target.Reserve(layout.Bytes + kGuardBytes, layout.Alignment);
        std::memset(dst, kGuard, layout.Bytes + kGuardBytes);
        ASSERT_TRUE(scaler.ConvertInto(*source.frame, dst, layout.Stride)) << w << "x" << h;
        size_t hit = 0;
        for (size_t i = layout.Bytes; i < layout.Bytes + kGuardBytes; ++i)
            hit += dst[i] != kGuard;
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        if (hit)
            overrun += " " + size + ":" + std::to_string(hit);
        bool opaque = true;
        for (int y = 0; y < h && f.planes < 4; ++y)
            for (int x = 0; x < w; ++x)
                opaque = opaque && dst[size_t(y) * layout.Stride + size_t(x) * 4 + 3] == 255;
        if (!opaque)
            notOpaque += " " + size;
    }
    EXPECT_EQ(overrun, "") << "sizes whose conversion wrote guard bytes (size:bytes written)";
    EXPECT_EQ(notOpaque, "") << "sizes with pixels that are not opaque";
}

// Tiny videos of the format decode to the first picture the ffmpeg tool gives, pixel for pixel within
// rounding, at a spread of narrow and short sizes.
TEST_P(TinyPictures, VideosDecodeToThePictureTheFfmpegToolShows) {
    const PlanarFormat& f = GetParam();
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 2},  {2, 2},  {2, 3},  {2, 5},
                                         {7, 4}, {16, 2}, {20, 2}, {31, 4}, {33, 4}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::string video = testsupport::TinyVideo(w, h, f.name);
        const std::string expected = testsupport::FfmpegFirstPicture(video);
        ASSERT_EQ(expected.size(), size_t(w) * h * 4);
        ASSERT_TRUE(dec->OpenMediaFile(video));
        ASSERT_TRUE(dec->Decode());
        TFrameBitmap bmp;
        ASSERT_TRUE(dec->RenderFrameToBitmap(bmp));
        ASSERT_EQ(bmp.Width(), w);
        ASSERT_EQ(bmp.Height(), h);
        int worst = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::abs(int(bmp.Bits()[i]) - int(uint8_t(expected[i]))));
        EXPECT_LE(worst, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TinyPictures, ::testing::ValuesIn(kFormats),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
