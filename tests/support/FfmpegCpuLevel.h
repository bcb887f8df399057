#pragma once
// FFmpeg's code chosen for a smaller processor than this one. FFmpeg picks its vector code, and the
// alignment it asks of buffers, from the processor's features; the machines the tests run on may have
// more of them than most users' machines, so code that hands FFmpeg a buffer is run with FFmpeg's
// features cut down to each level. Forcing changes FFmpeg for the whole process: call it in a child
// (RunInChild), after the libraries are loaded and before anything that keeps a converter.
#include <dlfcn.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testsupport {

// FFmpeg's processor features (libavutil/cpu.h), as numbers so that the header is not needed here.
namespace cpuflag {
inline constexpr int kMmx = 0x1, kMmxExt = 0x2, kSse = 0x8, kSse2 = 0x10, kSse3 = 0x40, kSsse3 = 0x80,
                     kSse4 = 0x100, kSse42 = 0x200, kCmov = 0x1000, kAvx512 = 0x100000, kAvx512Icl = 0x200000;
}

struct FfmpegCpuLevel {
    const char* name;
    bool forced;   // false: the machine's own features
    int keptFlags; // the features kept of the machine's own when forced
};

// The levels of x86 processors in use: this machine's, without AVX-512 (most desktops and laptops),
// without AVX/AVX2 (SSE4), SSE2 only, and FFmpeg's plain C code.
inline const FfmpegCpuLevel kFfmpegCpuLevels[] = {
    {"native", false, ~0},
    {"avx2", true, ~(cpuflag::kAvx512 | cpuflag::kAvx512Icl)},
    {"sse4", true,
     cpuflag::kMmx | cpuflag::kMmxExt | cpuflag::kSse | cpuflag::kSse2 | cpuflag::kSse3 | cpuflag::kSsse3 |
         cpuflag::kSse4 | cpuflag::kSse42 | cpuflag::kCmov},
    {"sse2", true, cpuflag::kMmx | cpuflag::kMmxExt | cpuflag::kSse | cpuflag::kSse2 | cpuflag::kCmov},
    {"none", true, 0},
};

// The level of that name in the table above.
inline const FfmpegCpuLevel& FfmpegCpuLevelNamed(std::string_view name) {
    for (const FfmpegCpuLevel& level : kFfmpegCpuLevels)
        if (name == level.name)
            return level;
    throw std::invalid_argument("no FFmpeg processor level " + std::string(name));
}

inline std::ostream& operator<<(std::ostream& os, const FfmpegCpuLevel& level) {
    return os << level.name;
}

// Forces the level on the loaded libavutil; false when it is not loaded.
inline bool ForceFfmpegCpuLevel(const FfmpegCpuLevel& level) {
    void* avutil = ::dlopen("libavutil.so.57", RTLD_NOW | RTLD_NOLOAD);
    if (!avutil)
        return false;
    const auto get = reinterpret_cast<int (*)()>(::dlsym(avutil, "av_get_cpu_flags"));
    const auto force = reinterpret_cast<void (*)(int)>(::dlsym(avutil, "av_force_cpu_flags"));
    const bool found = get && force;
    if (found && level.forced)
        force(get() & level.keptFlags);
    ::dlclose(avutil);
    return found;
}

} // namespace testsupport
