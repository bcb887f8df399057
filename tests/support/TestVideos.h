#pragma once
// Test videos made by the ffmpeg tool, each picture carrying its own index as eight black or white
// bars (bit 0 leftmost), and reading the index back from a rendered picture. The videos are cached in
// the folder CLIPMINT_MEDIA_CACHE, shared by the test programs of one build.
#include "platform/core/FrameBitmap.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testsupport {

// The lavfi source of an index-coded clip: w x h, rate (as ffmpeg takes it), seconds.
inline std::string IndexSource(int w, int h, const std::string& rate, double seconds) {
    return "nullsrc=s=" + std::to_string(w) + "x" + std::to_string(h) + ":r=" + rate +
           ":d=" + std::to_string(seconds) +
           ",geq=lum='if(mod(floor(N/pow(2\\,floor(X*8/W)))\\,2)\\,235\\,16)':cb=128:cr=128,format=yuv420p";
}

// Runs the ffmpeg tool with args (after its input options) into a file of the shared cache named
// name, made once per build and reused: the name must change when the arguments do.
inline std::string CachedMedia(const std::string& name, const std::string& args) {
    const std::filesystem::path dir = CLIPMINT_MEDIA_CACHE;
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    if (std::filesystem::exists(file))
        return file.string();
    // Made under a temporary name and renamed, so that parallel test processes never see half a file.
    const std::string tmp = (dir / ("tmp-" + std::to_string(::getpid()) + "-" + name)).string();
    const std::string cmd = "ffmpeg -nostdin -v error -y " + args + " '" + tmp + "' 2>&1";
    const auto r = Run(cmd);
    if (r.exitCode != 0) {
        ADD_FAILURE() << cmd << "\n" << r.output;
        return file.string();
    }
    std::filesystem::rename(tmp, file);
    return file.string();
}

// An index-coded clip in the given container and codec.
inline std::string IndexVideo(const std::string& name, const std::string& codecArgs, int w = 64, int h = 48,
                              const std::string& rate = "25", double seconds = 2) {
    return CachedMedia(name, "-f lavfi -i \"" + IndexSource(w, h, rate, seconds) + "\" " + codecArgs);
}

// A 64 x 48 H.264 clip of ffmpeg's colour test pattern in MP4, whose display matrix asks players to
// turn it: by a quarter turn (clockwise) given in degrees as the muxer's "rotate" tag, or, with
// mirror, shown mirrored left to right (the track header's matrix rewritten in the file).
inline std::string TurnedVideo(int degrees, bool mirror = false) {
    const std::string plain =
        CachedMedia("turn-source.mp4",
                    "-f lavfi -i testsrc2=s=64x48:r=25:d=1 -c:v libx264 -g 12 -qp 10 -pix_fmt yuv420p");
    if (!mirror)
        return CachedMedia("turn-" + std::to_string(degrees) + ".mp4",
                           "-i '" + plain + "' -c copy -metadata:s:v rotate=" + std::to_string(degrees));
    const std::filesystem::path file = std::filesystem::path(CLIPMINT_MEDIA_CACHE) / "turn-mirror.mp4";
    if (std::filesystem::exists(file))
        return file.string();
    std::string bytes = ReadFile(plain);
    // tkhd: version and flags, times, ids and duration (20 or 32 bytes), 16 bytes more, the matrix
    // of nine big-endian 32-bit values.
    const size_t at = bytes.find("tkhd");
    if (at == std::string::npos || at + 4 + 4 + 32 + 16 + 36 > bytes.size()) {
        ADD_FAILURE() << "no track header in " << plain;
        return file.string();
    }
    const size_t matrix = at + 4 + 4 + (bytes[at + 4] == 0 ? 20 : 32) + 16;
    const uint32_t mirrored[9] = {0xFFFF0000u, 0, 0, 0, 0x00010000u, 0, 64u << 16, 0, 0x40000000u};
    for (int i = 0; i < 9; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[matrix + size_t(i) * 4 + size_t(b)] = char(mirrored[i] >> (24 - 8 * b));
    const std::string tmp = file.string() + ".tmp-" + std::to_string(::getpid());
    std::ofstream(tmp, std::ios::binary) << bytes;
    std::filesystem::rename(tmp, file);
    return file.string();
}

// Five pictures of ffmpeg's colour test pattern sampled down to w x h in a pixel format, coded by the
// named encoder into a file of the given extension.
inline std::string TinyVideo(int w, int h, const std::string& pixelFormat, const std::string& codec = "ffv1",
                             const std::string& extension = "mkv") {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    return CachedMedia("tiny-" + codec + "-" + pixelFormat + "-" + size + "." + extension,
                       "-f lavfi -i testsrc2=s=64x64:r=25:d=0.2 -vf scale=" + std::to_string(w) + ":" +
                           std::to_string(h) + ":flags=neighbor,format=" + pixelFormat + " -c:v " + codec);
}

// The first picture of a video in the shared cache as the ffmpeg tool converts it: 32-bit B,G,R,A, rows
// packed (kept in the cache beside the video).
inline std::string FfmpegFirstPicture(const std::string& video) {
    const std::string name = std::filesystem::path(video).filename().string() + ".bgra";
    return ReadFile(CachedMedia(name, "-i '" + video + "' -frames:v 1 -f rawvideo -pix_fmt bgra"));
}

// The index a picture carries, or -1 when a bar is neither black nor white.
inline int ReadIndex(const clipmint::TFrameBitmap& bmp) {
    if (bmp.Width() < 8 || bmp.Height() < 1)
        return -1;
    const uint8_t* row = bmp.ScanLine(bmp.Height() / 2);
    int index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int x = (2 * bit + 1) * bmp.Width() / 16;
        const int g = row[x * 4 + 1];
        if (g > 80 && g < 175)
            return -1;
        if (g >= 175)
            index |= 1 << bit;
    }
    return index;
}

// The key pictures of a file in display order, as ffprobe sees them.
inline std::vector<int> KeyPictures(const std::string& file) {
    const auto r = Run("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame "
                       "-of default=nw=1:nk=1 '" +
                       file + "'");
    std::vector<int> keys;
    int i = 0;
    for (size_t pos = 0; pos < r.output.size();) {
        const size_t end = r.output.find('\n', pos);
        const std::string line =
            r.output.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (line == "1")
            keys.push_back(i);
        if (line == "0" || line == "1")
            ++i;
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return keys;
}

} // namespace testsupport
