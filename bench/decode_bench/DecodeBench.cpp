// decode_bench [clip]: times decoding every picture of a 1280x720 H.264 clip and converting each to a
// 32-bit bitmap, against `ffmpeg -i clip -f rawvideo -pix_fmt bgra -y /dev/null` in the same run.
// Without a clip argument one is made with the ffmpeg tool. Each side runs three times; the best
// times count. The last line is "decode_vs_ffmpeg_cli: R", our time divided by ffmpeg's.
#include "platform/media/CodecLibraries.h"
#include "platform/media/FFDecoder.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace clipmint;
using Clock = std::chrono::steady_clock;

namespace {

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double OurSeconds(const std::string& clip, int& pictures) {
    TFFDecoder decoder;
    TFrameBitmap bitmap;
    const auto start = Clock::now();
    if (!decoder.OpenMediaFile(clip))
        return -1;
    pictures = 0;
    while (decoder.Decode()) {
        if (!decoder.RenderFrameToBitmap(bitmap))
            return -1;
        ++pictures;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double FfmpegSeconds(const std::string& clip) {
    const auto start = Clock::now();
    if (Shell("ffmpeg -nostdin -v error -i '" + clip + "' -f rawvideo -pix_fmt bgra -y /dev/null") != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    std::string clip;
    if (argc > 1) {
        clip = argv[1];
    } else {
        clip = (std::filesystem::temp_directory_path() / "clipmint-decode-bench-720p.mp4").string();
        if (!std::filesystem::exists(clip)) {
            std::printf("making %s\n", clip.c_str());
            const std::string tmp = clip + ".part.mp4";
            if (Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=10 -c:v libx264 "
                      "-preset fast -pix_fmt yuv420p '" +
                      tmp + "'") != 0)
                return 1;
            std::filesystem::rename(tmp, clip);
        }
    }
    if (!LoadCodecLibraries("")) {
        std::fprintf(stderr, "cannot load the FFmpeg libraries\n");
        return 1;
    }
    double ours = 1e300, theirs = 1e300;
    int pictures = 0;
    for (int run = 0; run < 3; ++run) {
        const double a = OurSeconds(clip, pictures);
        const double b = FfmpegSeconds(clip);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        std::printf("run %d: decoder %.3f s, ffmpeg %.3f s\n", run + 1, a, b);
        ours = std::min(ours, a);
        theirs = std::min(theirs, b);
    }
    std::printf("pictures: %d, decoder %.1f fps, ffmpeg %.1f fps\n", pictures, pictures / ours,
                pictures / theirs);
    std::printf("decode_vs_ffmpeg_cli: %.3f\n", ours / theirs);
    return 0;
}
