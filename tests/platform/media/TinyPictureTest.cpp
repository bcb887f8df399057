// Pictures of a few pixels and of common videos in the formats decoders give. swscale's vector code
// writes whole blocks of pixels, past the end of a row and of the last one, and which code runs depends
// on the processor: the conversion the decoder uses is run, at every level of processor FFmpeg can be
// held to, into blocks with guard bytes after them, which must come back untouched; and tiny videos
// decode to the pictures the ffmpeg tool shows.
#include "platform/media/BgraScaler.h"
#include "tests/platform/media/MediaTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FfmpegCpuLevel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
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

// Every size up to kMaxWidth x kMaxHeight, and pictures of common videos (full HD whose width is not a
// whole number of the vector code's blocks, a phone's portrait video, laptop and small web sizes).
std::vector<std::pair<int, int>> CheckedSizes() {
    std::vector<std::pair<int, int>> sizes;
    for (int h = 1; h <= kMaxHeight; ++h)
        for (int w = 1; w <= kMaxWidth; ++w)
            sizes.emplace_back(w, h);
    for (const auto& size :
         {std::pair{1916, 1080}, std::pair{1918, 1080}, std::pair{1080, 1920}, std::pair{1366, 768},
          std::pair{854, 480}, std::pair{360, 640}, std::pair{1000, 562}, std::pair{200, 200}})
        sizes.push_back(size);
    return sizes;
}

// What a child found converting every checked size, as lists of " WxH" (with the bytes written past a
// block).
struct GuardReport {
    bool ran = false;
    size_t alignment = 0;
    char layoutOverrun[1024] = {};
    char bitmapOverrun[1024] = {};
    char unwritten[1024] = {};
    char differ[512] = {};
    char notOpaque[512] = {};
};

template <size_t N> void AppendTo(char (&list)[N], const std::string& item) {
    const size_t used = std::strlen(list);
    if (used + item.size() + 1 < N)
        std::memcpy(list + used, item.c_str(), item.size() + 1);
}

// A conversion into a block of the given bytes followed by guard bytes, run once with each of two guard
// values so that a write of either value is seen: how far it wrote past the block (0 for not at all),
// whether it wrote every byte of the rows, and the rows it gave.
struct GuardedConversion {
    bool converted = false;
    size_t past = 0;
    bool wroteEveryPixel = true;
    std::string rows; // packed
};

template <typename Convert>
GuardedConversion ConvertGuarded(ffmpeg::TAlignedBytes& bytes, size_t block, size_t alignment, int w, int h,
                                 size_t stride, Convert convert) {
    constexpr size_t kGuardBytes = 4096;
    const size_t row = size_t(w) * TFrameBitmap::kBytesPerPixel;
    GuardedConversion c;
    std::string first;
    for (const uint8_t guard : {uint8_t{0xA5}, uint8_t{0x5A}}) {
        uint8_t* const start = bytes.Reserve(block + kGuardBytes, alignment);
        std::memset(start, guard, block + kGuardBytes);
        if (!convert(start))
            return c;
        for (size_t i = block + kGuardBytes; i > block; --i)
            if (start[i - 1] != guard) {
                c.past = std::max(c.past, i - block);
                break;
            }
        c.rows.clear();
        for (int y = 0; y < h; ++y)
            c.rows.append(reinterpret_cast<const char*>(start) + size_t(y) * stride, row);
        if (first.empty())
            first = c.rows;
    }
    c.converted = true;
    c.wroteEveryPixel = first == c.rows;
    return c;
}

class ConversionGuards
    : public mediatest::WithDecoder,
      public ::testing::WithParamInterface<std::tuple<PlanarFormat, testsupport::FfmpegCpuLevel>> {};

// At each level of processor FFmpeg's code is chosen for, the decoder's conversion of a picture of each
// checked size writes nothing past the block it writes into, which guard bytes follow: the picture laid
// out as BgraLayout says (what the conversion keeps for a bitmap it cannot convert into directly), and
// a block of exactly a frame bitmap's bytes for that size (the bitmap it converts straight into). Both
// write every pixel, the same pixels, opaque for a format without alpha. (FFmpeg's plain C converters,
// for processors without any vector code, leave the last column of an odd width out at even heights;
// no x86-64 processor is without SSE2, so there only the blocks are checked.)
TEST_P(ConversionGuards, NothingIsWrittenPastTheBlock) {
    const auto& [f, level] = GetParam();
    const ffmpeg::Api& api = *ffmpeg::Loaded();
    const bool pixelsChecked = level.keptFlags != 0;
    const GuardReport report = testsupport::RunInChild<GuardReport>([&] {
        GuardReport r;
        if (!testsupport::ForceFfmpegCpuLevel(level))
            return r;
        r.alignment = api.av_cpu_max_align();
        ffmpeg::TBgraScaler scaler(api);
        ffmpeg::TAlignedBytes laidOutBytes, bitmapBytes;
        for (const auto& [w, h] : CheckedSizes()) {
            const SourcePicture source(api, f, w, h);
            const std::string size = " " + std::to_string(w) + "x" + std::to_string(h);
            const ffmpeg::TBgraLayout layout = ffmpeg::BgraLayout(api, w, h);
            const GuardedConversion laidOut = ConvertGuarded(
                laidOutBytes, layout.Bytes, layout.Alignment, w, h, layout.Stride,
                [&](uint8_t* dst) { return scaler.ConvertInto(*source.frame, dst, layout.Stride); });
            TFrameBitmap bitmap;
            bitmap.SetSize(w, h);
            const GuardedConversion direct =
                ConvertGuarded(bitmapBytes, bitmap.BlockBytes(), TFrameAllocator<uint8_t>::kAlignment, w, h,
                               bitmap.RowBytes(), [&](uint8_t* dst) {
                                   return scaler.Convert(*source.frame, dst, bitmap.BlockBytes());
                               });
            if (!laidOut.converted || !direct.converted) {
                AppendTo(r.layoutOverrun, size + ":failed");
                continue;
            }
            if (laidOut.past)
                AppendTo(r.layoutOverrun, size + ":" + std::to_string(laidOut.past));
            if (direct.past)
                AppendTo(r.bitmapOverrun, size + ":" + std::to_string(direct.past));
            if (!pixelsChecked)
                continue;
            if (!laidOut.wroteEveryPixel)
                AppendTo(r.unwritten, size);
            if (laidOut.rows != direct.rows)
                AppendTo(r.differ, size);
            bool opaque = true;
            for (size_t i = 3; i < direct.rows.size() && f.planes < 4; i += 4)
                opaque = opaque && direct.rows[i] == char(255);
            if (!opaque)
                AppendTo(r.notOpaque, size);
        }
        r.ran = true;
        return r;
    });
    ASSERT_TRUE(report.ran) << "the child did not report (crashed, or FFmpeg's level could not be forced)";
    EXPECT_STREQ(report.layoutOverrun, "")
        << "sizes whose conversion wrote past its layout (size:bytes past), "
        << "FFmpeg asking for alignment " << report.alignment;
    EXPECT_STREQ(report.bitmapOverrun, "")
        << "sizes whose conversion wrote past a bitmap's block (size:bytes past)";
    EXPECT_STREQ(report.unwritten, "") << "sizes with pixels the conversion left unwritten";
    EXPECT_STREQ(report.differ, "") << "sizes whose pixels differ between the two ways";
    EXPECT_STREQ(report.notOpaque, "") << "sizes with pixels that are not opaque";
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

// The formats decoders give most (with JPEG's full-range form), and a 10-bit one.
const PlanarFormat kGuardedFormats[] = {
    kFormats[0], {"yuvj420p", AV_PIX_FMT_YUVJ420P, 3, 1, 1, 1},
    kFormats[1], kFormats[2],
    kFormats[3], kFormats[4],
    kFormats[5],
};

INSTANTIATE_TEST_SUITE_P(FormatsAndCpuLevels, ConversionGuards,
                         ::testing::Combine(::testing::ValuesIn(kGuardedFormats),
                                            ::testing::ValuesIn(testsupport::kFfmpegCpuLevels)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

} // namespace
